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

  // The terminal's size. A frame that has anything a person would see
  // outside it is not cut: a line in the middle names the size it needs.
  // A new size redraws in full.
  void SetTerminalSize(int rows, int cols);
  // What the terminal shows is unknown (a new screen, a resize, a shell that
  // had it meanwhile): the next frame clears it and draws everything, the
  // cursor's visibility too.
  void Invalidate() {
    valid_ = false;
    notice_.clear();
    wire_ = Wire{};
    cursor_visibility_known_ = false;
  }

  std::string Render(const Frame& frame);

  // The last row of the terminal that holds anything a person sees: a
  // character or a background other than black. 0 when nothing shows.
  int LastDrawnRow() const;
  int visible_rows() const;
  int terminal_rows() const { return term_rows_; }

  // The frame last rendered, for a redraw.
  bool has_shown() const { return !shown_.cells.empty(); }
  const Frame& shown() const { return shown_; }

 private:
  using Code = std::uint32_t;  // a colour as this depth writes it
  // A cell as a person sees it. Every blank is a space with no foreground:
  // a glyph in the colour of its background is one too.
  struct Look {
    char32_t glyph = U' ';
    Code fg = 0;
    Code bg = 0;
    bool blink = false;
    bool blank() const { return glyph == U' '; }
    bool operator==(const Look&) const = default;
  };
  struct Pen {
    Code fg = 0, bg = 0;
    bool blink = false;
  };
  // What the renderer knows of the terminal's pen and cursor.
  struct Wire {
    Pen pen;
    bool pen_known = false;
    int row = 0, col = 0;
    bool cursor_known = false;
  };
  class Painter;

  Code FgCode(Rgb rgb) const;
  Code BgCode(Rgb rgb) const { return FgCode(rgb); }
  Look LookOf(const CellView& cell) const;
  // Whether the frame has anything to see where the terminal ends.
  bool Overflows(const Frame& frame) const;
  std::string RenderNotice(const Frame& frame);
  // The bytes that show or hide the cursor where the frame wants it.
  void PlaceCursor(const Frame& frame, int rows, int cols, Painter& painter) const;

  ColourDepth depth_;
  int term_rows_ = 0;  // 0: unknown, taken as large enough
  int term_cols_ = 0;
  bool valid_ = false;
  Frame shown_;
  // What the terminal shows of the frame, row-major, model_cols_ wide.
  std::vector<Look> model_;
  int model_rows_ = 0, model_cols_ = 0;
  Wire wire_;
  bool cursor_visible_ = false;
  bool cursor_visibility_known_ = false;
  // The line shown in place of a frame too large for the terminal.
  std::string notice_;
  int notice_row_ = 0;
};

}  // namespace platform::term
