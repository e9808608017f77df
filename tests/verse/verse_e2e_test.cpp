// The seven deliverables run on a pseudo-terminal as a reader runs them.

#include <gtest/gtest.h>

#include <ostream>

#include <sys/wait.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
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
  pty::PtyProcess p({.argv = {pty::BinaryPath(d.name)}, .cwd = {}, .rows = 30, .cols = 80, .env = {"COLORTERM=truecolor"}});

  // The title card, faded in to full white at the ends of its rules.
  ASSERT_TRUE(p.WaitFor([](const pty::VtScreen& s) { return s.RowUtf8(2).find("Quillharbour Literature") == 26 && Lit(s, 1, 27); }, 5s))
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
  pty::PtyProcess p({.argv = {pty::BinaryPath("verse1")}, .cwd = {}, .rows = 30, .cols = 80, .env = {"COLORTERM=truecolor"}});
  ASSERT_TRUE(p.WaitFor([](const pty::VtScreen& s) { return ShowsAPage(s) && Lit(s, 1, 1) && s.Contains("Harrow Street"); }, 10s))
      << p.screen().RowUtf8(1);

  p.Send("\x1b");
  p.Drain(30ms);  // two keystrokes, two writes
  p.Send("\r");
  ASSERT_TRUE(p.WaitForText("starlings", 5s)) << p.screen().RowUtf8(4);
  EXPECT_FALSE(p.screen().Contains("Harrow Street"));

  p.Send("\x1b");
  ASSERT_TRUE(p.WaitFor([](const pty::VtScreen& s) { return s.RowUtf8(1).rfind("Mirewick/Quillharbour", 0) == 0; }, 5s))
      << p.screen().RowUtf8(1);
  const auto code = p.WaitExit(5s);
  ASSERT_TRUE(code.has_value());
  EXPECT_EQ(*code, 0);
}

TEST(VerseWithoutGraphics, DumbTerminalGetsIllegalFunctionCall) {
  pty::PtyProcess p({.argv = {pty::BinaryPath("verse3")}, .cwd = {}, .rows = 30, .cols = 80, .env = {"TERM=dumb"}});
  EXPECT_TRUE(p.WaitForText("Illegal function call", 5s)) << p.raw_output();
  // The report waits for one key before the program ends.
  p.Drain(100ms);
  if (p.running()) p.Send("x");
  const auto code = p.WaitExit(5s);
  ASSERT_TRUE(code.has_value());
  EXPECT_EQ(*code, 1);
  EXPECT_NE(p.raw_output().find("Illegal function call"), std::string::npos) << p.raw_output();
  EXPECT_EQ(p.raw_output().find("Quillharbour Literature"), std::string::npos);
  EXPECT_FALSE(p.screen().alternate());
}

TEST(VerseWithoutGraphics, OutputNotATerminalGetsIllegalFunctionCall) {
  const std::string out = ::testing::TempDir() + "/verse_redirected.txt";
  const std::string command = pty::BinaryPath("verse1") + " </dev/null >" + out + " 2>&1";
  const int status = std::system(command.c_str());
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 1);
  std::ifstream file(out);
  std::stringstream text;
  text << file.rdbuf();
  EXPECT_NE(text.str().find("Illegal function call"), std::string::npos) << text.str();
  EXPECT_EQ(text.str().find("Quillharbour Literature"), std::string::npos);
  std::remove(out.c_str());
}

}  // namespace
