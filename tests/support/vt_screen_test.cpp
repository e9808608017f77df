/*
 * Checks the terminal screen model and the harness that runs a child process on a terminal. The
 * screen tests feed byte strings to a fresh VtScreen and compare its cells, colours and cursor,
 * with rows and columns counted from 1. The process tests start /bin/sh and wait for its text to
 * show before they send input or a signal, since either could otherwise arrive before the child is
 * ready. The exit status is taken last.
 */
#include <gtest/gtest.h>

#include <string>

#include "testsupport/pty_harness.h"

namespace {

using platform::Rgb;
using namespace std::chrono_literals;

struct TextCase {
  const char* name;
  std::string bytes;
  int row;
  std::string row_text;  // the first columns of the row
  int cursor_row;
  int cursor_col;
};

TEST(VtScreen, TextAndCursorMoves) {
  // In "relative moves" the cursor goes from (2,2) down to (4,2) and right to (4,5), where z moves
  // it to column 6; up and two left give (3,4), where w lands and leaves it at column 5. In the
  // autowrap case ten letters fill row 1, and only the b that follows moves on to row 2.
  const TextCase cases[] = {
      {"plain text", "abc", 1, "abc ", 1, 4},
      {"absolute move", "\x1b[3;5Hx", 3, "    x ", 3, 6},
      {"home defaults", "\x1b[5;5H\x1b[Hy", 1, "y", 1, 2},
      {"relative moves", "\x1b[2;2H\x1b[2B\x1b[3Cz\x1b[A\x1b[2Dw", 3, "   w", 3, 5},
      {"CR LF", "ab\r\ncd", 2, "cd ", 2, 3},
      {"backspace", "ab\bc", 1, "ac ", 1, 3},
      {"erase to end of line", "abcdef\x1b[1;3H\x1b[K", 1, "ab    ", 1, 3},
      {"erase screen", "abc\x1b[2J", 1, "   ", 1, 4},
      {"UTF-8", "\xe2\x95\x94\xe2\x95\x90\xc3\xa9", 1, "\xe2\x95\x94\xe2\x95\x90\xc3\xa9 ", 1, 4},
      {"UTF-8 split", std::string("\xe2\x95") + "\x94", 1, "\xe2\x95\x94", 1, 2},
      {"autowrap pending at the last column", std::string(10, 'a') + "b", 2, "b ", 2, 2},
      {"column and row set", "\x1b[4d\x1b[7Gq", 4, "      q", 4, 8},
      {"erase characters", "abcdef\x1b[1;2H\x1b[3X", 1, "a   ef", 1, 2},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    pty::VtScreen screen(5, 10);
    screen.Feed(c.bytes);
    // Just the start of the row is compared, so a trailing space in row_text also proves that the
    // cell after the text is blank.
    EXPECT_EQ(screen.RowUtf8(c.row).substr(0, c.row_text.size()), c.row_text);
    EXPECT_EQ(screen.cursor_row(), c.cursor_row);
    EXPECT_EQ(screen.cursor_col(), c.cursor_col);
  }
}

struct EraseCase {
  const char* name;
  std::string bytes;
  int from_col, to_col;  // the cells of row 1 erased in blue
  int cursor_row, cursor_col;
};

// Erasing fills with the background in use, as terminals with
// back-colour-erase do, and leaves the cursor where it was.
TEST(VtScreen, ErasesFillWithTheCurrentBackground) {
  // The row has 10 columns, so erasing 9 characters from column 8 stops at column 10 and does not
  // run on into row 2.
  const EraseCase cases[] = {
      {"erase screen", "abcdef\x1b[44m\x1b[2J", 1, 10, 1, 7},
      {"erase to end of line", "abcdef\x1b[1;3H\x1b[44m\x1b[K", 3, 10, 1, 3},
      {"erase characters", "abcdef\x1b[1;2H\x1b[44m\x1b[3X", 2, 4, 1, 2},
      {"erase characters past the end of the row", "abcdef\x1b[1;8H\x1b[44m\x1b[9X", 8, 10, 1, 8},
  };
  constexpr Rgb kBlue{0, 0, 170};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    pty::VtScreen screen(3, 10);
    // The reset comes after the erase, so blue cells must have taken their colour when they were
    // erased, not when they are read.
    screen.Feed(c.bytes + "\x1b[0m");
    const std::string kept = "abcdef    ";
    for (int col = 1; col <= 10; ++col) {
      bool erased = col >= c.from_col && col <= c.to_col;
      EXPECT_EQ(screen.Bg(1, col), erased ? kBlue : Rgb{}) << "col " << col;
      EXPECT_EQ(screen.Char(1, col),
                erased ? U' ' : static_cast<char32_t>(kept[static_cast<std::size_t>(col - 1)]))
          << "col " << col;
    }
    EXPECT_EQ(screen.cursor_row(), c.cursor_row);
    EXPECT_EQ(screen.cursor_col(), c.cursor_col);
  }
}

TEST(VtScreen, ScrollsAtTheBottom) {
  // The third line feed comes on the last of three rows, so "one" scrolls off and "two" becomes
  // row 1.
  pty::VtScreen screen(3, 10);
  screen.Feed("one\r\ntwo\r\nthree\r\nfour");
  EXPECT_EQ(screen.RowUtf8(1), "two       ");
  EXPECT_EQ(screen.RowUtf8(3), "four      ");
}

struct ColourCase {
  const char* name;
  std::string sgr;
  Rgb fg;
  Rgb bg;
  bool blink;
};

TEST(VtScreen, ColoursResolveToRgb) {
  // In the 256-colour cube an index is 16 + 36r + 6g + b: 196 leaves 180, or r = 5, pure red, and
  // 21 leaves 5, or b = 5, pure blue. Index 232 is the first step of the grey ramp, level 8.
  const ColourCase cases[] = {
      {"default", "", {170, 170, 170}, {0, 0, 0}, false},
      {"ANSI red is PC red", "\x1b[31m", {170, 0, 0}, {0, 0, 0}, false},
      {"ANSI yellow is PC brown", "\x1b[33;44m", {170, 85, 0}, {0, 0, 170}, false},
      {"bright yellow", "\x1b[93m", {255, 255, 85}, {0, 0, 0}, false},
      {"bright background", "\x1b[104m", {170, 170, 170}, {85, 85, 255}, false},
      {"256 low index", "\x1b[38;5;9m", {255, 85, 85}, {0, 0, 0}, false},
      {"256 cube", "\x1b[38;5;196;48;5;21m", {255, 0, 0}, {0, 0, 255}, false},
      {"256 grey", "\x1b[38;5;232m", {8, 8, 8}, {0, 0, 0}, false},
      {"truecolor", "\x1b[38;2;1;2;3;48;2;4;5;6m", {1, 2, 3}, {4, 5, 6}, false},
      {"blink", "\x1b[5;32m", {0, 170, 0}, {0, 0, 0}, true},
      {"reset", "\x1b[5;31;42m\x1b[0m", {170, 170, 170}, {0, 0, 0}, false},
      {"bare reset", "\x1b[5;31m\x1b[m", {170, 170, 170}, {0, 0, 0}, false},
      {"blink off", "\x1b[5m\x1b[25m", {170, 170, 170}, {0, 0, 0}, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    pty::VtScreen screen(2, 10);
    // Colours belong to cells, so a character must be printed after the sequence for cell (1,1) to
    // show its effect.
    screen.Feed(c.sgr + "X");
    EXPECT_EQ(screen.Fg(1, 1), c.fg);
    EXPECT_EQ(screen.Bg(1, 1), c.bg);
    EXPECT_EQ(screen.Blink(1, 1), c.blink);
  }
}

TEST(VtScreen, AlternateScreenGivesBackTheNormalOne) {
  pty::VtScreen screen(3, 10);
  screen.Feed("keep\x1b[?1049h");
  EXPECT_TRUE(screen.alternate());
  EXPECT_EQ(screen.RowUtf8(1), "          ");
  // Drawing and moving on the alternate screen gives the return something to undo: neither the
  // text nor the cursor position may leak into the normal screen.
  screen.Feed("\x1b[2;2Hgfx\x1b[?25l");
  EXPECT_FALSE(screen.cursor_visible());
  screen.Feed("\x1b[?1049l\x1b[?25h");
  EXPECT_FALSE(screen.alternate());
  EXPECT_TRUE(screen.cursor_visible());
  EXPECT_EQ(screen.RowUtf8(1), "keep      ");
  // Column 5 is where the cursor stood after "keep", before the switch.
  EXPECT_EQ(screen.cursor_col(), 5);
}

TEST(PtyProcess, RunsAChildOnATerminal) {
  // Echo is turned off before "ready" is printed, so once that text shows, the reply sent next is
  // not echoed and "hello" reaches the screen only through the second printf.
  pty::PtyProcess child({.argv = {"/bin/sh", "-c",
                                  "stty -echo; printf 'ready %s\\n' \"$TERM\"; read x; "
                                  "printf '\\033[2;3Hgot %s' \"$x\"; exit 3"},
                         .cwd = "",
                         .rows = 5,
                         .cols = 20,
                         .env = {}});
  ASSERT_TRUE(child.WaitForText("ready xterm-256color", 5s));
  child.Send("hello\r");
  ASSERT_TRUE(child.WaitForText("got hello", 5s)) << child.raw_output();
  EXPECT_EQ(child.screen().RowUtf8(2), "  got hello         ");
  EXPECT_EQ(child.WaitExit(5s), 3);
}

TEST(PtyProcess, ReportsTheSignalThatEndedTheChild) {
  // exec puts sleep in the shell's own process, so the signal ends the very process being waited
  // for and no shell stays in between to turn it into an exit code.
  pty::PtyProcess child({.argv = {"/bin/sh", "-c", "echo up; exec sleep 30"}, .cwd = "", .env = {}});
  ASSERT_TRUE(child.WaitForText("up", 5s));
  child.Kill(SIGTERM);
  EXPECT_EQ(child.WaitExit(5s), 128 + SIGTERM);
}

}  // namespace
