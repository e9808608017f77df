#pragma once
// Runs a real binary on a pseudo-terminal and keeps a small terminal emulator
// of what it drew, so end-to-end tests read the screen as a person sees it.

#include <sys/types.h>
#include <termios.h>

#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/colour.h"

namespace pty {

struct Options {
  std::vector<std::string> argv;  // argv[0] is the path of the binary
  std::string cwd;                // empty: the current folder
  int rows = 25;
  int cols = 80;
  // Extra NAME=VALUE settings, e.g. COLORTERM=truecolor, TERM=xterm-256color.
  // TERM defaults to xterm-256color and COLORTERM is unset unless given here,
  // so that a test sees the same colour depth wherever it runs.
  std::vector<std::string> env;
  // Signals the child starts with ignored, as some launchers leave them.
  std::vector<int> ignored_signals = {};
  // The child's limit on the size of a file it writes (ulimit -f); 0: none.
  std::uint64_t file_size_limit_bytes = 0;
};

// A small terminal emulator: cursor moves, erasing, SGR colours (16, 256,
// truecolor), UTF-8 text, autowrap, scrolling, the alternate screen and the
// cursor's visibility. Default colours are light grey on black.
class VtScreen {
 public:
  VtScreen(int rows, int cols);

  // Interprets bytes written to the terminal; a sequence may be split across
  // calls.
  void Feed(std::string_view bytes);
  // A new size, as a resize of the window: cells kept where they fit.
  void Resize(int rows, int cols);

  int rows() const { return rows_; }
  int cols() const { return cols_; }

  // Rows and columns are 1-based. A whole row, trailing spaces kept.
  std::string RowUtf8(int row) const;
  char32_t Char(int row, int col) const;
  platform::Rgb Fg(int row, int col) const;
  platform::Rgb Bg(int row, int col) const;
  bool Blink(int row, int col) const;
  bool Bold(int row, int col) const;

  int cursor_row() const { return cur_row_ + 1; }
  int cursor_col() const { return (cur_col_ >= cols_ ? cols_ - 1 : cur_col_) + 1; }
  bool cursor_visible() const { return cursor_visible_; }
  bool alternate() const { return alternate_; }
  int bells() const { return bells_; }

  // Whether the text appears in any one row.
  bool Contains(std::string_view utf8) const;
  // What the terminal answers to requests it was sent (a status report, the
  // cursor's position), taken once, to be written back to the program.
  std::string TakeAnswers();

 private:
  struct Attr {
    platform::Rgb fg{170, 170, 170};
    platform::Rgb bg{0, 0, 0};
    bool bold = false;
    bool blink = false;
    bool reverse = false;
  };
  struct Cell {
    char32_t ch = U' ';
    Attr attr;
  };
  enum class State { kGround, kEscape, kCsi, kOsc, kOscEscape, kCharset };

  const Cell& At(int row, int col) const;
  Cell& Mut(int row0, int col0) { return (*cells_)[static_cast<std::size_t>(row0 * cols_ + col0)]; }
  void Put(char32_t ch);
  void Control(unsigned char byte);
  void Escape(unsigned char byte);
  void Csi(char final_byte);
  void Sgr();
  void SetMode(bool on);
  void LineFeed();
  void ReverseIndex();
  void ScrollUp(int top0, int bottom0, int n);
  void ScrollDown(int top0, int bottom0, int n);
  void EraseCells(int row0, int from0, int to0);
  int Param(std::size_t i, int fallback) const;
  void ClampCursor();
  Cell Blank() const;

  int rows_;
  int cols_;
  std::vector<Cell> main_;
  std::vector<Cell> alt_;
  std::vector<Cell>* cells_;
  int cur_row_ = 0;
  int cur_col_ = 0;  // cols_ while a wrap is pending
  int top_ = 0;
  int bottom_;
  bool autowrap_ = true;
  bool cursor_visible_ = true;
  bool alternate_ = false;
  Attr attr_;
  int saved_row_ = 0, saved_col_ = 0;
  Attr saved_attr_;
  int bells_ = 0;
  std::string answers_;

  State state_ = State::kGround;
  std::string params_;
  char32_t utf8_cp_ = 0;
  int utf8_left_ = 0;
  std::vector<int> args_;
  bool private_ = false;
};

// A child process on a pseudo-terminal. Output of the child is read only
// inside the Wait calls, so tests decide when the screen moves on.
class PtyProcess {
 public:
  explicit PtyProcess(const Options& options);
  ~PtyProcess();
  PtyProcess(const PtyProcess&) = delete;
  PtyProcess& operator=(const PtyProcess&) = delete;

  void Send(std::string_view bytes);
  // Reads the child's output until pred holds of the screen or the time is up.
  bool WaitFor(const std::function<bool(const VtScreen&)>& pred, std::chrono::milliseconds timeout);
  bool WaitForText(std::string_view utf8, std::chrono::milliseconds timeout);
  // Reads output until at least `count` bytes more than now have come (or the
  // time is up); the count of new bytes.
  std::size_t WaitForBytes(std::size_t count, std::chrono::milliseconds timeout);
  // Reads whatever output comes within the time.
  void Drain(std::chrono::milliseconds timeout);
  // The exit code, or 128 + the signal that ended it; nothing if still running.
  std::optional<int> WaitExit(std::chrono::milliseconds timeout);
  // Closes the master side: the terminal goes away under the child.
  void HangUp();
  void Kill(int signo);
  // A new window size, with SIGWINCH to the child.
  void Resize(int rows, int cols);

  // A link that nobody reads: from now on the Wait calls leave the child's
  // output unread (they only wait), until ResumeReading.
  void PauseReading() { paused_ = true; }
  void ResumeReading() { paused_ = false; }
  // Fills the terminal's output queue with NUL bytes, which a terminal
  // ignores, so that the child's next write finds no room.
  void FillOutputQueue();
  // A slow link: from now on at most this many bytes a second are read
  // (115200 bit/s is 11520); 0 takes the limit away.
  void LimitReadRate(std::size_t bytes_per_s);

  // The settings of the terminal as the child's side has them.
  std::optional<termios> SlaveSettings() const;

  const VtScreen& screen() const { return screen_; }
  const std::string& raw_output() const { return raw_; }
  void ClearRawOutput() { raw_.clear(); }
  int master_fd() const { return master_; }
  pid_t pid() const { return pid_; }
  bool running() const { return !status_.has_value(); }

 private:
  // Reads what is there, waiting up to wait_ms for the first byte; false
  // when the master side has nothing more to give.
  bool ReadOnce(int wait_ms);
  // Writes back what the terminal emulator answers, as a terminal does.
  void AnswerTerminalRequests();
  // How many bytes the rate limit lets through now (the whole buffer when
  // there is none), waiting up to wait_ms for the first; 0 when none yet.
  std::size_t ReadAllowance(int wait_ms, std::size_t buffer_size);
  bool Reap(bool block);

  VtScreen screen_;
  std::string raw_;
  std::string slave_name_;
  int master_ = -1;
  bool master_closed_ = false;  // the child's side is gone (EIO) or we hung up
  pid_t pid_ = -1;
  std::optional<int> status_;
  bool paused_ = false;
  std::size_t rate_bytes_per_s_ = 0;
  double allowance_bytes_ = 0;
  std::chrono::steady_clock::time_point allowance_at_;
};

// Runs a shell command in a session of its own, with no controlling
// terminal (as from a service); its exit code, or 128 + the signal.
int RunWithoutTerminal(const std::string& shell_command);

// Where a built binary is: "app" -> <build>/app/app, "verse3" -> <build>/verse/verse3.
std::string BinaryPath(std::string_view name);

}  // namespace pty
