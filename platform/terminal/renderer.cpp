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

// Writes the bytes of one frame and keeps track of what they do to the pen
// and the cursor; a copy tries another way to the same screen.
class Renderer::Painter {
 public:
  struct Geometry {
    int margin_col;     // the column after which the terminal may wait to wrap
    int last_row;       // the terminal's last row, which a line feed would scroll; 0: unknown
    bool erase_to_end;  // the rows of the frame end where the terminal's do
  };

  Painter(const Wire& wire, const Geometry& geometry) : wire_(wire), geo_(geometry) {}

  std::string& out() { return out_; }
  const Wire& wire() const { return wire_; }
  void set_wire(const Wire& wire) { wire_ = wire; }

  static Look BlankOf(Code bg) { return Look{U' ', 0, bg, false}; }

  // The background most of the blanks in looks have; fallback when none is
  // blank.
  static Code MostCommonBlankBg(const Look* looks, int count, Code fallback) {
    std::vector<Code> codes;
    for (int i = 0; i < count; ++i) {
      if (looks[i].blank()) codes.push_back(looks[i].bg);
    }
    if (codes.empty()) return fallback;
    std::sort(codes.begin(), codes.end());
    Code best = codes.front();
    std::size_t best_run = 0;
    for (std::size_t i = 0; i < codes.size();) {
      std::size_t j = i;
      while (j < codes.size() && codes[j] == codes[i]) ++j;
      if (j - i > best_run) {
        best_run = j - i;
        best = codes[i];
      }
      i = j;
    }
    return best;
  }

  void MoveTo(int row, int col) {
    if (wire_.cursor_known && row == wire_.row && col == wire_.col) return;
    out_ += MoveBytes(wire_, row, col);
    wire_.row = row;
    wire_.col = col;
    wire_.cursor_known = true;
  }

  void SetPen(const Look& look) {
    std::string params;
    if (!wire_.pen_known) {
      params = "0";
      wire_.pen = Pen{kTerminalDefault, kTerminalDefault, false};
      wire_.pen_known = true;
    }
    auto add = [&params](auto&& append) {
      if (!params.empty()) params.push_back(';');
      append();
    };
    Pen& pen = wire_.pen;
    if (!look.blank() && look.fg != pen.fg) {
      add([&] { AppendColour(params, look.fg, false); });
      pen.fg = look.fg;
    }
    if (look.bg != pen.bg) {
      add([&] { AppendColour(params, look.bg, true); });
      pen.bg = look.bg;
    }
    if (!look.blank() && look.blink != pen.blink) {
      add([&] { params += look.blink ? "5" : "25"; });
      pen.blink = look.blink;
    }
    if (params.empty()) return;
    out_ += "\x1b[";
    out_ += params;
    out_.push_back('m');
  }

  void Write(const Look& look, int row, int col) {
    MoveTo(row, col);
    SetPen(look);
    AppendUtf8(out_, look.glyph);
    wire_.col = col + 1;
    // At the last column the terminal waits to wrap; only a move is sure then.
    if (col >= geo_.margin_col || WidthUncertain(look.glyph)) wire_.cursor_known = false;
  }

  // Brings the row from model to target, trying whether an erase of the row
  // from its first change on in its most common background is shorter.
  void PaintRow(int row, const Look* target, Look* model, int cols) {
    int first = 1;
    while (first <= cols && target[first - 1] == model[first - 1]) ++first;
    if (first > cols) return;

    std::vector<Look> plain_model(model, model + cols);
    Painter plain(wire_, geo_);
    plain.PaintChanges(row, target, plain_model.data(), cols);

    const Look* tail = target + (first - 1);
    if (std::any_of(tail, target + cols, [](const Look& l) { return l.blank(); })) {
      Code sweep_bg = MostCommonBlankBg(tail, cols - first + 1, 0);
      std::vector<Look> swept_model(model, model + cols);
      Painter swept(wire_, geo_);
      swept.MoveTo(row, first);
      swept.SetPen(BlankOf(sweep_bg));
      swept.out_ += geo_.erase_to_end ? std::string("\x1b[K") : EraseCharsBytes(cols - first + 1);
      std::fill(swept_model.begin() + (first - 1), swept_model.end(), BlankOf(sweep_bg));
      swept.PaintChanges(row, target, swept_model.data(), cols);
      if (swept.out_.size() < plain.out_.size()) {
        Take(swept, swept_model, model);
        return;
      }
    }
    Take(plain, plain_model, model);
  }

 private:
  // An unchanged cell between two changed ones is written again when that
  // is shorter than a move over it.
  static constexpr int kMaxGap = 8;

  static std::string MoveBytes(const Wire& from, int row, int col, int last_row) {
    std::string absolute = "\x1b[";
    if (row != 1 || col != 1) AppendNumber(absolute, row);
    if (col != 1) {
      absolute.push_back(';');
      AppendNumber(absolute, col);
    }
    absolute.push_back('H');
    if (!from.cursor_known) return absolute;

    std::string relative;
    int dr = row - from.row;
    if (dr > 0 && dr <= 2 && col == 1 && row <= last_row) {
      // Line feeds, which scroll only from the terminal's last row, and it is
      // not among the rows they leave.
      relative = "\r" + std::string(static_cast<std::size_t>(dr), '\n');
      return relative.size() < absolute.size() ? relative : absolute;
    }
    if (dr != 0) {
      relative += "\x1b[";
      if (std::abs(dr) != 1) AppendNumber(relative, std::abs(dr));
      relative.push_back(dr > 0 ? 'B' : 'A');
    }
    int dc = col - from.col;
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

  std::string MoveBytes(const Wire& from, int row, int col) const {
    return MoveBytes(from, row, col, geo_.last_row);
  }

  static std::string EraseCharsBytes(int n) {
    std::string bytes = "\x1b[";
    if (n != 1) AppendNumber(bytes, n);
    bytes.push_back('X');
    return bytes;
  }

  void Take(Painter& other, const std::vector<Look>& other_model, Look* model) {
    out_ += other.out_;
    wire_ = other.wire_;
    std::copy(other_model.begin(), other_model.end(), model);
  }

  // Whether writing the look with the pen as it is shows it right.
  bool PenFits(const Look& look) const {
    if (!wire_.pen_known || look.bg != wire_.pen.bg) return false;
    return look.blank() || (look.fg == wire_.pen.fg && look.blink == wire_.pen.blink);
  }

  // Puts the cursor at the cell, over the cells before it in the row when
  // writing them again is shorter than a move; those are as shown.
  void Reach(int row, int col, const Look* target) {
    if (wire_.cursor_known && wire_.row == row && wire_.col < col && col - wire_.col <= kMaxGap) {
      std::string gap;
      bool fits = true;
      for (int c = wire_.col; c < col && fits; ++c) {
        const Look& between = target[c - 1];
        fits = PenFits(between) && between.glyph < 0x80;
        if (fits) AppendUtf8(gap, between.glyph);
      }
      if (fits && gap.size() <= MoveBytes(wire_, row, col).size()) {
        out_ += gap;
        wire_.col = col;
      }
    }
    MoveTo(row, col);
  }

  // Every changed cell of the row, from left to right.
  void PaintChanges(int row, const Look* target, Look* model, int cols) {
    for (int col = 1; col <= cols; ++col) {
      const Look& want = target[col - 1];
      if (want == model[col - 1]) continue;
      if (want.blank()) {
        col = PaintBlanks(row, col, target, model, cols);
        continue;
      }
      Reach(row, col, target);
      Write(want, row, col);
      model[col - 1] = want;
    }
  }

  // The run of blanks that begins with a changed blank at col: written as
  // spaces, erased in place, or erased to the end of the row, whichever is
  // shortest with the move to the next change. The last column it covers.
  int PaintBlanks(int row, int col, const Look* target, Look* model, int cols) {
    const Code bg = target[col - 1].bg;
    auto same_blank = [&](int c) { return target[c - 1].blank() && target[c - 1].bg == bg; };
    int end = col;
    while (end < cols && same_blank(end + 1)) ++end;
    int last = end;
    while (target[last - 1] == model[last - 1]) --last;
    int n = last - col + 1;
    int next = 0;
    for (int c = last + 1; c <= cols && next == 0; ++c) {
      if (!(target[c - 1] == model[c - 1])) next = c;
    }

    Reach(row, col, target);
    SetPen(BlankOf(bg));
    Wire after_spaces = wire_;
    after_spaces.col = last + 1;
    if (last >= geo_.margin_col) after_spaces.cursor_known = false;
    std::size_t spaces = static_cast<std::size_t>(n) + (next ? MoveBytes(after_spaces, row, next).size() : 0);
    std::string erase = EraseCharsBytes(n);
    std::size_t erase_cost = erase.size() + (next ? MoveBytes(wire_, row, next).size() : 0);
    const std::string kEraseToEnd = "\x1b[K";
    if (end == cols && geo_.erase_to_end && kEraseToEnd.size() < spaces && kEraseToEnd.size() <= erase_cost) {
      out_ += kEraseToEnd;
      std::copy(target + (col - 1), target + cols, model + (col - 1));
      return cols;
    }
    if (erase_cost < spaces) {
      out_ += erase;
    } else {
      out_.append(static_cast<std::size_t>(n), ' ');
      wire_ = after_spaces;
    }
    std::copy(target + (col - 1), target + last, model + (col - 1));
    return last;
  }

  Wire wire_;
  Geometry geo_;
  std::string out_;
};

void Renderer::SetTerminalSize(int rows, int cols) {
  if (rows == term_rows_ && cols == term_cols_) return;
  term_rows_ = rows;
  term_cols_ = cols;
  valid_ = false;
  notice_.clear();
}

int Renderer::visible_rows() const {
  return term_rows_ > 0 ? std::min(shown_.rows, term_rows_) : shown_.rows;
}

Renderer::Code Renderer::FgCode(Rgb rgb) const {
  switch (depth_) {
    case ColourDepth::k16: return kAnsi | static_cast<Code>(NearestStandard(rgb));
    case ColourDepth::k256: {
      // The PC's own colours as the terminal's 16, which a PC-minded
      // terminal shows as they were; any other colour from the fixed cube.
      auto exact = std::find(kStandardColours.begin(), kStandardColours.end(), rgb);
      if (exact != kStandardColours.end()) {
        return kAnsi |
               static_cast<Code>(AnsiOfPc(static_cast<std::size_t>(exact - kStandardColours.begin())));
      }
      return kIndexed | static_cast<Code>(NearestIndexed(rgb));
    }
    case ColourDepth::kTrue: break;
  }
  return kDirect | (Code{rgb.r} << 16) | (Code{rgb.g} << 8) | rgb.b;
}

Renderer::Look Renderer::LookOf(const CellView& cell) const {
  Code bg = BgCode(cell.bg);
  Code fg = FgCode(cell.fg);
  // A glyph in the colour of its background shows nothing: a palette faded
  // to black is a blank screen.
  if (IsBlank(cell.glyph) || fg == bg) return Painter::BlankOf(bg);
  return Look{cell.glyph, fg, bg, cell.blink};
}

bool Renderer::Overflows(const Frame& frame) const {
  if (term_rows_ <= 0 || term_cols_ <= 0) return false;
  if (frame.rows <= term_rows_ && frame.cols <= term_cols_) return false;
  const Code black = BgCode(Rgb{});
  for (int row = 1; row <= frame.rows; ++row) {
    for (int col = row <= term_rows_ ? term_cols_ + 1 : 1; col <= frame.cols; ++col) {
      Look look = LookOf(frame.At(row, col));
      if (!look.blank() || look.bg != black) return true;
    }
  }
  return false;
}

std::string Renderer::RenderNotice(const Frame& frame) {
  shown_ = frame;
  auto size = [](int cols, int rows) { return std::to_string(cols) + "x" + std::to_string(rows); };
  std::string needed = size(frame.cols, frame.rows);
  const std::string forms[] = {needed + " needed, " + size(term_cols_, term_rows_) + " here",
                               needed + " needed", needed};
  std::string text = forms[2].substr(0, static_cast<std::size_t>(term_cols_));
  for (const std::string& form : forms) {
    if (form.size() <= static_cast<std::size_t>(term_cols_)) {
      text = form;
      break;
    }
  }
  if (text == notice_) return {};

  Painter painter(Wire{}, Painter::Geometry{term_cols_, term_rows_, true});
  painter.out() = "\x1b[0m\x1b[H\x1b[2J";
  painter.set_wire(Wire{Pen{kTerminalDefault, kTerminalDefault, false}, true, 1, 1, true});
  int len = static_cast<int>(text.size());
  int row = (term_rows_ + 1) / 2;
  int col = (term_cols_ - len) / 2 + 1;
  painter.MoveTo(row, col);
  painter.out() += text;
  Wire wire = painter.wire();
  wire.col = col + len;
  if (col + len - 1 >= term_cols_) wire.cursor_known = false;
  std::string out = std::move(painter.out());
  if (!cursor_visibility_known_ || cursor_visible_) out += "\x1b[?25l";
  cursor_visible_ = false;
  cursor_visibility_known_ = true;

  wire_ = wire;
  notice_ = text;
  notice_row_ = row;
  valid_ = false;
  model_.clear();
  model_rows_ = model_cols_ = 0;
  return out;
}

void Renderer::PlaceCursor(const Frame& frame, int rows, int cols, Painter& painter) const {
  if (frame.cursor_visible && frame.cursor_row >= 1 && frame.cursor_row <= rows && frame.cursor_col >= 1 &&
      frame.cursor_col <= cols) {
    painter.MoveTo(frame.cursor_row, frame.cursor_col);
  }
}

std::string Renderer::Render(const Frame& frame) {
  if (Overflows(frame)) return RenderNotice(frame);
  int rows = term_rows_ > 0 ? std::min(frame.rows, term_rows_) : frame.rows;
  int cols = term_cols_ > 0 ? std::min(frame.cols, term_cols_) : frame.cols;
  std::vector<Look> target;
  target.reserve(static_cast<std::size_t>(rows * cols));
  for (int row = 1; row <= rows; ++row) {
    for (int col = 1; col <= cols; ++col) target.push_back(LookOf(frame.At(row, col)));
  }
  Painter::Geometry geometry{
      // A terminal of unknown width may end right after the frame's last column.
      term_cols_ > 0 ? term_cols_ : frame.cols,
      term_rows_,
      term_cols_ <= 0 || term_cols_ <= frame.cols,
  };
  auto paint = [&](Painter& painter, std::vector<Look>& model) {
    for (int row = 1; row <= rows; ++row) {
      std::size_t at = static_cast<std::size_t>((row - 1) * cols);
      painter.PaintRow(row, target.data() + at, model.data() + at, cols);
    }
    PlaceCursor(frame, rows, cols, painter);
  };

  // Drawn anew: a clear in the most common background, which a terminal
  // fills the screen with, and then what differs from it. Where the terminal
  // is larger than the frame the clear keeps the terminal's own colours
  // outside the frame.
  bool covers = geometry.erase_to_end && (term_rows_ <= 0 || term_rows_ <= frame.rows);
  const Code clear =
      covers ? Painter::MostCommonBlankBg(target.data(), rows * cols, BgCode(Rgb{})) : kTerminalDefault;
  Painter full(Wire{Pen{kTerminalDefault, clear, false}, true, 1, 1, true}, geometry);
  if (covers) {
    full.out() = "\x1b[0;";
    AppendColour(full.out(), clear, true);
    full.out() += "m\x1b[H\x1b[2J";
  } else {
    full.out() = "\x1b[0m\x1b[H\x1b[2J";
  }
  std::vector<Look> full_model(target.size(), Painter::BlankOf(clear));
  paint(full, full_model);
  Painter* chosen = &full;
  std::vector<Look>* chosen_model = &full_model;

  // Or only what changed, when that is shorter.
  bool same_shape =
      frame.rows == shown_.rows && frame.cols == shown_.cols && model_rows_ == rows && model_cols_ == cols;
  Painter diff(wire_, geometry);
  std::vector<Look> diff_model;
  if (valid_ && same_shape) {
    diff_model = model_;
    paint(diff, diff_model);
    if (diff.out().size() <= full.out().size()) {
      chosen = &diff;
      chosen_model = &diff_model;
    }
  }

  std::string out = std::move(chosen->out());
  bool cursor_shown = frame.cursor_visible && frame.cursor_row >= 1 && frame.cursor_row <= rows &&
                      frame.cursor_col >= 1 && frame.cursor_col <= cols;
  if (!cursor_visibility_known_ || cursor_shown != cursor_visible_) {
    out += cursor_shown ? "\x1b[?25h" : "\x1b[?25l";
    cursor_visible_ = cursor_shown;
    cursor_visibility_known_ = true;
  }
  wire_ = chosen->wire();
  model_ = std::move(*chosen_model);
  model_rows_ = rows;
  model_cols_ = cols;
  shown_ = frame;
  valid_ = true;
  notice_.clear();
  return out;
}

int Renderer::LastDrawnRow() const {
  if (!notice_.empty()) return notice_row_;
  const Code black = BgCode(Rgb{});
  for (int row = model_rows_; row >= 1; --row) {
    for (int col = 1; col <= model_cols_; ++col) {
      const Look& look = model_[static_cast<std::size_t>((row - 1) * model_cols_ + (col - 1))];
      if (!look.blank() || look.bg != black) return row;
    }
  }
  return 0;
}

}  // namespace platform::term
