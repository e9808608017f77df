#pragma once
// One picture of the display, as a back end puts it on a terminal: the
// characters already in Unicode and the colours already resolved.

#include <cstdint>
#include <vector>

#include "platform/colour.h"

namespace platform {

struct CellView {
  char32_t glyph = U' ';
  Rgb fg;
  Rgb bg;
  bool blink = false;
  bool operator==(const CellView&) const = default;
};

struct Frame {
  int rows = 0;
  int cols = 0;
  std::vector<CellView> cells;  // row-major
  int cursor_row = 1;           // 1-based
  int cursor_col = 1;
  bool cursor_visible = false;
  bool graphics = false;  // the graphics mode: the terminal's alternate screen

  const CellView& At(int row, int col) const {
    return cells[static_cast<std::size_t>((row - 1) * cols + (col - 1))];
  }
};

}  // namespace platform
