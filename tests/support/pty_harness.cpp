/*
 * Drives a child program on a pseudo-terminal and interprets its output in an in-memory screen.
 * The constructor forks the child. Bytes then move when ReadOnce runs: it reads the master side,
 * feeds the screen, writes back the answers the screen has queued, and appends to the raw log. The
 * Wait calls, Drain and Send reach the child's output through ReadOnce, so the screen stays still
 * between calls. Feed is a state machine whose unfinished sequences and characters are kept in
 * members, so a read may end anywhere. Once master_closed_ is set, reading and sending stop, while
 * the exit status is still collected separately by Reap.
 */
#include "testsupport/pty_harness.h"

#include <errno.h>
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <stdexcept>
#include <thread>

#include "platform/cp437.h"
#include "platform/terminal/ansi_colours.h"

extern char** environ;

namespace pty {
namespace {

using Clock = std::chrono::steady_clock;

// Rounds down, so less than a millisecond left counts as time up. It is never negative, because
// poll takes a negative timeout as a wait without end.
int RemainingMs(Clock::time_point deadline) {
  auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
  return left < 0 ? 0 : static_cast<int>(left);
}

// Output kept for a test to inspect; a runaway child cannot fill memory.
constexpr std::size_t kRawLimit = 64u << 20;

}  // namespace

// ---------------------------------------------------------------- VtScreen

VtScreen::VtScreen(int rows, int cols)
    : rows_(rows),
      cols_(cols),
      main_(static_cast<std::size_t>(rows * cols)),
      alt_(static_cast<std::size_t>(rows * cols)),
      cells_(&main_),
      bottom_(rows - 1) {}

// Cells keep their row and column, counted from the top left; what falls outside the new size is
// lost and new cells are default blanks. Both buffers are remapped, so leaving the alternate
// screen later finds a main screen of the right size.
void VtScreen::Resize(int rows, int cols) {
  auto remap = [&](const std::vector<Cell>& old) {
    std::vector<Cell> fresh(static_cast<std::size_t>(rows * cols));
    for (int r = 0; r < std::min(rows, rows_); ++r) {
      for (int c = 0; c < std::min(cols, cols_); ++c) {
        // The index changes with the width: going from 80 to 100 columns, the first cell of the
        // second row moves from index 80 to 100. The old rows_ and cols_ are needed here, so they
        // may be updated only after both remaps.
        fresh[static_cast<std::size_t>(r * cols + c)] = old[static_cast<std::size_t>(r * cols_ + c)];
      }
    }
    return fresh;
  };
  main_ = remap(main_);
  alt_ = remap(alt_);
  cells_ = alternate_ ? &alt_ : &main_;
  rows_ = rows;
  cols_ = cols;
  // The old scroll region may not fit the new height, so it goes back to the whole screen.
  top_ = 0;
  bottom_ = rows - 1;
  ClampCursor();
}

// Takes 1-based positions and throws outside the screen, unlike Mut, which is 0-based and
// unchecked. The public cell readers go through here, so a wrong position in a test fails loudly.
const VtScreen::Cell& VtScreen::At(int row, int col) const {
  if (row < 1 || row > rows_ || col < 1 || col > cols_) throw std::out_of_range("cell outside the screen");
  return (*cells_)[static_cast<std::size_t>((row - 1) * cols_ + (col - 1))];
}

std::string VtScreen::RowUtf8(int row) const {
  std::string out;
  for (int col = 1; col <= cols_; ++col) platform::AppendUtf8(out, At(row, col).ch);
  return out;
}

char32_t VtScreen::Char(int row, int col) const { return At(row, col).ch; }
// Reverse video is stored as a flag and the colours are swapped only on reading, here and in Bg.
// The colours set by SGR thus stay as they were when reverse is turned off again.
platform::Rgb VtScreen::Fg(int row, int col) const {
  const Attr& a = At(row, col).attr;
  return a.reverse ? a.bg : a.fg;
}
platform::Rgb VtScreen::Bg(int row, int col) const {
  const Attr& a = At(row, col).attr;
  return a.reverse ? a.fg : a.bg;
}
bool VtScreen::Blink(int row, int col) const { return At(row, col).attr.blink; }
bool VtScreen::Bold(int row, int col) const { return At(row, col).attr.bold; }

// Each row is searched alone, so text that wraps onto the next row is not found.
bool VtScreen::Contains(std::string_view utf8) const {
  for (int row = 1; row <= rows_; ++row) {
    if (RowUtf8(row).find(utf8) != std::string::npos) return true;
  }
  return false;
}

// Only the background is taken from the current attributes; bold, blink, reverse and the
// foreground go back to their defaults.
VtScreen::Cell VtScreen::Blank() const {
  Cell cell;
  cell.attr.bg = attr_.bg;  // erasing fills with the current background
  return cell;
}

void VtScreen::ClampCursor() {
  cur_row_ = std::clamp(cur_row_, 0, rows_ - 1);
  cur_col_ = std::clamp(cur_col_, 0, cols_ - 1);
}

void VtScreen::Feed(std::string_view bytes) {
  for (char c : bytes) {
    auto byte = static_cast<unsigned char>(c);
    switch (state_) {
      case State::kGround:
        // A character is built over several bytes, possibly over several calls. For E2 82 AC, the
        // lead byte gives 2 with two bytes to come, then 0x82, then 0x20AC, which is drawn as one
        // cell.
        if (utf8_left_ > 0) {
          if ((byte & 0xC0) == 0x80) {
            utf8_cp_ = (utf8_cp_ << 6) | (byte & 0x3Fu);
            if (--utf8_left_ == 0) Put(utf8_cp_);
            continue;
          }
          // The character was cut short. A replacement character stands for it, and the byte that
          // broke it is then handled below as a fresh one, so an escape right after a broken
          // character still works.
          utf8_left_ = 0;
          Put(U'\uFFFD');
        }
        if (byte == 0x1B) {
          state_ = State::kEscape;
        } else if (byte < 0x20 || byte == 0x7F) {
          Control(byte);
        } else if (byte < 0x80) {
          Put(byte);
        } else if ((byte & 0xE0) == 0xC0) {
          utf8_cp_ = byte & 0x1Fu;
          utf8_left_ = 1;
        } else if ((byte & 0xF0) == 0xE0) {
          utf8_cp_ = byte & 0x0Fu;
          utf8_left_ = 2;
        } else if ((byte & 0xF8) == 0xF0) {
          utf8_cp_ = byte & 0x07u;
          utf8_left_ = 3;
        } else {
          Put(U'\uFFFD');
        }
        break;
      case State::kEscape:
        if (byte == 0x18 || byte == 0x1A) {
          state_ = State::kGround;  // CAN and SUB cancel a sequence
          break;
        }
        Escape(byte);
        break;
      case State::kCsi:
        if (byte == 0x18 || byte == 0x1A) {
          state_ = State::kGround;
        } else if (byte >= 0x40 && byte <= 0x7E) {
          // The state is reset before the sequence is carried out, so the next byte is read as
          // plain text whatever Csi does, including an early return.
          state_ = State::kGround;
          Csi(static_cast<char>(byte));
        } else if (byte == 0x1B) {
          // An escape inside an unfinished sequence drops it and starts another; Escape clears the
          // old parameters when the next '[' comes.
          state_ = State::kEscape;
        } else if (params_.size() < 64) {
          // Parameter bytes past 64 are dropped, which bounds the memory an endless sequence can
          // take; the final byte still ends it.
          params_.push_back(static_cast<char>(byte));
        }
        break;
      case State::kOsc:
        if (byte == 0x07) state_ = State::kGround;
        if (byte == 0x1B) state_ = State::kOscEscape;
        break;
      // Only a backslash after the escape ends the string; another byte returns to skipping it.
      // The string's content is never kept.
      case State::kOscEscape: state_ = byte == '\\' ? State::kGround : State::kOsc; break;
      case State::kCharset: state_ = State::kGround; break;
    }
  }
}

// Every code point takes one cell. After the last column is written, cur_col_ equals cols_ and the
// wrap waits for the next character, so filling the bottom right cell does not scroll the screen
// by itself.
void VtScreen::Put(char32_t ch) {
  if (cur_col_ >= cols_) {
    if (autowrap_) {
      cur_col_ = 0;
      LineFeed();
    } else {
      // Without autowrap, further characters overwrite the last column.
      cur_col_ = cols_ - 1;
    }
  }
  Cell& cell = Mut(cur_row_, cur_col_);
  cell.ch = ch;
  cell.attr = attr_;
  ++cur_col_;
}

void VtScreen::Control(unsigned char byte) {
  switch (byte) {
    case 0x07: ++bells_; break;
    case 0x08:
      // A pending wrap counts as standing on the last column, so with 80 columns a backspace goes
      // from 80 to 79 and then to 78.
      if (cur_col_ >= cols_) cur_col_ = cols_ - 1;
      if (cur_col_ > 0) --cur_col_;
      break;
    // Tab stops are fixed at every eighth column: from column 3 to 8, from 8 to 16, and no further
    // than the last column.
    case 0x09: cur_col_ = std::min(cols_ - 1, (cur_col_ / 8 + 1) * 8); break;
    case 0x0A:
    case 0x0B:
    case 0x0C: LineFeed(); break;
    case 0x0D: cur_col_ = 0; break;
    default: break;
  }
}

void VtScreen::Escape(unsigned char byte) {
  // Ground is the default outcome; only the bytes that open a longer sequence choose another state
  // below.
  state_ = State::kGround;
  switch (byte) {
    case '[':
      state_ = State::kCsi;
      params_.clear();
      break;
    case ']': state_ = State::kOsc; break;
    case '(':
    case ')':
    case '*':
    case '+': state_ = State::kCharset; break;
    case '7':
      saved_row_ = cur_row_;
      saved_col_ = cur_col_;
      saved_attr_ = attr_;
      break;
    case '8':
      cur_row_ = saved_row_;
      cur_col_ = saved_col_;
      attr_ = saved_attr_;
      ClampCursor();
      break;
    case 'D': LineFeed(); break;
    case 'E':
      cur_col_ = 0;
      LineFeed();
      break;
    case 'M': ReverseIndex(); break;
    case 'c': *this = VtScreen(rows_, cols_); break;
    default: break;
  }
}

// Zero and missing values both give the fallback, as cursor movements need, where 0 means 1.
// Callers for which 0 has its own meaning, such as the erase modes, read args_ directly.
int VtScreen::Param(std::size_t i, int fallback) const {
  if (i >= args_.size() || args_[i] <= 0) return fallback;
  return args_[i];
}

void VtScreen::Csi(char final_byte) {
  private_ =
      !params_.empty() && (params_[0] == '?' || params_[0] == '>' || params_[0] == '<' || params_[0] == '=');
  args_.clear();
  int value = -1;
  bool intermediate = false;
  for (std::size_t i = private_ ? 1 : 0; i < params_.size(); ++i) {
    char c = params_[i];
    if (c >= '0' && c <= '9') {
      // The cap keeps long digit strings from overflowing, here and when the value is later added
      // to a cursor position.
      value = std::min((value < 0 ? 0 : value) * 10 + (c - '0'), 99999);
    } else if (c == ';' || c == ':') {
      // An empty parameter is kept as -1 so that the later ones hold their places: "5;;7" becomes
      // 5, -1, 7.
      args_.push_back(value);
      value = -1;
    } else {
      intermediate = true;
    }
  }
  // The last value has no separator after it and is added here, even when there were no
  // parameters. args_ therefore has at least one entry, which the uses of args_[0] below rely on.
  args_.push_back(value);
  if (intermediate) return;  // sequences with intermediates change nothing shown here

  // A pending wrap is dropped before a sequence acts, so movements and erasing start from a real
  // cell. Colour changes are left out: a change between the last character of a row and the next
  // one must not cancel the wrap.
  if (cur_col_ >= cols_ && final_byte != 'm') cur_col_ = cols_ - 1;
  int n = Param(0, 1);
  switch (final_byte) {
    // The scroll region stops the cursor only when it starts at or below the region's top; from
    // above, it can go up to the first row. The next case mirrors this at the bottom.
    case 'A': cur_row_ = std::max(cur_row_ - n, cur_row_ >= top_ ? top_ : 0); break;
    case 'B':
    case 'e': cur_row_ = std::min(cur_row_ + n, cur_row_ <= bottom_ ? bottom_ : rows_ - 1); break;
    case 'C':
    case 'a': cur_col_ = std::min(cur_col_ + n, cols_ - 1); break;
    case 'D': cur_col_ = std::max(cur_col_ - n, 0); break;
    case 'E':
      cur_col_ = 0;
      cur_row_ = std::min(cur_row_ + n, bottom_);
      break;
    case 'F':
      cur_col_ = 0;
      cur_row_ = std::max(cur_row_ - n, top_);
      break;
    case 'G':
    case '`': cur_col_ = std::min(n, cols_) - 1; break;
    case 'd': cur_row_ = std::min(n, rows_) - 1; break;
    case 'H':
    case 'f':
      // Parameters are 1-based and members 0-based: "5;10" gives row 4 and column 9, and with no
      // parameters the cursor goes to the top left.
      cur_row_ = std::min(Param(0, 1), rows_) - 1;
      cur_col_ = std::min(Param(1, 1), cols_) - 1;
      break;
    case 'J': {
      int mode = args_[0] < 0 ? 0 : args_[0];
      if (mode == 0) {
        EraseCells(cur_row_, cur_col_, cols_ - 1);
        for (int r = cur_row_ + 1; r < rows_; ++r) EraseCells(r, 0, cols_ - 1);
      } else if (mode == 1) {
        for (int r = 0; r < cur_row_; ++r) EraseCells(r, 0, cols_ - 1);
        EraseCells(cur_row_, 0, cur_col_);
      } else if (mode == 2 || mode == 3) {
        for (int r = 0; r < rows_; ++r) EraseCells(r, 0, cols_ - 1);
      }
      break;
    }
    case 'K': {
      int mode = args_[0] < 0 ? 0 : args_[0];
      if (mode == 0) EraseCells(cur_row_, cur_col_, cols_ - 1);
      if (mode == 1) EraseCells(cur_row_, 0, cur_col_);
      if (mode == 2) EraseCells(cur_row_, 0, cols_ - 1);
      break;
    }
    // EraseCells takes an inclusive end, hence the -1: at column 10 with n of 5, columns 10 to 14
    // are erased.
    case 'X': EraseCells(cur_row_, cur_col_, std::min(cur_col_ + n, cols_) - 1); break;
    case 'P': {
      // Works left to right because each cell is filled from one further right that must still
      // hold its old value. The last n cells of the row become blanks.
      for (int c = cur_col_; c < cols_; ++c) {
        Mut(cur_row_, c) = c + n < cols_ ? Mut(cur_row_, c + n) : Blank();
      }
      break;
    }
    case '@': {
      // Works right to left, the opposite of deletion, so that no cell is overwritten before it
      // has been copied. Cells pushed past the last column are lost.
      for (int c = cols_ - 1; c >= cur_col_; --c) {
        Mut(cur_row_, c) = c - n >= cur_col_ ? Mut(cur_row_, c - n) : Blank();
      }
      break;
    }
    case 'L':
      // Inserting a line is a scroll down of the part of the region from the cursor's row on.
      // Outside the region nothing happens.
      if (cur_row_ >= top_ && cur_row_ <= bottom_) ScrollDown(cur_row_, bottom_, n);
      break;
    case 'M':
      if (cur_row_ >= top_ && cur_row_ <= bottom_) ScrollUp(cur_row_, bottom_, n);
      break;
    case 'S': ScrollUp(top_, bottom_, n); break;
    case 'T': ScrollDown(top_, bottom_, n); break;
    case 'r': {
      int top = Param(0, 1) - 1;
      int bottom = std::min(Param(1, rows_), rows_) - 1;
      // A region needs at least two rows; a smaller or reversed one is ignored and the cursor
      // stays put. With no parameters the defaults give the whole screen.
      if (top < bottom) {
        top_ = top;
        bottom_ = bottom;
        cur_row_ = 0;
        cur_col_ = 0;
      }
      break;
    }
    case 'm':
      if (!private_) Sgr();
      break;
    case 'h': SetMode(true); break;
    case 'l': SetMode(false); break;
    case 'n':
      // Status and cursor position requests, answered as a terminal does
      // once it has shown all that came before them.
      if (private_) break;
      if (Param(0, 0) == 5) answers_ += "\x1b[0n";
      if (Param(0, 0) == 6) {
        answers_ += "\x1b[" + std::to_string(cursor_row()) + ";" + std::to_string(cursor_col()) + "R";
      }
      break;
    default: break;
  }
}

// Swapping leaves the queue empty, so each answer is handed out once.
std::string VtScreen::TakeAnswers() {
  std::string answers;
  answers.swap(answers_);
  return answers;
}

void VtScreen::SetMode(bool on) {
  if (!private_) return;
  for (int mode : args_) {
    switch (mode) {
      case 7: autowrap_ = on; break;
      case 25: cursor_visible_ = on; break;
      case 47:
      case 1047:
      case 1049:
        // A repeated request changes nothing. Otherwise a second 1049 would overwrite the saved
        // cursor and wipe what has been drawn on the alternate screen.
        if (on == alternate_) break;
        if (mode == 1049 && on) {
          // These are the same slots that ESC 7 and ESC 8 use, so a save made on the alternate
          // screen replaces the position that leaving it restores.
          saved_row_ = cur_row_;
          saved_col_ = cur_col_;
          saved_attr_ = attr_;
        }
        alternate_ = on;
        cells_ = on ? &alt_ : &main_;
        // Mode 47 shows the alternate screen with its earlier contents; 1047 and 1049 start it
        // empty, in default colours rather than the current background.
        if (on && mode != 47) std::fill(alt_.begin(), alt_.end(), Cell{});
        if (mode == 1049 && !on) {
          cur_row_ = saved_row_;
          cur_col_ = saved_col_;
          attr_ = saved_attr_;
          ClampCursor();
        }
        break;
      default: break;
    }
  }
}

void VtScreen::Sgr() {
  // The colour that starts at args_[i] (after 38 or 48): advances i.
  auto extended = [this](std::size_t& i, platform::Rgb& target) {
    if (i + 1 >= args_.size()) return;
    if (args_[i + 1] == 5 && i + 2 < args_.size()) {
      target = platform::term::IndexedColour(args_[i + 2]);
      // Leaves i on the last argument used, and the loop's own increment then steps past it. For
      // "38;5;208;1", i goes from 0 to 2 and the loop continues with the 1 for bold.
      i += 2;
    } else if (args_[i + 1] == 2 && i + 4 < args_.size()) {
      auto level = [](int v) { return static_cast<std::uint8_t>(std::clamp(v, 0, 255)); };
      target = platform::Rgb{level(args_[i + 2]), level(args_[i + 3]), level(args_[i + 4])};
      i += 4;
    }
  };
  for (std::size_t i = 0; i < args_.size(); ++i) {
    // A missing value means 0, so a bare "ESC [ m" resets all attributes.
    int p = args_[i] < 0 ? 0 : args_[i];
    if (p == 0) {
      attr_ = Attr{};
    } else if (p == 1) {
      // Bold is only recorded; it does not brighten the foreground, so a test can check the two
      // separately.
      attr_.bold = true;
    } else if (p == 5 || p == 6) {
      attr_.blink = true;
    } else if (p == 7) {
      attr_.reverse = true;
    } else if (p == 22) {
      attr_.bold = false;
    } else if (p == 25) {
      attr_.blink = false;
    } else if (p == 27) {
      attr_.reverse = false;
    } else if (p >= 30 && p <= 37) {
      attr_.fg = platform::term::IndexedColour(p - 30);
    } else if (p == 38) {
      extended(i, attr_.fg);
    } else if (p == 39) {
      attr_.fg = Attr{}.fg;
    } else if (p >= 40 && p <= 47) {
      attr_.bg = platform::term::IndexedColour(p - 40);
    } else if (p == 48) {
      extended(i, attr_.bg);
    } else if (p == 49) {
      attr_.bg = Attr{}.bg;
    } else if (p >= 90 && p <= 97) {
      // The bright colours follow the first eight in the palette: 93 gives index 11.
      attr_.fg = platform::term::IndexedColour(p - 90 + 8);
    } else if (p >= 100 && p <= 107) {
      attr_.bg = platform::term::IndexedColour(p - 100 + 8);
    }
  }
}

// Only the region's last row causes a scroll, and rows outside the region stay in place. Below the
// region the cursor moves down until the last row of the screen and then stays.
void VtScreen::LineFeed() {
  if (cur_row_ == bottom_) {
    ScrollUp(top_, bottom_, 1);
  } else if (cur_row_ < rows_ - 1) {
    ++cur_row_;
  }
}

void VtScreen::ReverseIndex() {
  if (cur_row_ == top_) {
    ScrollDown(top_, bottom_, 1);
  } else if (cur_row_ > 0) {
    --cur_row_;
  }
}

void VtScreen::ScrollUp(int top0, int bottom0, int n) {
  // A larger n would only clear the region, so it is cut to the region's height. With rows 0 to 4
  // and n of 2, rows 0 to 2 take rows 2 to 4, and rows 3 and 4 become blank.
  n = std::min(n, bottom0 - top0 + 1);
  for (int r = top0; r <= bottom0; ++r) {
    for (int c = 0; c < cols_; ++c) Mut(r, c) = r + n <= bottom0 ? Mut(r + n, c) : Blank();
  }
}

void VtScreen::ScrollDown(int top0, int bottom0, int n) {
  n = std::min(n, bottom0 - top0 + 1);
  // Goes from the bottom up, since rows are copied in place and each source row lies above its
  // target.
  for (int r = bottom0; r >= top0; --r) {
    for (int c = 0; c < cols_; ++c) Mut(r, c) = r - n >= top0 ? Mut(r - n, c) : Blank();
  }
}

void VtScreen::EraseCells(int row0, int from0, int to0) {
  for (int c = std::max(from0, 0); c <= std::min(to0, cols_ - 1); ++c) Mut(row0, c) = Blank();
}

// -------------------------------------------------------------- PtyProcess

PtyProcess::PtyProcess(const Options& options) : screen_(options.rows, options.cols) {
  if (options.argv.empty()) throw std::invalid_argument("no program to run");

  // Everything the child needs is prepared before the fork, so the child
  // only calls what is safe there.
  std::vector<std::string> env_strings;
  // Inherited settings that the test gives itself are left out, so no name appears twice. TERM and
  // COLORTERM are never inherited.
  auto overridden = [&](std::string_view entry) {
    std::string_view name = entry.substr(0, entry.find('='));
    if (name == "COLORTERM" || name == "TERM") return true;
    return std::any_of(options.env.begin(), options.env.end(), [&](const std::string& e) {
      return std::string_view(e).substr(0, e.find('=')) == name;
    });
  };
  for (char** e = environ; *e != nullptr; ++e) {
    if (!overridden(*e)) env_strings.emplace_back(*e);
  }
  bool has_term = std::any_of(options.env.begin(), options.env.end(),
                              [](const std::string& e) { return e.rfind("TERM=", 0) == 0; });
  if (!has_term) env_strings.emplace_back("TERM=xterm-256color");
  for (const auto& e : options.env) env_strings.push_back(e);
  // The pointers refer into env_strings, so it must be complete before they are taken: adding a
  // string later could move the others and leave the pointers dangling.
  std::vector<char*> envp;
  for (auto& e : env_strings) envp.push_back(e.data());
  envp.push_back(nullptr);
  std::vector<std::string> argv_strings = options.argv;
  std::vector<char*> argv;
  for (auto& a : argv_strings) argv.push_back(a.data());
  argv.push_back(nullptr);

  winsize size{};
  size.ws_row = static_cast<unsigned short>(options.rows);
  size.ws_col = static_cast<unsigned short>(options.cols);
  // The size goes in with the fork, so the child sees the right one from its first query. In the
  // child the terminal becomes standard input, output and error, and the controlling terminal.
  pid_ = ::forkpty(&master_, nullptr, nullptr, &size);
  if (pid_ < 0) throw std::runtime_error("forkpty failed");
  if (pid_ == 0) {
    // A blocked or ignored signal stays so across execve, so whatever the test runner had set is
    // undone here. The signals the test wants ignored come after the defaults, so they win when a
    // signal is in both lists.
    sigset_t none;
    sigemptyset(&none);
    sigprocmask(SIG_SETMASK, &none, nullptr);
    for (int signo : {SIGPIPE, SIGINT, SIGQUIT, SIGTERM, SIGHUP, SIGCHLD}) signal(signo, SIG_DFL);
    for (int signo : options.ignored_signals) signal(signo, SIG_IGN);
    if (options.file_size_limit_bytes > 0) {
      rlimit limit{static_cast<rlim_t>(options.file_size_limit_bytes),
                   static_cast<rlim_t>(options.file_size_limit_bytes)};
      // Exit code 126 marks a failed setup step and 127 a failed execve. _exit skips the exit
      // handlers and buffered output copied from the parent.
      if (setrlimit(RLIMIT_FSIZE, &limit) != 0) _exit(126);
    }
    if (!options.cwd.empty() && chdir(options.cwd.c_str()) != 0) _exit(126);
    // There is no search through PATH, and the folder has already changed, so a relative argv[0]
    // is looked up from options.cwd.
    execve(argv[0], argv.data(), envp.data());
    _exit(127);
  }
  if (const char* name = ::ptsname(master_)) slave_name_ = name;
  // ReadOnce reads until EAGAIN, and Send counts on a full queue returning at once; both would
  // hang on a blocking descriptor.
  fcntl(master_, F_SETFL, fcntl(master_, F_GETFL) | O_NONBLOCK);
  // Programs started later must not inherit the master, or the terminal would stay open after
  // HangUp closes it here.
  fcntl(master_, F_SETFD, FD_CLOEXEC);
}

PtyProcess::~PtyProcess() {
  // The blocking Reap after SIGKILL leaves no zombie behind. Once a status is known the pid may
  // belong to another process, so it is not signalled.
  if (!status_) {
    ::kill(pid_, SIGKILL);
    Reap(true);
  }
  if (master_ >= 0) ::close(master_);
}

void PtyProcess::AnswerTerminalRequests() {
  const std::string answers = screen_.TakeAnswers();
  if (!answers.empty() && !master_closed_) {
    [[maybe_unused]] auto ignored = ::write(master_, answers.data(), answers.size());
  }
}

// True means only that more may come, not that something was read: a timeout, a pause and a spent
// rate allowance all give true.
bool PtyProcess::ReadOnce(int wait_ms) {
  if (master_closed_) return false;
  if (paused_) {
    // Sleeping through the wait keeps the callers' loops from spinning while reading is paused.
    if (wait_ms > 0) std::this_thread::sleep_for(std::chrono::milliseconds(wait_ms));
    return true;
  }
  char buffer[65536];
  std::size_t allowed = ReadAllowance(wait_ms, sizeof buffer);
  if (allowed == 0) return true;
  pollfd pfd{master_, POLLIN, 0};
  int ready = ::poll(&pfd, 1, wait_ms);
  if (ready < 0 && errno == EINTR) return true;
  if (ready <= 0) return true;
  for (;;) {
    ssize_t got = ::read(master_, buffer, allowed);
    if (got > 0) {
      std::string_view bytes(buffer, static_cast<std::size_t>(got));
      screen_.Feed(bytes);
      AnswerTerminalRequests();
      // A chunk that would pass the limit is left out whole, but the screen has already been fed
      // with it.
      if (raw_.size() + bytes.size() <= kRawLimit) raw_.append(bytes);
      // Under a rate limit there is one read per call, so that the allowance is worked out again
      // before the next. Without a limit, the loop takes all there is.
      if (rate_bytes_per_s_ > 0) {
        allowance_bytes_ -= static_cast<double>(got);
        return true;
      }
      continue;
    }
    if (got < 0 && errno == EINTR) continue;
    if (got < 0 && errno == EAGAIN) return true;
    master_closed_ = true;  // EIO: every slave descriptor is closed
    return false;
  }
}

std::size_t PtyProcess::ReadAllowance(int wait_ms, std::size_t buffer_size) {
  if (rate_bytes_per_s_ == 0) return buffer_size;
  const double rate = static_cast<double>(rate_bytes_per_s_);
  // A line has no store to burst from: at most a fiftieth of a second's
  // worth at once, and read in steps of a two-hundredth.
  const double most = std::max(rate / 50, 1.0);
  const double step = std::max(rate / 200, 1.0);
  auto refill = [&] {
    auto now = Clock::now();
    allowance_bytes_ += rate * std::chrono::duration<double>(now - allowance_at_).count();
    allowance_bytes_ = std::min(allowance_bytes_, most);
    allowance_at_ = now;
  };
  refill();
  if (allowance_bytes_ < step) {
    auto until_step = std::chrono::duration<double>((step - allowance_bytes_) / rate);
    auto wait = std::min(std::chrono::duration<double>(std::chrono::milliseconds(wait_ms)), until_step);
    std::this_thread::sleep_for(wait);
    refill();
    if (allowance_bytes_ < step) return 0;
  }
  return std::min(buffer_size, static_cast<std::size_t>(allowance_bytes_));
}

bool PtyProcess::Reap(bool block) {
  // A child can be waited for only once, so the status is kept and later calls answer from it.
  if (status_) return true;
  int status = 0;
  pid_t got;
  do {
    got = ::waitpid(pid_, &status, block ? 0 : WNOHANG);
  } while (got < 0 && errno == EINTR);
  if (got != pid_) return false;
  // Without WUNTRACED, waitpid reports only children that have ended, so one that did not exit was
  // ended by a signal: SIGKILL, 9, gives 137.
  status_ = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  return true;
}

// A write may take only part of the bytes, so the rest is tried again. The five seconds cover the
// whole call but are checked only when there is no room. If the terminal closes meanwhile, the
// call returns with the rest unsent.
void PtyProcess::Send(std::string_view bytes) {
  auto deadline = Clock::now() + std::chrono::seconds(5);
  while (!bytes.empty() && !master_closed_) {
    ssize_t put = ::write(master_, bytes.data(), bytes.size());
    if (put > 0) {
      bytes.remove_prefix(static_cast<std::size_t>(put));
      continue;
    }
    if (put < 0 && errno == EINTR) continue;
    if (put < 0 && errno != EAGAIN) throw std::runtime_error("cannot write to the terminal");
    if (Clock::now() > deadline) throw std::runtime_error("the child reads no input");
    ReadOnce(1);  // the child may be waiting for its own output to be read
  }
}

// The predicate is tried before any reading, so a condition that already holds returns at once. It
// sees the screen only between reads, so a state that was drawn and replaced within one read goes
// unnoticed.
bool PtyProcess::WaitFor(const std::function<bool(const VtScreen&)>& pred,
                         std::chrono::milliseconds timeout) {
  auto deadline = Clock::now() + timeout;
  for (;;) {
    if (pred(screen_)) return true;
    int left = RemainingMs(deadline);
    if (left == 0) {
      // Even a timeout of zero reads once what is already waiting.
      ReadOnce(0);
      return pred(screen_);
    }
    if (!ReadOnce(left)) {
      // Nothing more can come; one last look.
      return pred(screen_);
    }
  }
}

bool PtyProcess::WaitForText(std::string_view utf8, std::chrono::milliseconds timeout) {
  return WaitFor([utf8](const VtScreen& s) { return s.Contains(utf8); }, timeout);
}

std::size_t PtyProcess::WaitForBytes(std::size_t count, std::chrono::milliseconds timeout) {
  std::size_t start = raw_.size();
  auto deadline = Clock::now() + timeout;
  while (raw_.size() - start < count) {
    int left = RemainingMs(deadline);
    if (left == 0 || !ReadOnce(left)) break;
  }
  return raw_.size() - start;
}

void PtyProcess::Drain(std::chrono::milliseconds timeout) {
  auto deadline = Clock::now() + timeout;
  for (int left = RemainingMs(deadline); left > 0; left = RemainingMs(deadline)) {
    if (!ReadOnce(left)) break;
  }
}

// Output is read while waiting, since a child blocked on a full terminal would never get to its
// exit.
std::optional<int> PtyProcess::WaitExit(std::chrono::milliseconds timeout) {
  auto deadline = Clock::now() + timeout;
  for (;;) {
    if (Reap(false)) {
      // The child may have written just before it ended; this brings that last output to the
      // screen.
      ReadOnce(0);
      return status_;
    }
    int left = RemainingMs(deadline);
    if (left == 0) return std::nullopt;
    // Short slices, because the end of the child need not wake the poll, and Reap has to be tried
    // again soon.
    if (!ReadOnce(std::min(left, 5))) {
      // The terminal gives nothing more; wait for the exit in small steps.
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
  }
}

void PtyProcess::HangUp() {
  if (master_ >= 0) ::close(master_);
  // Keeps the destructor from closing the descriptor number a second time, when it may already
  // belong to something else.
  master_ = -1;
  master_closed_ = true;
}

void PtyProcess::Kill(int signo) {
  if (!status_) ::kill(pid_, signo);
}

void PtyProcess::Resize(int rows, int cols) {
  if (master_closed_) return;
  winsize size{};
  size.ws_row = static_cast<unsigned short>(rows);
  size.ws_col = static_cast<unsigned short>(cols);
  ::ioctl(master_, TIOCSWINSZ, &size);  // the kernel sends SIGWINCH itself
  // No output is read between the two steps, so what the child draws in answer to the new size is
  // interpreted at that size.
  screen_.Resize(rows, cols);
}

void PtyProcess::FillOutputQueue() {
  if (slave_name_.empty()) return;
  // O_NONBLOCK makes a full queue show up as EAGAIN instead of blocking the test, and O_NOCTTY
  // keeps the test from taking this terminal as its own.
  int fd = ::open(slave_name_.c_str(), O_WRONLY | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) throw std::runtime_error("cannot open the terminal's other side");
  const char nuls[256] = {};
  auto deadline = Clock::now() + std::chrono::seconds(5);
  for (;;) {
    ssize_t put = ::write(fd, nuls, sizeof nuls);
    if (put > 0) continue;
    if (put < 0 && errno == EINTR) continue;
    // Full: one more look after the line discipline has moved what it holds.
    if (put < 0 && errno == EAGAIN) {
      pollfd pfd{fd, POLLOUT, 0};
      if (::poll(&pfd, 1, 20) > 0 && Clock::now() < deadline) continue;
    }
    break;
  }
  ::close(fd);
}

void PtyProcess::LimitReadRate(std::size_t bytes_per_s) {
  rate_bytes_per_s_ = bytes_per_s;
  // Starts from nothing at this moment, so that time before the limit was set earns no bytes.
  allowance_bytes_ = 0;
  allowance_at_ = Clock::now();
}

std::optional<termios> PtyProcess::SlaveSettings() const {
  if (slave_name_.empty()) return std::nullopt;
  // Terminal settings belong to the device, not to a descriptor, so a fresh opening shows what the
  // child has set. Nothing is returned when it cannot be opened or queried.
  int fd = ::open(slave_name_.c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) return std::nullopt;
  termios settings{};
  int rc = ::tcgetattr(fd, &settings);
  ::close(fd);
  if (rc != 0) return std::nullopt;
  return settings;
}

// setsid works because a freshly forked child never leads a process group. The wait has no
// timeout, so the command must end by itself.
int RunWithoutTerminal(const std::string& shell_command) {
  pid_t pid = ::fork();
  if (pid < 0) throw std::runtime_error("fork failed");
  if (pid == 0) {
    ::setsid();
    ::execl("/bin/sh", "sh", "-c", shell_command.c_str(), static_cast<char*>(nullptr));
    _exit(127);
  }
  int status = 0;
  while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

std::string BinaryPath(std::string_view name) {
  std::string root = QH_BINARY_DIR;
  // rfind with position 0 tests only for a prefix, so every name that starts with "verse" shares
  // one folder; other names have a folder of their own name.
  std::string folder = name.rfind("verse", 0) == 0 ? "verse" : std::string(name);
  return root + "/" + folder + "/" + std::string(name);
}

}  // namespace pty
