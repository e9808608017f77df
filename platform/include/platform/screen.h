#pragma once
// The screen model: what the display of the emulated PC holds, cell by cell.
// Every write of the programs lands here; the back ends only show it.

#include <cstdint>
#include <functional>
#include <string_view>
#include <vector>

namespace platform {

struct Cell {
  std::uint8_t ch = ' ';  // code page 437
  std::uint8_t fg = 7;    // 0-15, 16 added for blinking
  std::uint8_t bg = 0;    // 0-7
  bool operator==(const Cell&) const = default;
};

class Screen {
 public:
  static constexpr int kCols = 80;

  // rows: 25 in text mode, 30 in the graphics mode. window_last_row: the last
  // row that a clear fills and display output scrolls at (24 in text mode).
  explicit Screen(int rows = 25, int window_last_row = 24);

  // Resets to a mode of that many rows: blank cells in colour 7 on 0, cursor
  // at the top left.
  void SetMode(int rows, int window_last_row);

  int rows() const { return rows_; }
  int window_last_row() const { return window_last_; }
  const Cell& At(int row, int col) const;  // 1-based

  int cursor_row() const { return row_; }
  // The column the next character goes to; after a character in column 80 of
  // display output it stays at 80 until the wrap happens.
  int cursor_col() const { return col_ > kCols ? kCols : col_; }
  // A character went to column 80 and the cursor waits there to wrap.
  bool wrap_pending() const { return col_ > kCols; }
  bool cursor_visible() const { return cursor_visible_; }
  void SetCursorVisible(bool visible);

  int foreground() const { return fg_; }
  int background() const { return bg_; }
  // Foreground 0-31 and, where given, background 0-7; out-of-range values are
  // taken modulo the range, as the hardware keeps only those bits.
  void SetColour(int fg);
  void SetColour(int fg, int bg);

  void Locate(int row, int col);

  // Display text output. A text longer than the rest of the row starts on the
  // next row unless the cursor is in column 1; text past column 80 goes on in
  // column 1 of the next row; the window scrolls below its last row.
  void Print(std::string_view text);
  void PrintLine(std::string_view text) {
    Print(text);
    NewLine();
  }
  void NewLine();
  // Fills the text window with spaces in the current colour; cursor to 1,1.
  void Clear();

  // The console device: one character at the cursor, keeping the cell's
  // colour. BS, CR, LF and BEL act; 255 is skipped; nothing else is added.
  void ConsoleWrite(std::uint8_t ch);
  void SetBellHandler(std::function<void()> bell) { bell_ = std::move(bell); }
  // Called by every Clear, for what shares the screen with the cells (pixels).
  void SetClearHandler(std::function<void()> on_clear) { on_clear_ = std::move(on_clear); }

  // Changes with every visible change, so a back end knows when to redraw.
  std::uint64_t generation() const { return generation_; }

 private:
  Cell& CellAt(int row, int col);
  void LineFeed(int last_row);
  void ScrollUp(int last_row);
  void Touch() { ++generation_; }

  int rows_ = 25;
  int window_last_ = 24;
  std::vector<Cell> cells_;
  int row_ = 1;
  int col_ = 1;  // kCols + 1 while a wrap is pending
  bool cursor_visible_ = true;
  int fg_ = 7;
  int bg_ = 0;
  std::function<void()> bell_;
  std::function<void()> on_clear_;
  std::uint64_t generation_ = 0;
};

}  // namespace platform
