// The seven deliverables run on a pseudo-terminal as a reader runs them.

#include <gtest/gtest.h>
#include <sys/wait.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <ostream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "testsupport/pty_harness.h"

namespace {

using namespace std::chrono_literals;

struct Deliverable {
  const char* name;
  const char* handle;
  int pages;
};

const Deliverable kDeliverables[] = {
    {"verse1", "Mirewick", 2}, {"verse2", "Tolvan", 2},   {"verse3", "Brackfen", 1}, {"verse4", "Tolvan", 1},
    {"verse5", "Tolvan", 1},   {"verse6", "Mirewick", 1}, {"verse7", "Brackfen", 1},
};

// A page of a piece begins with its glow rule in column 1; the title card's
// rules begin in column 27.
bool ShowsAPage(const pty::VtScreen& s) { return s.RowUtf8(1).rfind("--", 0) == 0; }

// The distinct truecolor foregrounds that the output has set so far.
std::set<std::string> TruecolorForegrounds(const std::string& raw) {
  std::set<std::string> found;
  for (std::size_t at = raw.find("38;2;"); at != std::string::npos; at = raw.find("38;2;", at + 1)) {
    found.insert(raw.substr(at, raw.find_first_not_of("0123456789;", at + 5) - at));
  }
  return found;
}

bool Lit(const pty::VtScreen& s, int row, int col) { return s.Fg(row, col) == platform::Rgb{255, 255, 255}; }

class EveryDeliverable : public ::testing::TestWithParam<Deliverable> {};

// ctest lists each case by its name, the same in every build.
void PrintTo(const Deliverable& c, std::ostream* os) { *os << c.name; }

TEST_P(EveryDeliverable, ShowsTitleCardPagesAndSignatureThenGivesTheTerminalBack) {
  const Deliverable& d = GetParam();
  pty::PtyProcess p(
      {.argv = {pty::BinaryPath(d.name)}, .cwd = {}, .rows = 30, .cols = 80, .env = {"COLORTERM=truecolor"}});

  // The title card, faded in to full white at the ends of its rules.
  ASSERT_TRUE(p.WaitFor(
      [](const pty::VtScreen& s) {
        return s.RowUtf8(2).find("Quillharbour Literature") == 26 && Lit(s, 1, 27);
      },
      5s))
      << p.screen().RowUtf8(2);
  EXPECT_TRUE(p.screen().alternate());
  // The fade-in showed frame by frame: black and the card's five colours at
  // full make six foregrounds at most, so more are levels on the way up.
  EXPECT_GE(TruecolorForegrounds(p.raw_output()).size(), 12u);
  const std::string handle(d.handle);
  const std::string row4 = p.screen().RowUtf8(4);
  EXPECT_EQ(row4.substr(0, 41), std::string(41 - handle.size(), ' ') + handle);

  // Enter for every page but the last, then Esc: sent as soon as the first
  // page shows, so the later keys wait in the keyboard through the fades.
  ASSERT_TRUE(p.WaitFor(ShowsAPage, 5s)) << p.screen().RowUtf8(1);
  p.Send(std::string(static_cast<std::size_t>(d.pages - 1), '\r') + "\x1b");

  const std::string signature = handle + "/Quillharbour";
  ASSERT_TRUE(p.WaitFor([&](const pty::VtScreen& s) { return s.RowUtf8(1).rfind(signature, 0) == 0; }, 5s))
      << p.screen().RowUtf8(1);
  const auto code = p.WaitExit(5s);
  ASSERT_TRUE(code.has_value());
  EXPECT_EQ(*code, 0);
  EXPECT_FALSE(p.screen().alternate());
}

INSTANTIATE_TEST_SUITE_P(Verse, EveryDeliverable, ::testing::ValuesIn(kDeliverables),
                         [](const auto& param_info) { return std::string(param_info.param.name); });

// Esc and Enter typed one after the other, quicker than the wait for the
// rest of a sequence: two keys. Esc does nothing on page 1, Enter turns it.
TEST(VerseKeys, EscThenEnterTypedQuicklyTurnsThePage) {
  pty::PtyProcess p({.argv = {pty::BinaryPath("verse1")},
                     .cwd = {},
                     .rows = 30,
                     .cols = 80,
                     .env = {"COLORTERM=truecolor"}});
  ASSERT_TRUE(p.WaitFor(
      [](const pty::VtScreen& s) { return ShowsAPage(s) && Lit(s, 1, 1) && s.Contains("Harrow Street"); },
      10s))
      << p.screen().RowUtf8(1);

  p.Send("\x1b");
  p.Drain(30ms);  // two keystrokes, two writes
  p.Send("\r");
  ASSERT_TRUE(p.WaitForText("starlings", 5s)) << p.screen().RowUtf8(4);
  EXPECT_FALSE(p.screen().Contains("Harrow Street"));

  p.Send("\x1b");
  ASSERT_TRUE(p.WaitFor(
      [](const pty::VtScreen& s) { return s.RowUtf8(1).rfind("Mirewick/Quillharbour", 0) == 0; }, 5s))
      << p.screen().RowUtf8(1);
  const auto code = p.WaitExit(5s);
  ASSERT_TRUE(code.has_value());
  EXPECT_EQ(*code, 0);
}

// Every cell of the screen as a person sees it: character and colours.
struct Picture {
  std::vector<std::string> rows;
  std::vector<platform::Rgb> fg, bg;
  bool operator==(const Picture&) const = default;
};

Picture PictureOf(const pty::VtScreen& s) {
  Picture picture;
  for (int row = 1; row <= s.rows(); ++row) {
    picture.rows.push_back(s.RowUtf8(row));
    for (int col = 1; col <= s.cols(); ++col) {
      // A blank shows its background only.
      picture.fg.push_back(s.Char(row, col) == U' ' ? platform::Rgb{} : s.Fg(row, col));
      picture.bg.push_back(s.Bg(row, col));
    }
  }
  return picture;
}

bool ShowsSignature(const pty::VtScreen& s) { return s.RowUtf8(1).rfind("Mirewick/Quillharbour", 0) == 0; }

// The pages of verse1 as a fast terminal ends up showing them, once each
// fade-in is over and the viewer waits for its key.
std::vector<Picture> FastPagesOfVerse1() {
  pty::PtyProcess p({.argv = {pty::BinaryPath("verse1")},
                     .cwd = {},
                     .rows = 30,
                     .cols = 80,
                     .env = {"COLORTERM=truecolor"}});
  std::vector<Picture> pages;
  for (const char* key : {"\r", "\x1b"}) {
    // The glow rule's first dash is white only at the end of the fade-in,
    // and nothing comes after it until a key.
    if (!p.WaitFor([](const pty::VtScreen& s) { return ShowsAPage(s) && Lit(s, 1, 1); }, 5s)) return {};
    p.Drain(150ms);
    pages.push_back(PictureOf(p.screen()));
    p.Send(key);
    // The page fades out before the next one comes.
    if (!p.WaitFor([](const pty::VtScreen& s) { return !Lit(s, 1, 1); }, 5s)) return {};
  }
  return p.WaitExit(5s) == 0 ? pages : std::vector<Picture>{};
}

// A link of 115200 bit/s, stalled while a page turns: the frames of the
// fades that cannot go are dropped, and each page still ends as on a fast
// link.
TEST(VerseSlowLink, EveryPageEndsAsOnAFastLink) {
  const std::vector<Picture> fast = FastPagesOfVerse1();
  ASSERT_EQ(fast.size(), 2u);

  pty::PtyProcess p({.argv = {pty::BinaryPath("verse1")},
                     .cwd = {},
                     .rows = 30,
                     .cols = 80,
                     .env = {"COLORTERM=truecolor"}});
  p.LimitReadRate(11520);
  ASSERT_TRUE(p.WaitFor([&](const pty::VtScreen& s) { return PictureOf(s) == fast[0]; }, 20s))
      << p.screen().RowUtf8(1);
  p.PauseReading();
  p.FillOutputQueue();
  p.Send("\r");
  p.ResumeReading();
  ASSERT_TRUE(p.WaitFor([&](const pty::VtScreen& s) { return PictureOf(s) == fast[1]; }, 20s))
      << p.screen().RowUtf8(1);
  p.Send("\x1b");
  ASSERT_TRUE(p.WaitFor(ShowsSignature, 20s)) << p.screen().RowUtf8(1);
  EXPECT_EQ(p.WaitExit(20s), 0);
  EXPECT_FALSE(p.screen().alternate());
  EXPECT_TRUE(p.screen().cursor_visible());
}

// Nobody reads the terminal at all: the viewer still turns its pages as the
// keys come and runs to its end, and the terminal is given back.
TEST(VerseSlowLink, RunsToItsEndWhileNobodyReads) {
  pty::PtyProcess p({.argv = {pty::BinaryPath("verse1")},
                     .cwd = {},
                     .rows = 30,
                     .cols = 80,
                     .env = {"COLORTERM=truecolor"}});
  ASSERT_TRUE(p.WaitFor(ShowsAPage, 5s));
  p.PauseReading();
  p.FillOutputQueue();
  p.Send("\r\x1b");
  // Two fades, the signature, its one-second wait and a bounded end.
  const auto code = p.WaitExit(10s);
  ASSERT_TRUE(code.has_value()) << "still running while nobody reads";
  EXPECT_EQ(*code, 0);
  auto settings = p.SlaveSettings();
  ASSERT_TRUE(settings);
  EXPECT_NE(settings->c_lflag & ICANON, 0u);
}

// Terminals that cannot show the graphics mode: no colours, or no cursor
// that moves. The report waits for one key before the program ends.
struct NoGraphicsCase {
  const char* name;
  const char* term;
  bool plain;  // the terminal cannot move its cursor: lines of text only
};

void PrintTo(const NoGraphicsCase& c, std::ostream* os) { *os << c.name; }

class VerseWithoutGraphics : public ::testing::TestWithParam<NoGraphicsCase> {};

TEST_P(VerseWithoutGraphics, GetsIllegalFunctionCall) {
  const NoGraphicsCase& c = GetParam();
  pty::PtyProcess p({.argv = {pty::BinaryPath("verse3")},
                     .cwd = {},
                     .rows = 30,
                     .cols = 80,
                     .env = {std::string("TERM=") + c.term}});
  EXPECT_TRUE(p.WaitForText("Hit any key to return to system", 5s)) << p.raw_output();
  p.Send("x");
  const auto code = p.WaitExit(5s);
  ASSERT_TRUE(code.has_value());
  EXPECT_EQ(*code, 1);
  EXPECT_EQ(p.screen().RowUtf8(1).rfind("Illegal function call in module verse3", 0), 0u) << p.raw_output();
  EXPECT_EQ(p.raw_output().find("Quillharbour Literature"), std::string::npos);
  EXPECT_EQ(p.raw_output().find("\x1b[?1049h"), std::string::npos) << "the alternate screen was taken";
  if (c.plain) {
    EXPECT_EQ(p.raw_output(),
              "Illegal function call in module verse3 at SCREEN 12\r\n"
              "Hit any key to return to system\r\n");
  }
}

INSTANTIATE_TEST_SUITE_P(Verse, VerseWithoutGraphics,
                         ::testing::Values(NoGraphicsCase{"dumb", "dumb", true},
                                           NoGraphicsCase{"vt100_has_no_colours", "vt100", false}),
                         [](const auto& param_info) { return std::string(param_info.param.name); });

// A terminal that no terminfo entry describes is taken at its word, as
// before: the graphics mode is shown.
TEST(VerseTerminal, AnUnknownTerminalShowsTheGraphicsMode) {
  pty::PtyProcess p(
      {.argv = {pty::BinaryPath("verse3")},
       .cwd = {},
       .rows = 30,
       .cols = 80,
       .env = {"TERM=qh-unknown-terminal", "TERMINFO=/nonexistent", "TERMINFO_DIRS=/nonexistent"}});
  EXPECT_TRUE(p.WaitForText("Quillharbour Literature", 5s)) << p.raw_output();
  EXPECT_TRUE(p.screen().alternate());
}

TEST(VerseWithoutATerminal, OutputNotATerminalGetsIllegalFunctionCall) {
  const std::string out = ::testing::TempDir() + "/verse_redirected.txt";
  const std::string command = pty::BinaryPath("verse1") + " </dev/null >" + out + " 2>&1";
  EXPECT_EQ(pty::RunWithoutTerminal(command), 1);
  std::ifstream file(out);
  std::stringstream text;
  text << file.rdbuf();
  EXPECT_NE(text.str().find("Illegal function call"), std::string::npos) << text.str();
  EXPECT_EQ(text.str().find("Quillharbour Literature"), std::string::npos);
  std::remove(out.c_str());
}

}  // namespace
