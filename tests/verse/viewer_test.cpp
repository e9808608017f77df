// The viewer program on the scripted back end: what the reader sees on each
// screen once it is faded in, and which keys lead on.

#include "verse/viewer.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "platform/machine.h"
#include "platform/testing/scripted_backend.h"
#include "verse/piece.h"

namespace verse {
namespace {

using platform::ExtendedKey;
using platform::KeyText;
using platform::Machine;
using platform::Rgb;
using platform::ScriptedBackend;

const KeyText kEnter = "\r";
const KeyText kEsc = "\x1b";

const std::string kLongLine = " " + std::string(79, 'w') + "tail!!";  // 86 characters

const Piece kTwoPages{
    "Inkwells",
    "A Test of Pages",
    {
        {{" first line", " ", kLongLine, "  ", " last line"}, 80, 48},
        {{" page two"}, 48, 48},
    },
};

const Piece kOnePage{"Ravels", "Only One", {{{"  only page"}, 56, 56}}};

struct Shot {
  std::vector<std::string> rows;          // 30 rows of 80 characters
  std::vector<std::vector<int>> colours;  // the foreground of every cell

  std::string Row(int row) const { return rows[static_cast<std::size_t>(row - 1)]; }
  int Colour(int row, int col) const {
    return colours[static_cast<std::size_t>(row - 1)][static_cast<std::size_t>(col - 1)];
  }
  // A row's foreground colours from `from` to `to`, one character a column.
  std::string Colours(int row, int from, int to) const {
    std::string out;
    for (int col = from; col <= to; ++col) out += std::to_string(Colour(row, col)) + " ";
    return out;
  }
};

Shot Take(const platform::Screen& screen) {
  Shot shot;
  for (int row = 1; row <= screen.rows(); ++row) {
    std::string text;
    std::vector<int> colours;
    for (int col = 1; col <= platform::Screen::kCols; ++col) {
      text.push_back(static_cast<char>(screen.At(row, col).ch));
      colours.push_back(screen.At(row, col).fg);
    }
    shot.rows.push_back(text);
    shot.colours.push_back(colours);
  }
  return shot;
}

enum class Light { kBlack, kPartial, kFull };

// How far the palette is faded in, judged on the colours the viewer uses.
Light LightOf(const platform::Vga& vga) {
  bool all_black = true, all_full = true;
  for (int colour : {3, 7, 8, 11, 15}) {
    const Rgb rgb = vga.ColourRgb(colour);
    all_black = all_black && rgb == Rgb{};
    all_full = all_full && rgb == platform::kStandardColours[static_cast<std::size_t>(colour)];
  }
  return all_black ? Light::kBlack : all_full ? Light::kFull : Light::kPartial;
}

// Runs the viewer and watches the display at every input poll. Screens are
// numbered in the order they become visible: 0 the title card, then the
// pages, then the signature line.
class ViewerRun {
 public:
  // Keys typed once screen n stands at full light, or while it fades in.
  std::map<int, std::vector<KeyText>> keys_when_shown;
  std::map<int, std::vector<KeyText>> keys_while_fading_in;

  std::vector<Shot> screens;                 // each screen that became visible
  std::vector<std::size_t> waiting_at_show;  // keys in the keyboard when it stood
  std::vector<std::int64_t> full_from_cs, full_until_cs;
  int exit_code = -1;
  bool waits_for_ever = false;
  // An empty screen seen with the palette lit once the title card had stood:
  // a screen cleared before its fade-out, or faded in before it was drawn.
  bool lit_while_empty = false;

  ScriptedBackend backend;
  Machine machine{backend, "verse9"};

  void Run(const Piece& piece) {
    backend.SetIdleLimitCs(400);
    backend.SetPollHook([this] { Watch(); });
    try {
      exit_code = platform::RunProgram(machine, [&](Machine& m) { RunViewer(m, piece); });
    } catch (const platform::ScriptExhausted&) {
      waits_for_ever = true;
    }
  }

  int last_screen() const { return static_cast<int>(screens.size()) - 1; }

 private:
  void Watch() {
    if (!machine.graphics_mode()) return;
    const Light light = LightOf(machine.vga());
    if (light == Light::kBlack) return;
    Shot shot = Take(machine.screen());
    // The first fade-out runs over the empty screen of the mode switch.
    if (shot.rows == Take(platform::Screen(30, 30)).rows) {
      lit_while_empty = lit_while_empty || !screens.empty();
      return;
    }
    if (screens.empty() || shot.rows != screens.back().rows) {
      screens.push_back(std::move(shot));
      waiting_at_show.push_back(0);
      full_from_cs.push_back(-1);
      full_until_cs.push_back(-1);
    }
    const int n = last_screen();
    const auto i = static_cast<std::size_t>(n);
    if (light == Light::kPartial && full_from_cs[i] < 0) Type(keys_while_fading_in, n);
    if (light == Light::kFull) {
      if (full_from_cs[i] < 0) {
        full_from_cs[i] = backend.clock_cs();
        waiting_at_show[i] = machine.keyboard().size();
        Type(keys_when_shown, n);
      }
      full_until_cs[i] = backend.clock_cs();
    }
  }

  void Type(std::map<int, std::vector<KeyText>>& keys, int n) {
    auto it = keys.find(n);
    if (it == keys.end()) return;
    for (const KeyText& key : it->second) backend.QueueKey(key);
    keys.erase(it);
  }
};

// The colours of a glow rule's dashes, or a shaded word's characters, of n
// columns: bright, middle, n - 4 dark, middle, bright.
std::string Glow(int n, int bright, int middle, int dark) {
  std::string out = std::to_string(bright) + " " + std::to_string(middle) + " ";
  for (int i = 0; i < n - 4; ++i) out += std::to_string(dark) + " ";
  return out + std::to_string(middle) + " " + std::to_string(bright) + " ";
}

std::string Padded(const std::string& text) { return text + std::string(80 - text.size(), ' '); }

TEST(Viewer, TitleCardStandsInItsRowsAndColumns) {
  struct Case {
    const Piece* piece;
    std::string row4;
  };
  const Case cases[] = {
      {&kTwoPages, std::string(33, ' ') + "Inkwells"},
      {&kOnePage, std::string(35, ' ') + "Ravels"},
  };
  for (const Case& c : cases) {
    ViewerRun run;
    run.keys_when_shown[1] = {kEnter, kEsc};
    run.keys_when_shown[2] = {kEsc};
    run.Run(*c.piece);
    ASSERT_FALSE(run.screens.empty());
    const Shot& card = run.screens[0];
    const std::string rule = std::string(26, ' ') + std::string(23, '-');
    EXPECT_EQ(card.Row(1), Padded(rule));
    EXPECT_EQ(card.Row(2), Padded(std::string(26, ' ') + "Quillharbour Literature"));
    EXPECT_EQ(card.Row(3), Padded(rule));
    EXPECT_EQ(card.Row(4), Padded(c.row4));
    EXPECT_EQ(card.Row(5), Padded(rule));
    EXPECT_EQ(card.Row(6), Padded(""));
    for (int row : {1, 3, 5}) EXPECT_EQ(card.Colours(row, 27, 49), Glow(23, 15, 7, 8)) << row;
    EXPECT_EQ(card.Colours(2, 27, 49), Glow(23, 11, 3, 8));
    const int first = 42 - static_cast<int>(c.piece->Handle.size());
    EXPECT_EQ(card.Colours(4, first, 41), Glow(static_cast<int>(c.piece->Handle.size()), 11, 3, 8));
  }
}

TEST(Viewer, PagesShowRulesTitleAndLinesRowByRow) {
  ViewerRun run;
  run.keys_when_shown[1] = {kEnter};
  run.keys_when_shown[2] = {kEsc};
  run.Run(kTwoPages);
  ASSERT_GE(run.screens.size(), 3u);

  const Shot& page1 = run.screens[1];
  const std::vector<std::string> expected1 = {
      std::string(80, '-'),
      "  A Test of Pages",
      std::string(80, '-'),
      " first line",
      "",
      kLongLine.substr(0, 80),  // the line of 86 takes two rows
      "tail!!",
      "",
      " last line",
      std::string(48, '-'),
  };
  for (std::size_t i = 0; i < expected1.size(); ++i) {
    EXPECT_EQ(page1.Row(static_cast<int>(i) + 1), Padded(expected1[i])) << "row " << i + 1;
  }
  for (int row = 11; row <= 30; ++row) EXPECT_EQ(page1.Row(row), Padded("")) << "row " << row;
  // A rule of 80 fills its row; one of 48 has 44 dark dashes.
  EXPECT_EQ(page1.Colours(1, 1, 80), Glow(80, 15, 7, 8));
  EXPECT_EQ(page1.Colours(3, 1, 80), Glow(80, 15, 7, 8));
  EXPECT_EQ(page1.Colours(10, 1, 48), Glow(48, 15, 7, 8));
  for (int col = 1; col <= 17; ++col) EXPECT_EQ(page1.Colour(2, col), 15) << "title column " << col;
  for (int row : {4, 6, 7, 9}) EXPECT_EQ(page1.Colour(row, 2), 7) << "row " << row;

  const Shot& page2 = run.screens[2];
  EXPECT_EQ(page2.Row(1), Padded(std::string(48, '-')));
  EXPECT_EQ(page2.Row(2), Padded("  A Test of Pages"));
  EXPECT_EQ(page2.Row(3), Padded(std::string(48, '-')));
  EXPECT_EQ(page2.Row(4), Padded(" page two"));
  EXPECT_EQ(page2.Row(5), Padded(std::string(48, '-')));
  EXPECT_EQ(page2.Row(6), Padded(""));
}

TEST(Viewer, SignatureLineFollowsTheLastPage) {
  struct Case {
    const Piece* piece;
    std::map<int, std::vector<KeyText>> keys;
    int screen;
  };
  const Case cases[] = {
      {&kTwoPages, {{1, {kEnter}}, {2, {kEsc}}}, 3},
      {&kOnePage, {{1, {kEsc}}}, 2},
  };
  for (const Case& c : cases) {
    ViewerRun run;
    run.keys_when_shown = c.keys;
    run.Run(*c.piece);
    ASSERT_EQ(run.last_screen(), c.screen);
    const Shot& sig = run.screens[static_cast<std::size_t>(c.screen)];
    const std::string handle(c.piece->Handle);
    const int n = static_cast<int>(handle.size());
    EXPECT_EQ(sig.Row(1), Padded(handle + "/Quillharbour "));
    for (int row = 2; row <= 30; ++row) EXPECT_EQ(sig.Row(row), Padded("")) << row;
    EXPECT_EQ(sig.Colour(1, 1), 7);
    EXPECT_EQ(sig.Colour(1, n), 7);
    EXPECT_EQ(sig.Colour(1, n + 1), 15);
    EXPECT_EQ(sig.Colour(1, n + 2), 7);
    EXPECT_EQ(sig.Colour(1, n + 13), 7);
  }
}

TEST(Viewer, RunsTitleCardPagesAndSignatureThenEndsInTextMode) {
  ViewerRun run;
  run.keys_when_shown[1] = {kEnter};
  run.keys_when_shown[2] = {kEsc};
  run.Run(kTwoPages);

  EXPECT_FALSE(run.waits_for_ever);
  EXPECT_EQ(run.exit_code, 0);
  // Only the four finished screens were ever lit: none was seen being drawn,
  // and each faded out before the screen was cleared.
  ASSERT_EQ(run.screens.size(), 4u);
  EXPECT_FALSE(run.lit_while_empty);
  EXPECT_EQ(run.screens[0].Row(2).substr(26, 23), "Quillharbour Literature");
  EXPECT_EQ(run.screens[1].Row(4).substr(0, 11), " first line");
  EXPECT_EQ(run.screens[2].Row(4).substr(0, 9), " page two");
  EXPECT_EQ(run.screens[3].Row(1).substr(0, 9), "Inkwells/");
  // The title card stays for the 2-second pause, the signature for 1 second
  // (each pause lasts its length give or take half a second).
  EXPECT_GE(run.full_until_cs[0] - run.full_from_cs[0], 150);
  EXPECT_LE(run.full_until_cs[0] - run.full_from_cs[0], 260);
  EXPECT_GE(run.full_until_cs[3] - run.full_from_cs[3], 50);
  EXPECT_LE(run.full_until_cs[3] - run.full_from_cs[3], 160);
  // The program ends at full light, back in text mode.
  EXPECT_EQ(run.backend.graphics_entries, 1);
  EXPECT_FALSE(run.backend.in_graphics);
  EXPECT_FALSE(run.machine.graphics_mode());
  EXPECT_EQ(run.machine.screen().rows(), 25);
}

TEST(Viewer, EachPageLeavesOnlyOnItsKey) {
  const KeyText kUp = ExtendedKey(platform::scan::kUp);
  const KeyText kF1 = ExtendedKey(platform::scan::kF1);
  struct Case {
    const char* name;
    const Piece* piece;
    std::map<int, std::vector<KeyText>> keys;
    bool ends;
    int last_screen;  // the page it waits on for ever, or the signature
  };
  const Case cases[] = {
      {"first of two: Esc, letters and extended keys dropped, Enter leaves; last: Enter dropped",
       &kTwoPages,
       {{1, {kEsc, "x", kUp, kF1, "\n", kEnter}}, {2, {kEnter, "q", kEsc}}},
       true,
       3},
      {"first of two: Esc does not leave", &kTwoPages, {{1, {kEsc, kEsc}}}, false, 1},
      {"last of two: Enter does not leave", &kTwoPages, {{1, {kEnter}}, {2, {kEnter, kUp}}}, false, 2},
      {"single page: Enter does not leave", &kOnePage, {{1, {kEnter, kF1}}}, false, 1},
      {"single page: Enter dropped, Esc leaves", &kOnePage, {{1, {kEnter, kEnter, kEsc}}}, true, 2},
  };
  for (const Case& c : cases) {
    ViewerRun run;
    run.keys_when_shown = c.keys;
    run.Run(*c.piece);
    EXPECT_EQ(!run.waits_for_ever, c.ends) << c.name;
    EXPECT_EQ(run.last_screen(), c.last_screen) << c.name;
    if (c.ends) {
      EXPECT_EQ(run.exit_code, 0) << c.name;
      // Each page took every key typed on it up to and including its own.
      for (std::size_t i = 2; i < run.screens.size(); ++i) EXPECT_EQ(run.waiting_at_show[i], 0u) << c.name;
    } else {
      EXPECT_EQ(run.machine.keyboard().size(), 0u) << c.name;
    }
  }
}

TEST(Viewer, KeysTypedDuringTheTitlePauseAreLost) {
  ViewerRun run;
  run.keys_when_shown[0] = {kEnter, kEsc};
  run.Run(kOnePage);
  EXPECT_TRUE(run.waits_for_ever);
  EXPECT_EQ(run.last_screen(), 1);
  EXPECT_EQ(run.waiting_at_show[1], 0u);
}

TEST(Viewer, KeysTypedWhileAPageFadesInWaitForItsPageWait) {
  // An Enter typed during page 1's fade-in leaves page 1 once it stands, and
  // an Esc behind it leaves page 2 right after page 2's fade-in.
  ViewerRun run;
  run.keys_while_fading_in[1] = {kEnter, kEsc};
  run.Run(kTwoPages);
  EXPECT_FALSE(run.waits_for_ever);
  EXPECT_EQ(run.exit_code, 0);
  ASSERT_EQ(run.screens.size(), 4u);
  // Both keys were waiting when page 1 stood, the Esc still when page 2 did.
  EXPECT_EQ(run.waiting_at_show[1], 2u);
  EXPECT_EQ(run.waiting_at_show[2], 1u);
}

TEST(Viewer, DisplayWithoutTheModeReportsIllegalFunctionCallAndDrawsNothing) {
  ViewerRun run;
  run.backend.graphics_available = false;
  run.backend.stdin_redirected = true;
  run.Run(kOnePage);
  EXPECT_EQ(run.exit_code, 1);
  EXPECT_TRUE(run.screens.empty());
  EXPECT_EQ(run.backend.report_after_end.rfind("Illegal function call", 0), 0u)
      << run.backend.report_after_end;
  EXPECT_EQ(run.backend.graphics_entries, 0);
  const Shot shot = Take(run.machine.screen());
  for (const std::string& row : shot.rows) {
    EXPECT_EQ(row.find("Quillharbour"), std::string::npos);
    EXPECT_EQ(row.find('-'), std::string::npos);
  }
  // The DAC was never touched.
  for (int entry = 0; entry < 256; ++entry)
    EXPECT_EQ(run.machine.vga().DacEntry(entry), (platform::DacLevels{}));
  EXPECT_EQ(run.machine.bus().bus_ns(), 0);
}

TEST(Viewer, APageWaitsForItsKeyWithoutPolling) {
  // A reader who takes a minute over each page. While a screen stands at
  // full light the viewer blocks until the next key or the end of its pause,
  // where a poll loop would poll once a hundredth: 14,000 times here.
  ScriptedBackend backend;
  Machine machine{backend, "verse9"};
  const std::int64_t start_cs = backend.clock_cs();
  backend.QueueKeyAt(start_cs + 6000, kEnter);
  backend.QueueKeyAt(start_cs + 12000, kEsc);
  int polls_at_full_light = 0;
  backend.SetPollHook([&] {
    if (machine.graphics_mode() && LightOf(machine.vga()) == Light::kFull) ++polls_at_full_light;
  });
  EXPECT_EQ(platform::RunProgram(machine, [](Machine& m) { RunViewer(m, kTwoPages); }), 0);
  EXPECT_GE(backend.clock_cs(), start_cs + 12000);
  // The title card's pause, two pages and the signature's pause.
  EXPECT_LE(polls_at_full_light, 12);
}

}  // namespace
}  // namespace verse
