/*
 * A grid of character cells with a cursor, colours and a scrolling window, written along two
 * paths. Print uses the current colours and keeps to the window, while ConsoleWrite obeys control
 * codes and scrolls the full screen. Rows and columns count from 1, and col_ may rest at kCols + 1
 * after Print, a wrap that the next write carries out.
 */
#include "platform/screen.h"

#include <algorithm>

namespace platform {

Screen::Screen(int rows, int window_last_row) { SetMode(rows, window_last_row); }

void Screen::SetMode(int rows, int window_last_row) {
  rows_ = rows;
  window_last_ = std::clamp(window_last_row, 1, rows);
  cells_.assign(static_cast<std::size_t>(rows_ * kCols), Cell{});
  row_ = 1;
  col_ = 1;
  fg_ = 7;
  bg_ = 0;
  Touch();
}

const Cell& Screen::At(int row, int col) const {
  return cells_[static_cast<std::size_t>((row - 1) * kCols + (col - 1))];
}

Cell& Screen::CellAt(int row, int col) {
  return cells_[static_cast<std::size_t>((row - 1) * kCols + (col - 1))];
}

void Screen::SetCursorVisible(bool visible) {
  if (cursor_visible_ != visible) Touch();
  cursor_visible_ = visible;
}

// The remainder of a negative number is negative in C++, so 32 is added first: -1 becomes 31, and
// 33 becomes 1.
void Screen::SetColour(int fg) { fg_ = ((fg % 32) + 32) % 32; }

void Screen::SetColour(int fg, int bg) {
  SetColour(fg);
  bg_ = ((bg % 8) + 8) % 8;
}

void Screen::Locate(int row, int col) {
  row_ = std::clamp(row, 1, rows_);
  col_ = std::clamp(col, 1, kCols);
  Touch();
}

void Screen::ScrollUp(int last_row) {
  auto first = cells_.begin();
  auto end = cells_.begin() + last_row * kCols;
  std::move(first + kCols, end, first);
  std::fill(end - kCols, end, Cell{' ', static_cast<std::uint8_t>(fg_), static_cast<std::uint8_t>(bg_)});
  Touch();
}

void Screen::LineFeed(int last_row) {
  if (row_ == last_row) {
    ScrollUp(last_row);
  } else if (row_ < rows_) {
    ++row_;
  }
  Touch();
}

void Screen::NewLine() {
  // Below the window the whole screen scrolls; within it, rows under window_last_ stay put.
  LineFeed(row_ > window_last_ ? rows_ : window_last_);
  col_ = 1;
}

void Screen::Print(std::string_view text) {
  if (text.empty()) return;
  // Text that would cross the right edge starts on a new line; only text longer than a full row is
  // split, in the loop below.
  if (col_ != 1 && col_ + static_cast<int>(text.size()) - 1 > kCols) NewLine();
  for (char c : text) {
    if (col_ > kCols) NewLine();
    CellAt(row_, col_) =
        Cell{static_cast<std::uint8_t>(c), static_cast<std::uint8_t>(fg_), static_cast<std::uint8_t>(bg_)};
    ++col_;
  }
  Touch();
}

void Screen::Clear() {
  // Only rows down to window_last_ are blanked; any below keep their contents.
  std::fill(cells_.begin(), cells_.begin() + window_last_ * kCols,
            Cell{' ', static_cast<std::uint8_t>(fg_), static_cast<std::uint8_t>(bg_)});
  row_ = 1;
  col_ = 1;
  if (on_clear_) on_clear_();
  Touch();
}

void Screen::ConsoleWrite(std::uint8_t ch) {
  if (ch == 255) return;
  // A wrap left pending by display output happens before the console writes.
  if (col_ > kCols) {
    col_ = 1;
    LineFeed(rows_);
  }
  switch (ch) {
    case 7:
      if (bell_) bell_();
      return;
    case 8:
      if (col_ > 1) --col_;
      break;
    case 10: LineFeed(rows_); break;
    case 13: col_ = 1; break;
    default:
      // Only the character changes; the cell keeps the colours it had, unlike in Print.
      CellAt(row_, col_).ch = ch;
      if (++col_ > kCols) {
        col_ = 1;
        LineFeed(rows_);
      }
      break;
  }
  Touch();
}

}  // namespace platform
