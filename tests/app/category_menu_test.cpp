// The category menu: what it draws, how the mark moves and what it ignores.

#include "app/category_menu.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app_test_support.h"

namespace app {
namespace {

using platform::ExtendedKey;
using platform::KeyText;
using testing::Cells;
using testing::Colours;
using testing::RowText;
namespace scan = platform::scan;

// Drives RunCategoryMenu with scripted keys and checks both its result and the screen it leaves
// behind. A test queues its keys on a Menu's backend, runs the menu to its Enter or Esc, and then
// compares the screen with the rows MenuRows spells out. Enter gives the marked category and Esc
// gives nullopt. Poll hooks and the backend's counters cover what the final screen can't show:
// needless redraws and busy waiting.
const KeyText kDown = ExtendedKey(scan::kDown);
const KeyText kUp = ExtendedKey(scan::kUp);

struct Menu {
  // Declared before machine, which is built on it; members are initialised in this order.
  platform::ScriptedBackend backend;
  platform::Machine machine{backend, "app"};

  // Queues the whole list before the menu starts. The lists used here contain an Enter or Esc, the
  // two keys seen to end the menu.
  std::optional<Category> Run(const std::vector<KeyText>& keys) {
    for (const KeyText& key : keys) backend.QueueKey(key);
    return RunCategoryMenu(machine);
  }
  const platform::Screen& screen() const { return machine.screen(); }
};

std::vector<KeyText> Repeat(const KeyText& key, int times) { return std::vector<KeyText>(times, key); }

// Takes the list by value, so a case's moves stay as they were in the table.
std::vector<KeyText> Then(std::vector<KeyText> keys, const KeyText& last) {
  keys.push_back(last);
  return keys;
}

// The menu as a person reads it, with the mark on the given row.
std::vector<std::string> MenuRows(int mark_row) {
  // 18 columns wide, like the item rows, so the colons line up in columns 1 and 18.
  const std::string frame = ":" + std::string(16, '\xF9') + ":";
  std::vector<std::string> rows = {
      "   Quillharbour",
      frame,
      ": [ ] Ansi       :",
      ": [ ] Ascii      :",
      ": [ ] VGA        :",
      ": [ ] Liturature :",
      ": [ ] Modding    :",
      ": [ ] Coding     :",
      ": [ ] Tracking   :",
      ": [ ] Distro     :",
      frame,
  };
  // Screen rows count from 1 and the vector from 0. The mark is at index 3, screen column 4: row 4
  // gives ": [x] Ascii      :". Items take rows 3 to 10; another row number would overwrite the
  // heading or the frame.
  rows[static_cast<std::size_t>(mark_row - 1)][3] = 'x';
  return rows;
}

void ExpectMenu(const platform::Screen& screen, int mark_row, const std::string& context) {
  const std::vector<std::string> want = MenuRows(mark_row);
  for (int row = 1; row <= 11; ++row) {
    EXPECT_EQ(RowText(screen, row), want[static_cast<std::size_t>(row - 1)]) << context << ", row " << row;
    if (row >= 3 && row <= 10) {
      // Everything in grey but the mark, and only the current item has one.
      std::string colours(18, '8');
      // Blank cells count too, so a box whose mark has moved on must be back in grey, not just
      // empty.
      if (row == mark_row) colours[3] = '3';
      EXPECT_EQ(Colours(screen, row, 1, 18), colours) << context << ", row " << row;
    }
  }
  EXPECT_EQ(RowText(screen, 12), "") << context;
}

TEST(CategoryMenu, FullDrawShowsHeadingFrameAndItemsInTheirColours) {
  Menu menu;
  // Something left on the screen from before is cleared away.
  menu.machine.screen().Locate(14, 1);
  // Row 14 lies below the menu's eleven rows, so drawing the menu over it would not remove this
  // text; only clearing the screen does.
  menu.machine.screen().Print("left over");
  EXPECT_EQ(menu.Run({"\x1b"}), std::nullopt);
  const platform::Screen& screen = menu.screen();
  ExpectMenu(screen, 3, "full draw");
  EXPECT_EQ(RowText(screen, 14), "");
  // The three leading spaces carry the colour of the Q, the second letter has one of its own, and
  // the remaining ten are grey.
  EXPECT_EQ(Colours(screen, 1, 1, 15), "bbbb3" + std::string(10, '8'));
  EXPECT_EQ(Colours(screen, 2, 1, 18), std::string(18, '8'));
  EXPECT_EQ(Colours(screen, 11, 1, 18), std::string(18, '8'));
}

TEST(CategoryMenu, MarkFollowsUpAndDownAndStopsAtBothEnds) {
  struct Case {
    const char* name;
    std::vector<KeyText> moves;
    Category marked;
  };
  // "Up from Distro" presses Down nine times, two more than needed. One Up must then reach
  // Tracking, which fails if the extra presses are counted. The last case walks Ascii, VGA, Ascii,
  // Ansi, Ansi, Ascii.
  const std::vector<Case> cases = {
      {"no move", {}, Category::kAnsi},
      {"Up on Ansi stays", {kUp}, Category::kAnsi},
      {"one Down", {kDown}, Category::kAscii},
      {"seven Downs reach Distro", Repeat(kDown, 7), Category::kDistro},
      {"an eighth Down stays on Distro", Repeat(kDown, 8), Category::kDistro},
      {"twelve Downs stay on Distro", Repeat(kDown, 12), Category::kDistro},
      {"Up from Distro", Then(Repeat(kDown, 9), kUp), Category::kTracking},
      {"down and back up past the top", {kDown, kDown, kUp, kUp, kUp, kDown}, Category::kAscii},
  };
  for (const Case& c : cases) {
    Menu menu;
    // Enter returns the marked item, so the result tells where the mark ended, and the screen
    // check then has to agree with it.
    EXPECT_EQ(menu.Run(Then(c.moves, "\r")), c.marked) << c.name;
    ExpectMenu(menu.screen(), InfoOf(c.marked).item_row, c.name);
  }
}

TEST(CategoryMenu, DownOnDistroAndUpOnAnsiLeaveTheScreenAsItWas) {
  // Gives the characters of all 25 rows as one string from a fresh menu, so two key lists can be
  // compared over the whole screen.
  auto cells_after = [](const std::vector<KeyText>& keys) {
    Menu menu;
    menu.Run(Then(keys, "\x1b"));
    std::string all;
    for (int row = 1; row <= 25; ++row) all += Cells(menu.screen(), row);
    return all;
  };
  EXPECT_EQ(cells_after(Repeat(kDown, 7)), cells_after(Repeat(kDown, 8)));
  EXPECT_EQ(cells_after({kDown, kUp}), cells_after({kDown, kUp, kUp}));
}

TEST(CategoryMenu, IgnoresEveryOtherKeyAndDrawsNothingForIt) {
  // The letters P and H share their codes with the PC scan codes of Down and Up, so they catch a
  // menu that looks at the code without the extended prefix. The zero byte is built with a count
  // because a "\0" literal would convert to an empty string.
  const std::vector<KeyText> ignored = {
      ExtendedKey(scan::kLeft),
      ExtendedKey(scan::kRight),
      ExtendedKey(scan::kHome),
      ExtendedKey(scan::kEnd),
      ExtendedKey(scan::kPgDn),
      ExtendedKey(scan::kF1),
      ExtendedKey(scan::kF10),
      ExtendedKey(scan::kF12),
      "P",
      "H",
      "p",
      "x",
      "7",
      "\t",
      "\b",
      "\x03",
      " ",
      "\n",
      std::string(1, '\0'),
      "\xE1",
  };
  Menu menu;
  // Moves the mark off Ansi first, so a stray Up among the ignored keys would show as well as a
  // stray Down.
  menu.backend.QueueKey(kDown);
  for (const KeyText& key : ignored) menu.backend.QueueKey(key);
  menu.backend.QueueKey("\r");
  // The screen changes with the full draw and the one mark move, and then
  // never again while the ignored keys are read.
  std::vector<std::uint64_t> generations;
  menu.backend.SetPollHook([&] { generations.push_back(menu.screen().generation()); });
  EXPECT_EQ(RunCategoryMenu(menu.machine), Category::kAscii);
  ExpectMenu(menu.screen(), 4, "after ignored keys");
  ASSERT_GE(generations.size(), 2u);
  // Entry 0 is taken before the move and entry 1 after it. If the count at entry 1 equals the
  // final one, nothing was drawn for the keys in between.
  EXPECT_EQ(generations[1], menu.screen().generation());
}

TEST(CategoryMenu, EnterOpensTheMarkedItemAndEscLeaves) {
  Menu enter;
  // The Down after Enter must stay unread by the menu. The same goes for the Enter after Esc
  // below, which would otherwise open Ascii.
  EXPECT_EQ(enter.Run({kDown, kDown, kDown, "\r", kDown}), Category::kLiterature);
  Menu esc;
  EXPECT_EQ(esc.Run({kDown, "\x1b", "\r"}), std::nullopt);
}

TEST(CategoryMenu, AfterAMarkRedrawEveryItemRowStillEndsInItsColon) {
  Menu menu;
  // Five Downs redraw marks from Ansi to Coding, leaving Tracking and Distro untouched for
  // comparison.
  menu.Run({kDown, kDown, kDown, kDown, kDown, "\x1b"});
  for (int row = 3; row <= 10; ++row) {
    EXPECT_EQ(Cells(menu.screen(), row, 18, 18), ":") << row;
    EXPECT_EQ(menu.screen().At(row, 18).fg, 8) << row;
  }
}

TEST(CategoryMenu, WaitsForEachKeyWithoutPolling) {
  // A reader who takes a minute over each key: the menu blocks until each
  // one comes, where a poll loop would poll once a hundredth.
  Menu menu;
  // Times are in hundredths of a second, so 6000 is the minute. Polling once a hundredth would
  // make about 6000 polls for this key alone, against the four allowed for the whole run.
  menu.backend.QueueKeyAfter(6000, kDown);
  menu.backend.QueueKeyAfter(6000, "\r");
  EXPECT_EQ(RunCategoryMenu(menu.machine), Category::kAscii);
  EXPECT_EQ(menu.backend.waits, 2);
  EXPECT_LE(menu.backend.polls, 4);
}

}  // namespace
}  // namespace app
