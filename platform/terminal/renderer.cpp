#include "platform/terminal/renderer.h"

#include <algorithm>
#include <cstring>
#include <string_view>

#include "platform/cp437.h"
#include "platform/terminal/ansi_colours.h"

namespace platform::term {
namespace {

constexpr std::uint32_t kAnsi = 1u << 24;
constexpr std::uint32_t kIndexed = 2u << 24;
constexpr std::uint32_t kDirect = 3u << 24;
// After a reset the pen holds the terminal's own colours, which match no code.
constexpr std::uint32_t kTerminalDefault = 0;

// How far apart two colours look, roughly.
int Distance(Rgb a, Rgb b) {
  int dr = a.r - b.r, dg = a.g - b.g, db = a.b - b.b;
  return 3 * dr * dr + 4 * dg * dg + 2 * db * db;
}

// The ANSI number of a PC colour.
int AnsiOfPc(std::size_t pc) {
  for (std::size_t a = 0; a < kAnsiToPc.size(); ++a) {
    if (kAnsiToPc[a] == pc) return static_cast<int>(a);
  }
  return 0;
}

int NearestStandard(Rgb rgb) {
  std::size_t best = 0;
  for (std::size_t i = 1; i < kStandardColours.size(); ++i) {
    if (Distance(rgb, kStandardColours[i]) < Distance(rgb, kStandardColours[best])) best = i;
  }
  return AnsiOfPc(best);
}

std::size_t NearestLevel(std::uint8_t v) {
  std::size_t best = 0;
  for (std::size_t i = 1; i < kCubeLevels.size(); ++i) {
    if (std::abs(v - kCubeLevels[i]) < std::abs(v - kCubeLevels[best])) best = i;
  }
  return best;
}

// The nearest of the fixed colours 16-255: the cube and the grey ramp.
int NearestIndexed(Rgb rgb) {
  int cube = 16 + static_cast<int>(36 * NearestLevel(rgb.r) + 6 * NearestLevel(rgb.g) + NearestLevel(rgb.b));
  int average = (rgb.r + rgb.g + rgb.b) / 3;
  int grey = 232 + std::clamp((average - 3) / 10, 0, 23);
  return Distance(rgb, IndexedColour(grey)) < Distance(rgb, IndexedColour(cube)) ? grey : cube;
}

void AppendNumber(std::string& out, int n) {
  char digits[12];
  int len = 0;
  do {
    digits[len++] = static_cast<char>('0' + n % 10);
    n /= 10;
  } while (n > 0);
  while (len > 0) out.push_back(digits[--len]);
}

void AppendColour(std::string& out, std::uint32_t code, bool background) {
  std::uint32_t kind = code & 0xFF000000u;
  std::uint32_t value = code & 0xFFFFFFu;
  if (kind == kAnsi) {
    int base = value < 8 ? (background ? 40 : 30) : (background ? 100 - 8 : 90 - 8);
    AppendNumber(out, base + static_cast<int>(value));
  } else if (kind == kIndexed) {
    out += background ? "48;5;" : "38;5;";
    AppendNumber(out, static_cast<int>(value));
  } else {
    out += background ? "48;2;" : "38;2;";
    AppendNumber(out, static_cast<int>(value >> 16));
    out.push_back(';');
    AppendNumber(out, static_cast<int>((value >> 8) & 0xFF));
    out.push_back(';');
    AppendNumber(out, static_cast<int>(value & 0xFF));
  }
}

bool IsBlank(char32_t glyph) { return glyph == U' ' || glyph == U'\u00A0'; }

// Symbols that some terminals draw two columns wide (those with an emoji
// form: the card suits, the faces, the sex signs, the double arrows); after
// one of them only an absolute move puts the cursor surely.
bool WidthUncertain(char32_t glyph) {
  return (glyph >= 0x2600 && glyph < 0x2700) || glyph == 0x203C || glyph == 0x2194 || glyph == 0x2195;
}

}  // namespace

ColourDepth DepthFromEnvironment(const char* term, const char* colorterm) {
  std::string_view ct = colorterm ? colorterm : "";
  if (ct == "truecolor" || ct == "24bit") return ColourDepth::kTrue;
  std::string_view t = term ? term : "";
  if (t.find("256color") != std::string_view::npos) return ColourDepth::k256;
  return ColourDepth::k16;
}

void Renderer::SetTerminalSize(int rows, int cols) {
  if (rows == term_rows_ && cols == term_cols_) return;
  term_rows_ = rows;
  term_cols_ = cols;
  valid_ = false;
}

int Renderer::visible_rows() const {
  return term_rows_ > 0 ? std::min(shown_.rows, term_rows_) : shown_.rows;
}

Renderer::Code Renderer::FgCode(Rgb rgb) const {
  switch (depth_) {
    case ColourDepth::k16:
      return kAnsi | static_cast<Code>(NearestStandard(rgb));
    case ColourDepth::k256: {
      // The PC's own colours as the terminal's 16, which a PC-minded
      // terminal shows as they were; any other colour from the fixed cube.
      auto exact = std::find(kStandardColours.begin(), kStandardColours.end(), rgb);
      if (exact != kStandardColours.end()) {
        return kAnsi | static_cast<Code>(AnsiOfPc(static_cast<std::size_t>(exact - kStandardColours.begin())));
      }
      return kIndexed | static_cast<Code>(NearestIndexed(rgb));
    }
    case ColourDepth::kTrue:
      break;
  }
  return kDirect | (Code{rgb.r} << 16) | (Code{rgb.g} << 8) | rgb.b;
}

bool Renderer::LooksSame(const CellView& a, const CellView& b) const {
  if (a.glyph != b.glyph || BgCode(a.bg) != BgCode(b.bg)) return false;
  return IsBlank(a.glyph) || (FgCode(a.fg) == FgCode(b.fg) && a.blink == b.blink);
}

bool Renderer::PenFits(const CellView& cell) const {
  if (!pen_known_ || BgCode(cell.bg) != pen_.bg) return false;
  return IsBlank(cell.glyph) || (FgCode(cell.fg) == pen_.fg && cell.blink == pen_.blink);
}

void Renderer::SetPen(const CellView& cell, std::string& out) {
  std::string params;
  if (!pen_known_) {
    params = "0";
    pen_ = Pen{kTerminalDefault, kTerminalDefault, false};
    pen_known_ = true;
  }
  auto add = [&params](auto&& append) {
    if (!params.empty()) params.push_back(';');
    append();
  };
  bool blank = IsBlank(cell.glyph);
  Code fg = FgCode(cell.fg);
  Code bg = BgCode(cell.bg);
  if (!blank && fg != pen_.fg) {
    add([&] { AppendColour(params, fg, false); });
    pen_.fg = fg;
  }
  if (bg != pen_.bg) {
    add([&] { AppendColour(params, bg, true); });
    pen_.bg = bg;
  }
  if (!blank && cell.blink != pen_.blink) {
    add([&] { params += cell.blink ? "5" : "25"; });
    pen_.blink = cell.blink;
  }
  if (params.empty()) return;
  out += "\x1b[";
  out += params;
  out.push_back('m');
}

std::string Renderer::MoveBytes(int row, int col) const {
  std::string absolute = "\x1b[";
  if (row != 1 || col != 1) AppendNumber(absolute, row);
  if (col != 1) {
    absolute.push_back(';');
    AppendNumber(absolute, col);
  }
  absolute.push_back('H');
  if (!cursor_known_) return absolute;

  std::string relative;
  int dr = row - cur_row_;
  if (dr != 0) {
    relative += "\x1b[";
    if (std::abs(dr) != 1) AppendNumber(relative, std::abs(dr));
    relative.push_back(dr > 0 ? 'B' : 'A');
  }
  int dc = col - cur_col_;
  if (dc != 0) {
    std::string horizontal;
    if (col == 1) {
      horizontal = "\r";
    } else if (dc == -1) {
      horizontal = "\b";
    } else {
      horizontal = "\x1b[";
      if (std::abs(dc) != 1) AppendNumber(horizontal, std::abs(dc));
      horizontal.push_back(dc > 0 ? 'C' : 'D');
      std::string column = "\x1b[";
      AppendNumber(column, col);
      column.push_back('G');
      if (column.size() < horizontal.size()) horizontal = column;
    }
    relative += horizontal;
  }
  return relative.size() < absolute.size() ? relative : absolute;
}

void Renderer::MoveTo(int row, int col, std::string& out) {
  if (cursor_known_ && row == cur_row_ && col == cur_col_) return;
  out += MoveBytes(row, col);
  cur_row_ = row;
  cur_col_ = col;
  cursor_known_ = true;
}

void Renderer::WriteCell(const CellView& cell, int row, int col, int margin_col, std::string& out) {
  MoveTo(row, col, out);
  SetPen(cell, out);
  AppendUtf8(out, cell.glyph);
  cur_col_ = col + 1;
  // At the last column the terminal waits to wrap; only a move is sure then.
  if (col >= margin_col || WidthUncertain(cell.glyph)) cursor_known_ = false;
}

std::string Renderer::Render(const Frame& frame) {
  std::string out;
  bool full = !valid_ || frame.rows != shown_.rows || frame.cols != shown_.cols;
  if (full) {
    out += "\x1b[0m\x1b[H\x1b[2J";
    pen_ = Pen{kTerminalDefault, kTerminalDefault, false};
    pen_known_ = true;
    cur_row_ = cur_col_ = 1;
    cursor_known_ = true;
  }
  int rows = term_rows_ > 0 ? std::min(frame.rows, term_rows_) : frame.rows;
  int cols = term_cols_ > 0 ? std::min(frame.cols, term_cols_) : frame.cols;
  // A terminal of unknown width may end right after the frame's last column.
  int margin_col = term_cols_ > 0 ? term_cols_ : frame.cols;
  // An unchanged cell between two changed ones is written again when that
  // is shorter than a move over it.
  constexpr int kMaxGap = 8;
  for (int row = 1; row <= rows; ++row) {
    for (int col = 1; col <= cols; ++col) {
      const CellView& cell = frame.At(row, col);
      if (!full && LooksSame(cell, shown_.At(row, col))) continue;
      if (!full && cursor_known_ && cur_row_ == row && cur_col_ < col && col - cur_col_ <= kMaxGap) {
        std::string gap;
        bool fits = true;
        for (int c = cur_col_; c < col && fits; ++c) {
          const CellView& between = frame.At(row, c);
          fits = PenFits(between) && between.glyph < 0x80;
          if (fits) AppendUtf8(gap, between.glyph);
        }
        if (fits && gap.size() <= MoveBytes(row, col).size()) {
          out += gap;
          cur_col_ = col;
        }
      }
      WriteCell(cell, row, col, margin_col, out);
    }
  }
  bool cursor_shown = frame.cursor_visible && frame.cursor_row >= 1 && frame.cursor_row <= rows &&
                      frame.cursor_col >= 1 && frame.cursor_col <= cols;
  if (cursor_shown) MoveTo(frame.cursor_row, frame.cursor_col, out);
  if (!cursor_visibility_known_ || cursor_shown != cursor_visible_) {
    out += cursor_shown ? "\x1b[?25h" : "\x1b[?25l";
    cursor_visible_ = cursor_shown;
    cursor_visibility_known_ = true;
  }
  shown_ = frame;
  valid_ = true;
  return out;
}

int Renderer::LastDrawnRow() const {
  if (!has_shown()) return 0;
  for (int row = visible_rows(); row >= 1; --row) {
    for (int col = 1; col <= shown_.cols; ++col) {
      const CellView& cell = shown_.At(row, col);
      if (!IsBlank(cell.glyph) || cell.bg != Rgb{}) return row;
    }
  }
  return 0;
}

}  // namespace platform::term
