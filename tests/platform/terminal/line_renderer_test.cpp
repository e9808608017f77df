/*
 * Builds screens from rows of text, passes them to a LineRenderer and compares the plain text that
 * comes back. Each test keeps one renderer throughout, since a result depends on the rows printed
 * by the calls before it. The frames in a test must therefore be rendered in the order shown.
 */
#include "platform/terminal/line_renderer.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using platform::CellView;
using platform::Frame;
using platform::term::LineRenderer;

// A text screen of the given rows, the rest blank; colours play no part.
Frame Screen(const std::vector<std::u32string>& rows, int height = 25, int width = 80) {
  Frame frame;
  frame.rows = height;
  frame.cols = width;
  frame.cells.assign(static_cast<std::size_t>(height * width), CellView{});
  for (std::size_t r = 0; r < rows.size(); ++r) {
    for (std::size_t c = 0; c < rows[r].size(); ++c) {
      frame.cells[r * static_cast<std::size_t>(width) + c].glyph = rows[r][c];
    }
  }
  frame.cursor_row = static_cast<int>(rows.size()) + 1;
  return frame;
}

TEST(LineRenderer, TheFirstFrameIsItsRowsAsLinesOfText) {
  // Blank rows above the first text are skipped and trailing spaces are cut, but leading spaces
  // and the blank row between two texts stay. Nothing is printed for the empty rows after "last".
  LineRenderer lines;
  EXPECT_EQ(lines.Render(Screen({U"", U"Illegal function call", U"  Hit any key  ", U"", U"last"})),
            "Illegal function call\r\n  Hit any key\r\n\r\nlast\r\n");
}

TEST(LineRenderer, AChangePrintsTheRowsAgainFromTheFirstChangedOne) {
  LineRenderer lines;
  lines.Render(Screen({U"title", U"Alias [   ]", U"Name  [   ]"}));
  // The same frame again gives no text, not even a line end.
  EXPECT_EQ(lines.Render(Screen({U"title", U"Alias [   ]", U"Name  [   ]"})), "");
  EXPECT_EQ(lines.Render(Screen({U"title", U"Alias [Z  ]", U"Name  [   ]"})),
            "Alias [Z  ]\r\nName  [   ]\r\n");
  // A new row below what was printed: only that row.
  EXPECT_EQ(lines.Render(Screen({U"title", U"Alias [Z  ]", U"Name  [   ]", U"", U"Aborted."})),
            "Aborted.\r\n");
}

TEST(LineRenderer, CharactersOfTheCodePageAsUtf8AndNoEscapeAtAll) {
  LineRenderer lines;
  std::string out = lines.Render(Screen({U"\u2554\u2550\u2557 Z\u00e9d \u263a"}));
  EXPECT_EQ(out, "\u2554\u2550\u2557 Z\u00e9d \u263a\r\n");
  EXPECT_EQ(out.find('\x1b'), std::string::npos);
}

}  // namespace
