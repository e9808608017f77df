#pragma once
// Frames turned into the bytes that bring a terminal from what it shows to
// what the frame holds. No I/O: frames in, bytes out.

#include <cstdint>
#include <string>
#include <vector>

#include "platform/frame.h"

namespace platform::term {

enum class ColourDepth { k16, k256, kTrue };

// The depth a terminal says it has: truecolor when COLORTERM is "truecolor"
// or "24bit", else 256 colours when TERM names 256color, else 16. Null
// stands for an unset variable.
ColourDepth DepthFromEnvironment(const char* term, const char* colorterm);

class Renderer {
 public:
  explicit Renderer(ColourDepth depth) : depth_(depth) {}

  // The terminal's size; what does not fit is not drawn. A new size redraws
  // in full.
  void SetTerminalSize(int rows, int cols);
  // What the terminal shows is unknown (a new screen, a resize, a shell that
  // had it meanwhile): the next frame clears it and draws everything, the
  // cursor's visibility too.
  void Invalidate() {
    valid_ = false;
    pen_known_ = false;
    cursor_known_ = false;
    cursor_visibility_known_ = false;
  }

  std::string Render(const Frame& frame);

  // The last row of the shown frame that holds anything a person sees: a
  // character or a background other than black. 0 when nothing shows.
  int LastDrawnRow() const;
  int visible_rows() const;
  int terminal_rows() const { return term_rows_; }

  // The frame last rendered, for a redraw.
  bool has_shown() const { return !shown_.cells.empty(); }
  const Frame& shown() const { return shown_; }

 private:
  using Code = std::uint32_t;  // a colour as this depth writes it
  struct Pen {
    Code fg = 0, bg = 0;
    bool blink = false;
  };

  Code FgCode(Rgb rgb) const;
  Code BgCode(Rgb rgb) const { return FgCode(rgb); }
  bool LooksSame(const CellView& a, const CellView& b) const;
  // Whether writing the cell with the pen as it is shows the cell right.
  bool PenFits(const CellView& cell) const;
  void SetPen(const CellView& cell, std::string& out);
  // margin_col: the column after which the terminal may wait to wrap.
  void WriteCell(const CellView& cell, int row, int col, int margin_col, std::string& out);
  void MoveTo(int row, int col, std::string& out);
  std::string MoveBytes(int row, int col) const;

  ColourDepth depth_;
  int term_rows_ = 0;  // 0: unknown, taken as large enough
  int term_cols_ = 0;
  bool valid_ = false;
  Frame shown_;
  Pen pen_;
  bool pen_known_ = false;
  int cur_row_ = 0, cur_col_ = 0;
  bool cursor_known_ = false;
  bool cursor_visible_ = false;
  bool cursor_visibility_known_ = false;
};

}  // namespace platform::term
