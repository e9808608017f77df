/*
 * Checks the bytes a Renderer returns for a frame in two ways: literally, and by feeding them to
 * an emulated screen that is then compared with the frame. Render sends differences from what it
 * drew before, so a screen must be fed the results in order, starting with the first. Small
 * helpers build the frames, and the tests change a frame between two calls. Where exact bytes are
 * expected, a first frame is rendered to fix the pen's colours and the cursor's place, on which
 * the shortest sequence depends.
 */
#include "platform/terminal/renderer.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "platform/cp437.h"
#include "platform/terminal/ansi_colours.h"
#include "testsupport/frame_check.h"
#include "testsupport/pty_harness.h"

namespace {

using platform::CellView;
using platform::Frame;
using platform::kStandardColours;
using platform::Rgb;
using platform::term::ColourDepth;
using platform::term::Renderer;

// The indexes follow the PC's colour order, not the terminal's: red is 4 here but goes out as
// background code 41, and colour 6 goes out as foreground code 33.
constexpr Rgb kGrey = kStandardColours[7];
constexpr Rgb kBlue = kStandardColours[1];
constexpr Rgb kYellow = kStandardColours[14];
constexpr Rgb kRed = kStandardColours[4];

Frame Blank(int rows = 25, int cols = 80, Rgb bg = kBlue) {
  Frame frame;
  frame.rows = rows;
  frame.cols = cols;
  frame.cells.assign(static_cast<std::size_t>(rows * cols), CellView{U' ', kGrey, bg, false});
  return frame;
}

// Rows and columns count from 1, as in terminal sequences, while the cells are stored row by row
// from 0: row 3, column 7 of an 80-column frame is cell 2 * 80 + 6 = 166. The place must lie
// inside the frame, since the index is not checked.
CellView& At(Frame& frame, int row, int col) {
  return frame.cells[static_cast<std::size_t>((row - 1) * frame.cols + (col - 1))];
}

// Writes one cell per character and replaces the whole cell, so an earlier blink or background is
// lost. The text must end within the row: the column just counts on, and what lies past the last
// column would land in the next row's cells.
void Print(Frame& frame, int row, int col, std::u32string_view text, Rgb fg, Rgb bg = kBlue) {
  for (char32_t ch : text) At(frame, row, col++) = CellView{ch, fg, bg, false};
}

// A menu-like screen with text in several colours.
Frame Menu() {
  Frame frame = Blank();
  Print(frame, 1, 30, U"Quillharbour", kYellow);
  const char32_t* items[] = {U"Ansi", U"Ascii", U"VGA", U"Liturature"};
  for (int i = 0; i < 4; ++i) {
    Print(frame, 3 + i, 3, U"[ ]", kStandardColours[15]);
    Print(frame, 3 + i, 7, items[i], kStandardColours[11]);
  }
  Print(frame, 3, 4, U"x", kStandardColours[12]);
  Print(frame, 24, 1, U"\u2554\u2550\u2550\u2557 \u263a", kStandardColours[10], kStandardColours[0]);
  return frame;
}

using testsupport::ExpectShows;

TEST(Renderer, EveryDepthShowsTheFramesItIsGiven) {
  for (ColourDepth depth : {ColourDepth::k16, ColourDepth::k256, ColourDepth::kTrue}) {
    SCOPED_TRACE(static_cast<int>(depth));
    Renderer renderer(depth);
    // The renderer and the emulated screen must agree on the size, and both live through the whole
    // run for one depth. An error in an earlier difference therefore stays on the screen for the
    // later comparisons to find.
    renderer.SetTerminalSize(25, 80);
    pty::VtScreen screen(25, 80);
    Frame frame = Menu();
    screen.Feed(renderer.Render(frame));
    ExpectShows(screen, frame, depth);

    // A run of changes: the mark moves, a row changes colour, text blinks,
    // odd colours appear, the screen clears to another background.
    Print(frame, 3, 4, U" ", kStandardColours[12]);
    Print(frame, 4, 4, U"x", kStandardColours[12]);
    screen.Feed(renderer.Render(frame));
    ExpectShows(screen, frame, depth);
    Print(frame, 5, 7, U"VGA", kStandardColours[4], kStandardColours[2]);
    // This cell holds the first letter of the fourth menu item, so the blink falls on a glyph that
    // can be seen.
    At(frame, 6, 7).blink = true;
    // Eleven letters from column 70 end exactly in column 80, so this run also writes the last
    // column of a row. Neither colour is one of the standard ones, so the smaller depths have to
    // pick a near one.
    Print(frame, 10, 70, U"abcdefghijk", Rgb{100, 150, 200}, Rgb{20, 30, 40});
    screen.Feed(renderer.Render(frame));
    ExpectShows(screen, frame, depth);
    // A row on a new background with text in it, blanks in the middle of
    // a row, glyphs in the colour of their background, a hard space.
    Print(frame, 8, 1, std::u32string(80, U' '), kGrey, kStandardColours[4]);
    Print(frame, 8, 30, U"on red", kYellow, kStandardColours[4]);
    // Five spaces cover "Ascii" exactly and leave the bracket in front of it untouched. "hidden"
    // below is blue on the default blue, so its letters cannot be seen.
    Print(frame, 4, 7, U"     ", kGrey);
    Print(frame, 12, 10, U"hidden", kBlue);
    Print(frame, 13, 10, U"\u00A0", kYellow);
    screen.Feed(renderer.Render(frame));
    ExpectShows(screen, frame, depth);
    // The background changes from blue to black in one step, so old text and old colours must go
    // together. The new text fills columns 75 to 79 of the last row.
    frame = Blank(25, 80, kStandardColours[0]);
    Print(frame, 25, 75, U"end\u00e9!", kGrey, kStandardColours[0]);
    screen.Feed(renderer.Render(frame));
    ExpectShows(screen, frame, depth);
  }
}

// The viewer's 80x30 graphics screen, blank.
Frame BlankGraphics() {
  Frame frame = Blank(30, 80, kStandardColours[0]);
  frame.graphics = true;
  return frame;
}

// A page of a piece: rules, lines of text in two colours, on black.
Frame Page() {
  Frame frame = BlankGraphics();
  Print(frame, 1, 1, std::u32string(80, U'-'), Rgb{255, 255, 255}, kStandardColours[0]);
  for (int row = 3; row <= 26; ++row) {
    std::u32string line = U" The lamps along the harbour wall";
    // The dots vary from 0 in row 7 to 30 in row 6, so neighbouring rows differ in length. The
    // longest line has 33 + 30 + 9 = 72 characters and stays within the 80 columns.
    line += std::u32string(static_cast<std::size_t>(row % 7 * 5), U'.');
    line += U" burn low";
    Print(frame, row, 1, line, row % 3 == 0 ? kYellow : kGrey, kStandardColours[0]);
  }
  // Row 29 is the last one with something to see and row 30 stays blank. The tests of terminal
  // size rely on this: 25 rows are too few for the page, and the last drawn row is 29.
  Print(frame, 29, 1, std::u32string(80, U'-'), Rgb{255, 255, 255}, kStandardColours[0]);
  return frame;
}

// The frame with every colour faded to black, as a palette fade ends.
Frame FadedToBlack(Frame frame) {
  // The glyphs stay in their cells. The screen looks empty because foreground and background are
  // equal, which a comparison of glyphs alone would miss.
  for (CellView& cell : frame.cells) cell.fg = cell.bg = kStandardColours[0];
  return frame;
}

// The frames come from a plain function, so each depth starts with a newly built list. Those
// before the last one only set up what the terminal shows.
struct BudgetCase {
  const char* name;
  std::vector<Frame> (*frames)();  // shown in turn; the last one is measured
  bool resized_before_last;
  std::size_t max_bytes;
};

// Frames send what a person sees, no more: a clear for a blank or black
// screen. (The application's menu has its own budget, with its tests.)
TEST(Renderer, RealisticFramesStayWithinTheirBytes) {
  // The first case has a single frame, so its 64 bytes also cover whatever a renderer sends at its
  // start. The others measure a change from a full page, where 32 bytes leave no room for
  // rewriting the rows one by one.
  const BudgetCase cases[] = {
      {"the viewer's blank frame", [] { return std::vector<Frame>{BlankGraphics()}; }, false, 64},
      {"a page cleared",
       [] {
         return std::vector<Frame>{BlankGraphics(), Page(), BlankGraphics()};
       },
       false, 32},
      {"a page faded to black",
       [] {
         return std::vector<Frame>{Page(), FadedToBlack(Page())};
       },
       false, 32},
  };
  for (const auto& c : cases) {
    for (ColourDepth depth : {ColourDepth::k16, ColourDepth::k256, ColourDepth::kTrue}) {
      SCOPED_TRACE(std::string(c.name) + ", depth " + std::to_string(static_cast<int>(depth)));
      testsupport::ExpectWithinBytes(c.frames(), depth, c.resized_before_last, c.max_bytes);
    }
  }
}

TEST(Renderer, UnchangedFrameWritesNothing) {
  Renderer renderer(ColourDepth::k256);
  renderer.SetTerminalSize(25, 80);
  Frame frame = Menu();
  EXPECT_FALSE(renderer.Render(frame).empty());
  EXPECT_EQ(renderer.Render(frame), "");
  // Blank cells that differ only in a colour no one can see are no change.
  At(frame, 20, 20).fg = kYellow;
  At(frame, 20, 21).blink = true;
  EXPECT_EQ(renderer.Render(frame), "");
}

struct DiffCase {
  const char* name;
  ColourDepth depth;
  int row, col;
  CellView cell;
  std::string bytes;
};

TEST(Renderer, OneChangedCellWritesAShortSequence) {
  // Each expected string is a move, then the colour changes needed, then the glyph. Row or column
  // 1 is left out of a move where it is the default: "\x1b[H" for 1,1 and "\x1b[9H" for row 9,
  // column 1. Colour 6 shows the depths apart: 256 colours send the short code 33, truecolor
  // spells out 170;85;0.
  const DiffCase cases[] = {
      {"same colours as the pen", ColourDepth::k256, 12, 40, {U'q', kGrey, kBlue, false}, "\x1b[12;40Hq"},
      {"a space needs no foreground", ColourDepth::k256, 3, 7, {U' ', kYellow, kBlue, false}, "\x1b[3;7H "},
      {"only an unseen colour changes", ColourDepth::k256, 4, 7, {U' ', kYellow, kBlue, true}, ""},
      {"new foreground, 16 colours",
       ColourDepth::k16,
       12,
       40,
       {U'q', kYellow, kBlue, false},
       "\x1b[12;40H\x1b[93mq"},
      {"new foreground, 256 colours",
       ColourDepth::k256,
       12,
       40,
       {U'q', kStandardColours[6], kBlue, false},
       "\x1b[12;40H\x1b[33mq"},
      {"new foreground, truecolor",
       ColourDepth::kTrue,
       12,
       40,
       {U'q', kStandardColours[6], kBlue, false},
       "\x1b[12;40H\x1b[38;2;170;85;0mq"},
      {"background, 256 colours",
       ColourDepth::k256,
       1,
       1,
       {U' ', kGrey, kStandardColours[4], false},
       "\x1b[H\x1b[41m "},
      {"blink", ColourDepth::k16, 2, 2, {U'*', kGrey, kBlue, true}, "\x1b[2;2H\x1b[5m*"},
      {"code page glyph as UTF-8",
       ColourDepth::k16,
       9,
       1,
       {U'\u2591', kGrey, kBlue, false},
       "\x1b[9H\xe2\x96\x91"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Renderer renderer(c.depth);
    renderer.SetTerminalSize(25, 80);
    Frame frame = Blank();
    // Gives the case at row 3, column 7 a visible glyph to replace; on a blank cell the yellow
    // space would be no change and write nothing.
    At(frame, 3, 7) = CellView{U'#', kYellow, kBlue, false};
    At(frame, 25, 80) = CellView{U'.', kGrey, kBlue, false};  // leaves the pen grey on blue
    // The result is dropped on purpose: it brings the renderer to a known state, and the bytes
    // compared below are those for the one changed cell.
    renderer.Render(frame);
    At(frame, c.row, c.col) = c.cell;
    EXPECT_EQ(renderer.Render(frame), c.bytes);
  }
}

TEST(Renderer, MovesRelativeWhereShorterAndRewritesShortGaps) {
  Renderer renderer(ColourDepth::k256);
  renderer.SetTerminalSize(25, 80);
  Frame frame = Blank();
  // With a visible cursor, the first render ends by putting it at 10,10. The steps below start
  // from there, and each one starts where the one before left the cursor.
  frame.cursor_visible = true;
  frame.cursor_row = 10;
  frame.cursor_col = 10;
  Print(frame, 25, 80, U".", kGrey);
  renderer.Render(frame);
  // A typed character at the cursor, the cursor one on: one byte.
  Print(frame, 10, 10, U"a", kGrey);
  // Writing the glyph moves the terminal's cursor from 10 to 11 by itself, so no move is needed
  // after it.
  frame.cursor_col = 11;
  EXPECT_EQ(renderer.Render(frame), "a");
  // Two changes with one unchanged cell between: the cell is written again.
  Print(frame, 10, 11, U"b", kGrey);
  Print(frame, 10, 13, U"d", kGrey);
  // The cursor stands at 11. Writing the blank in column 12 again costs one byte, a move over it
  // three, and after "d" the cursor is already at 14.
  frame.cursor_col = 14;
  EXPECT_EQ(renderer.Render(frame), "b d");
  // Backspace: a space one to the left, the cursor back on it.
  Print(frame, 10, 13, U" ", kGrey);
  // From 14 the first "\b" goes to 13, the space clears the cell and moves on to 14, and the
  // second "\b" returns to 13.
  frame.cursor_col = 13;
  EXPECT_EQ(renderer.Render(frame), "\b \b");
  // Down one row in the same column.
  Print(frame, 11, 13, U"z", kGrey);
  frame.cursor_col = 14;
  frame.cursor_row = 11;
  EXPECT_EQ(renderer.Render(frame), "\x1b[Bz");
}

TEST(Renderer, CursorVisibilityChangesOnlyWhenTheFrameSaysSo) {
  Renderer renderer(ColourDepth::k16);
  renderer.SetTerminalSize(25, 80);
  Frame frame = Blank(2, 4);
  std::string first = renderer.Render(frame);
  EXPECT_NE(first.find("\x1b[?25l"), std::string::npos);
  frame.cursor_visible = true;
  frame.cursor_row = 2;
  frame.cursor_col = 3;
  // The row of four cells left the cursor in row 2, column 5, so two to the left reach column 3.
  // The move comes before the cursor is shown, so it does not appear in the wrong place.
  EXPECT_EQ(renderer.Render(frame), "\x1b[2D\x1b[?25h");
  frame.cursor_visible = false;
  EXPECT_EQ(renderer.Render(frame), "\x1b[?25l");
}

// The two functions edit the same frame in turn, so what before draws is still there when after
// runs. An empty before leaves the frame blank blue.
struct EraseCase {
  const char* name;
  void (*before)(Frame&);
  void (*after)(Frame&);
  std::string bytes;
};

TEST(Renderer, BlanksAreErasedInTheirBackgroundWhereThatIsShorter) {
  // An erase fills with the current background, so the colour change has to precede it. "\x1b[K"
  // takes 3 bytes for 15 blanks. In the second case "kept" rules it out, so 20 cells are erased
  // with "\x1b[20X"; that leaves the cursor at column 10, hence the move of 50 to reach 60. For
  // two blanks, two spaces are shorter than either.
  const EraseCase cases[] = {
      {"blanks to the end of the row: an erase to its end",
       [](Frame& f) { Print(f, 12, 10, U"some words here", kGrey); },
       [](Frame& f) { Print(f, 12, 10, std::u32string(15, U' '), kGrey); }, "\x1b[12;10H\x1b[K"},
      {"blanks in the middle: an erase in place and a move",
       [](Frame& f) {
         Print(f, 12, 10, std::u32string(20, U'a'), kGrey);
         Print(f, 12, 40, U"kept", kGrey);
         Print(f, 12, 60, U"x", kGrey);
       },
       [](Frame& f) {
         Print(f, 12, 10, std::u32string(20, U' '), kGrey);
         Print(f, 12, 60, U"y", kGrey);
       },
       "\x1b[12;10H\x1b[20X\x1b[50Cy"},
      {"a few blanks: spaces",
       [](Frame& f) {
         Print(f, 12, 10, U"ab", kGrey);
         Print(f, 12, 40, U"tail", kGrey);
       },
       [](Frame& f) { Print(f, 12, 10, U"  ", kGrey); }, "\x1b[12;10H  "},
      {"a row on a new background", [](Frame&) {},
       [](Frame& f) { Print(f, 12, 1, std::u32string(80, U' '), kGrey, kRed); }, "\x1b[12H\x1b[41m\x1b[K"},
      {"text on a new background: the row erased first", [](Frame&) {},
       [](Frame& f) {
         Print(f, 12, 1, std::u32string(80, U' '), kGrey, kRed);
         Print(f, 12, 30, U"hello", kYellow, kRed);
       },
       "\x1b[12H\x1b[41m\x1b[K\x1b[29C\x1b[93mhello"},
      {"a glyph in its own background is a blank", [](Frame&) {},
       [](Frame& f) { Print(f, 12, 10, U"q", kBlue); }, ""},
      {"a glyph faded into its background", [](Frame& f) { Print(f, 12, 10, U"q", kGrey); },
       [](Frame& f) { Print(f, 12, 10, U"q", kBlue); }, "\x1b[12;10H "},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Renderer renderer(ColourDepth::k256);
    renderer.SetTerminalSize(25, 80);
    pty::VtScreen screen(25, 80);
    Frame frame = Blank();
    At(frame, 25, 80) = CellView{U'.', kGrey, kBlue, false};  // leaves the pen grey on blue
    c.before(frame);
    screen.Feed(renderer.Render(frame));
    c.after(frame);
    std::string bytes = renderer.Render(frame);
    EXPECT_EQ(bytes, c.bytes);
    // The exact bytes are also played on the screen, so an expected string that is short but draws
    // the wrong thing fails here.
    screen.Feed(bytes);
    ExpectShows(screen, frame, ColourDepth::k256);
  }
}

// The application's screens leave row 25 empty, mostly: row 1 to 11 hold
// the menu.
Frame TextScreen() {
  Frame frame = Blank(25, 80, kStandardColours[0]);
  Print(frame, 1, 4, U"Quillharbour", kYellow, kStandardColours[0]);
  for (int row = 2; row <= 11; ++row) Print(frame, row, 1, U": [ ] item :", kGrey, kStandardColours[0]);
  return frame;
}

struct SizeCase {
  const char* name;
  Frame (*frame)();
  int rows, cols;      // the terminal
  std::string notice;  // empty: the frame is drawn
};

TEST(Renderer, AFrameLargerThanTheTerminalIsDrawnWhereWhatShowsFitsElseNamesTheSizeItNeeds) {
  // What decides is whether something visible would be cut off, not the frame's size: a blue space
  // in row 25 counts, black text on black does not. Sizes in the notice are columns by rows, the
  // reverse of SetTerminalSize. The full notice has 24 characters; 14 columns hold "80x30 needed"
  // with its 12, and 6 columns just the 5 of "80x30".
  const SizeCase cases[] = {
      {"an empty row 25 in 24 rows", TextScreen, 24, 80, ""},
      {"a status line in row 25",
       [] {
         Frame f = TextScreen();
         Print(f, 25, 1, U"status", kGrey, kStandardColours[0]);
         return f;
       },
       24, 80, "80x25 needed, 80x24 here"},
      {"a coloured background in row 25",
       [] {
         Frame f = TextScreen();
         Print(f, 25, 70, U" ", kGrey, kBlue);
         return f;
       },
       24, 80, "80x25 needed, 80x24 here"},
      {"black on black in row 25",
       [] {
         Frame f = TextScreen();
         Print(f, 25, 1, U"unseen", kStandardColours[0], kStandardColours[0]);
         return f;
       },
       24, 80, ""},
      {"a page of the viewer in 25 rows", Page, 25, 80, "80x30 needed, 80x25 here"},
      {"the viewer's title card in 25 rows",
       [] {
         Frame f = BlankGraphics();
         Print(f, 2, 27, U"Quillharbour Literature", kYellow, kStandardColours[0]);
         return f;
       },
       25, 80, ""},
      {"text past the right edge",
       [] {
         Frame f = TextScreen();
         Print(f, 5, 70, U"right", kGrey, kStandardColours[0]);
         return f;
       },
       25, 60, "80x25 needed, 60x25 here"},
      {"a narrow terminal: the short form", Page, 12, 14, "80x30 needed"},
      {"narrower still: the size alone", Page, 10, 6, "80x30"},
      {"a larger terminal keeps its own colours outside the frame", Menu, 40, 120, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Renderer renderer(ColourDepth::k256);
    renderer.SetTerminalSize(c.rows, c.cols);
    pty::VtScreen screen(c.rows, c.cols);
    Frame frame = c.frame();
    screen.Feed(renderer.Render(frame));
    if (c.notice.empty()) {
      ExpectShows(screen, frame, ColourDepth::k256);
      for (int row = 1; row <= c.rows; ++row) {
        // Visits the cells outside the frame: right of it in the rows it covers, whole rows below
        // it. For the menu on 40 by 120 that is columns 81 to 120 in rows 1 to 25, and then rows
        // 26 to 40 in full. On a terminal no larger than the frame the loop does nothing.
        for (int col = row <= frame.rows ? frame.cols + 1 : 1; col <= c.cols; ++col) {
          ASSERT_EQ(screen.Bg(row, col), Rgb{}) << row << "," << col;
        }
      }
      continue;
    }
    // The notice stands in the middle row, the upper one of two: row 12 of 24, row 13 of 25.
    // Across, an odd blank goes to the right, so "80x30" in 6 columns starts at column 1.
    int notice_row = (c.rows + 1) / 2;
    for (int row = 1; row <= c.rows; ++row) {
      std::string want(static_cast<std::size_t>(c.cols), ' ');
      if (row == notice_row) want.replace((want.size() - c.notice.size()) / 2, c.notice.size(), c.notice);
      EXPECT_EQ(screen.RowUtf8(row), want) << "row " << row;
      EXPECT_EQ(screen.Bg(row, 1), Rgb{}) << "row " << row;
    }
    EXPECT_FALSE(screen.cursor_visible());
    EXPECT_EQ(renderer.LastDrawnRow(), notice_row);
  }
}

TEST(Renderer, TheSizeNeededStaysUpUntilTheTerminalIsLargeEnough) {
  Renderer renderer(ColourDepth::kTrue);
  renderer.SetTerminalSize(25, 80);
  pty::VtScreen screen(25, 80);
  Frame page = Page();
  screen.Feed(renderer.Render(page));
  ASSERT_TRUE(screen.Contains("80x30 needed, 80x25 here"));
  // The program runs on; what it draws changes nothing until there is room.
  EXPECT_EQ(renderer.Render(page), "");
  Print(page, 28, 1, U"the last line", kYellow, kStandardColours[0]);
  // Nothing is written, but the renderer must still take in the new frame: after the resize below,
  // shown() has to return the page with this line in it.
  EXPECT_EQ(renderer.Render(page), "");
  // A terminal that may have lost what it showed gets the line again.
  renderer.Invalidate();
  // A fresh screen stands for the terminal that lost its contents, so the notice has to be sent in
  // full. The first screen does not get these bytes and still shows its own copy.
  pty::VtScreen again(25, 80);
  again.Feed(renderer.Render(page));
  EXPECT_TRUE(again.Contains("80x30 needed, 80x25 here"));

  renderer.SetTerminalSize(30, 80);
  screen.Resize(30, 80);
  // A resize alone draws nothing here; the last frame has to be rendered again for the new size.
  // The same call brings the notice back when the terminal shrinks.
  screen.Feed(renderer.Render(renderer.shown()));
  ExpectShows(screen, page, ColourDepth::kTrue);
  EXPECT_EQ(renderer.LastDrawnRow(), 29);

  renderer.SetTerminalSize(25, 80);
  screen.Resize(25, 80);
  screen.Feed(renderer.Render(renderer.shown()));
  EXPECT_TRUE(screen.Contains("80x30 needed, 80x25 here"));
}

TEST(Renderer, ATerminalOfUnknownSizeIsTakenToWaitToWrapAfterColumn80) {
  // SetTerminalSize is left out on purpose. Writing in column 80 of two rows running shows whether
  // the renderer knows where the cursor is after the last column; if not, "b" would land in
  // another cell.
  Renderer renderer(ColourDepth::k256);
  pty::VtScreen screen(25, 80);
  Frame frame = Blank();
  screen.Feed(renderer.Render(frame));
  Print(frame, 5, 80, U"a", kGrey);
  Print(frame, 6, 80, U"b", kGrey);
  screen.Feed(renderer.Render(frame));
  ExpectShows(screen, frame, ColourDepth::k256);
}

TEST(Renderer, NearestColoursForTheSmallerDepths) {
  struct Case {
    ColourDepth depth;
    Rgb colour;
    Rgb shown;
  };
  // With 256 colours, {100, 150, 200} goes channel by channel to the nearest step of the colour
  // cube: 95, 135 and 215. With 16 it becomes light grey, whose squared distance of 4900 + 400 +
  // 900 = 6200 is below the 7475 of bright blue.
  const Case cases[] = {
      {ColourDepth::k16, {100, 150, 200}, {170, 170, 170}},
      {ColourDepth::k16, {60, 60, 230}, {85, 85, 255}},
      {ColourDepth::k16, {250, 250, 250}, {255, 255, 255}},
      {ColourDepth::k16, {160, 90, 10}, {170, 85, 0}},
      {ColourDepth::k256, {100, 150, 200}, {95, 135, 215}},
      {ColourDepth::k256, {128, 128, 128}, {128, 128, 128}},
      {ColourDepth::k256, {170, 85, 0}, {170, 85, 0}},  // a PC colour as the terminal's own
      {ColourDepth::kTrue, {100, 150, 200}, {100, 150, 200}},
  };
  for (const auto& c : cases) {
    Renderer renderer(c.depth);
    pty::VtScreen screen(1, 1);
    // A single blank cell is enough, because its background is the colour under test.
    screen.Feed(renderer.Render(Blank(1, 1, c.colour)));
    EXPECT_EQ(screen.Bg(1, 1), c.shown) << static_cast<int>(c.depth) << " " << int{c.colour.r};
  }
}

TEST(Renderer, DepthFromTheEnvironment) {
  using platform::term::DepthFromEnvironment;
  // The second argument decides if it is "truecolor" or "24bit", even for a plain "xterm". Another
  // value such as "yes" is passed over and the terminal's name counts. Either pointer may be null,
  // and with nothing known the result is 16 colours.
  EXPECT_EQ(DepthFromEnvironment("xterm-256color", "truecolor"), ColourDepth::kTrue);
  EXPECT_EQ(DepthFromEnvironment("xterm", "24bit"), ColourDepth::kTrue);
  EXPECT_EQ(DepthFromEnvironment("screen-256color", nullptr), ColourDepth::k256);
  EXPECT_EQ(DepthFromEnvironment("xterm-256color", "yes"), ColourDepth::k256);
  EXPECT_EQ(DepthFromEnvironment("xterm", nullptr), ColourDepth::k16);
  EXPECT_EQ(DepthFromEnvironment(nullptr, nullptr), ColourDepth::k16);
}

}  // namespace
