// The screen model: display text output, new lines, clearing and scrolling.

#include "platform/screen.h"

#include <gtest/gtest.h>

#include <string>

#include "testsupport/screen_text.h"

namespace platform {
namespace {

using testsupport::RowText;

TEST(Screen, PrintWritesInTheCurrentColourAndMovesTheCursor) {
  Screen s;
  s.SetColour(11);
  s.Print("ab");
  s.SetColour(3);
  s.Print("c");
  EXPECT_EQ(RowText(s, 1), "abc");
  EXPECT_EQ(s.At(1, 2).fg, 11);
  EXPECT_EQ(s.At(1, 3).fg, 3);
  EXPECT_EQ(s.cursor_row(), 1);
  EXPECT_EQ(s.cursor_col(), 4);
}

// A text of 10 from column 71 ends exactly in column 80, and the cursor stays at 80 instead of
// moving on. From 72 it would need column 81, so all of it moves to row 2 and leaves the cursor at
// 11. From column 1 there is nothing to gain by moving, so 86 characters fill 80 and put 6 on the
// next row, cursor at 7.
TEST(Screen, WrapRule) {
  struct Case {
    const char* name;
    int start_col;
    int length;
    int first_row, first_col;  // where the text's first character lands
    int end_row, end_col;      // cursor afterwards
  };
  const Case cases[] = {
      // a text that fits the rest of the row stays on it
      {"fits", 71, 10, 1, 71, 1, 80},
      // one character too long for the rest of the row: starts on the next
      {"moves down", 72, 10, 2, 1, 2, 11},
      // from column 1 a long text wraps at column 80 instead
      {"long from column 1", 1, 86, 1, 1, 2, 7},
  };
  for (const Case& c : cases) {
    Screen s;
    s.Locate(1, c.start_col);
    s.Print(std::string(static_cast<std::size_t>(c.length), 'x'));
    EXPECT_EQ(s.At(c.first_row, c.first_col).ch, 'x') << c.name;
    if (c.first_col > 1) {
      EXPECT_EQ(s.At(c.first_row, c.first_col - 1).ch, ' ') << c.name;
    }
    EXPECT_EQ(s.cursor_row(), c.end_row) << c.name;
    EXPECT_EQ(s.cursor_col(), c.end_col) << c.name;
  }
}

// After 80 characters the cursor still belongs to row 1, so the new line goes to row 2 and not
// past it.
TEST(Screen, FullRowThenNewLineAddsNoEmptyRow) {
  Screen s(30, 30);
  s.PrintLine(std::string(80, '-'));
  s.PrintLine("next");
  EXPECT_EQ(RowText(s, 2), "next");
  EXPECT_EQ(s.cursor_row(), 3);
  EXPECT_EQ(s.cursor_col(), 1);
}

// The dashes fill row 24, the last of the window, and their new line scrolls one row: "above" goes
// from 23 to 22 and the dashes to 23. Row 25 lies outside the window and keeps its text.
TEST(Screen, FullLastWindowRowThenNewLineScrollsOnce) {
  Screen s;
  s.Locate(25, 1);
  s.Print("status");
  s.Locate(23, 1);
  s.PrintLine("above");
  s.PrintLine(std::string(80, '-'));
  s.Print("next");
  EXPECT_EQ(RowText(s, 22), "above");
  EXPECT_EQ(RowText(s, 23), std::string(80, '-'));
  EXPECT_EQ(RowText(s, 24), "next");
  EXPECT_EQ(RowText(s, 25), "status");
}

TEST(Screen, NewLineErasesNothing) {
  Screen s;
  s.PrintLine(": [ ] Ansi       :");
  s.Locate(1, 1);
  s.PrintLine(": [x] Ansi");
  EXPECT_EQ(RowText(s, 1), ": [x] Ansi       :");
  EXPECT_EQ(s.cursor_row(), 2);
}

TEST(Screen, ClearFillsTheWindowOnlyAndHomesTheCursor) {
  Screen s;
  s.Locate(25, 1);
  s.Print("status");
  s.Locate(24, 1);
  s.Print("bottom");
  s.SetColour(3);
  s.Clear();
  EXPECT_EQ(RowText(s, 24), "");
  // Cleared cells take the colour set at the time of the clear, not the one they were printed in.
  EXPECT_EQ(s.At(24, 1).fg, 3);
  EXPECT_EQ(RowText(s, 25), "status");
  EXPECT_EQ(s.cursor_row(), 1);
  EXPECT_EQ(s.cursor_col(), 1);
}

TEST(Screen, NewLineOnTheLastWindowRowScrollsTheWindow) {
  Screen s;
  s.Locate(25, 1);
  s.Print("status");
  s.Locate(1, 1);
  s.Print("top");
  s.Locate(24, 1);
  s.PrintLine("last");
  EXPECT_EQ(RowText(s, 23), "last");
  EXPECT_EQ(RowText(s, 1), "");
  EXPECT_EQ(RowText(s, 25), "status");
  EXPECT_EQ(s.cursor_row(), 24);
}

TEST(Screen, GenerationChangesWithEveryVisibleChange) {
  Screen s;
  auto g0 = s.generation();
  s.Print("a");
  auto g1 = s.generation();
  EXPECT_NE(g0, g1);
  s.SetCursorVisible(false);
  // The test asks just for a different number; hiding the cursor counts as a visible change though
  // no cell changed.
  EXPECT_NE(g1, s.generation());
}

}  // namespace
}  // namespace platform
