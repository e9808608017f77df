#include "platform/terminal/terminal_backend.h"

#include <errno.h>
#include <poll.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/ioctl.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <string_view>

#include "platform/errors.h"
#include "platform/fd_io.h"
#include "platform/terminal/signals.h"

namespace platform::term {
namespace {

// The exit code of a program whose terminal went away, as after SIGHUP.
constexpr int kHangUpExit = 128 + SIGHUP;
// One read takes at most this much; a flood is taken in turns with the program.
constexpr std::size_t kReadChunk = 4096;
constexpr int kMaxReadsPerPump = 16;
// How long a write waits for room on a descriptor that someone made
// non-blocking before the other side counts as gone.
constexpr int kWriteStallMs = 1000;
// A wait longer than a day is taken in more than one poll, so that its
// timeout in milliseconds fits.
constexpr std::int64_t kLongestPollMs = 24LL * 60 * 60 * 1000;

bool ShowsColours(const char* term) {
  return term != nullptr && *term != '\0' && std::string_view(term) != "dumb";
}

// The local date and time now, to the nanosecond: where the emulated clock
// starts.
DayClock StartDayClock(std::int64_t monotonic_ns) {
  timespec now{};
  ::clock_gettime(CLOCK_REALTIME, &now);
  tm local{};
  ::localtime_r(&now.tv_sec, &local);
  CivilTime t;
  t.year = local.tm_year + 1900;
  t.month = local.tm_mon + 1;
  t.day = local.tm_mday;
  t.hour = local.tm_hour;
  t.minute = local.tm_min;
  t.second = local.tm_sec;  // a leap second is taken as :59
  return DayClock(t, now.tv_nsec, monotonic_ns);
}

bool IsBlankFrame(const Frame& frame) {
  if (frame.cells.empty()) return true;
  const CellView& first = frame.cells.front();
  return std::all_of(frame.cells.begin(), frame.cells.end(), [&](const CellView& cell) {
    return cell.glyph == U' ' && cell.bg == first.bg;
  });
}

}  // namespace

TerminalBackend::TerminalBackend(int in_fd, int out_fd)
    : in_fd_(in_fd),
      out_fd_(out_fd),
      stdin_tty_(::isatty(in_fd) == 1),
      stdout_tty_(::isatty(out_fd) == 1),
      colours_known_(ShowsColours(::getenv("TERM"))),
      decoder_(stdin_tty_),
      renderer_(DepthFromEnvironment(::getenv("TERM"), ::getenv("COLORTERM"))),
      day_clock_(StartDayClock(MonotonicNs())) {
  if (stdin_tty_ && ::tcgetattr(in_fd_, &saved_) == 0) {
    raw_settings_ = saved_;
    ::cfmakeraw(&raw_settings_);
    raw_settings_.c_cc[VMIN] = 1;
    raw_settings_.c_cc[VTIME] = 0;
    raw_ = true;
  }
  // The handlers first, so that no signal finds the terminal changed and
  // nothing ready to change it back.
  signals::Install(in_fd_, raw_ ? &saved_ : nullptr, stdout_tty_ ? out_fd_ : -1);
  if (raw_ && ::tcsetattr(in_fd_, TCSANOW, &raw_settings_) != 0) raw_ = false;
  ApplyTerminalSize();
}

TerminalBackend::~TerminalBackend() { Restore(); }

void TerminalBackend::Restore() {
  if (restored_) return;
  restored_ = true;
  UpdateRestoreBytes();
  signals::RestoreTerminal();
  signals::Uninstall();
  if (!report_.empty()) {
    std::string line = report_ + "\n";
    WriteAll(2, line);
  }
}

std::int64_t TerminalBackend::NowMs() const { return MonotonicNs() / 1'000'000; }

std::int64_t TerminalBackend::MonotonicNs() {
  return std::chrono::duration_cast<std::chrono::nanoseconds>(Clock::now().time_since_epoch()).count();
}

void TerminalBackend::CheckEvents() {
  if (int signo = signals::StopSignal()) throw ProgramEnd{128 + signo};
  if (output_gone_) throw ProgramEnd{kHangUpExit};
  if (signals::TakeContinued()) {
    // A shell that stopped the program put its own settings back.
    if (raw_) ::tcsetattr(in_fd_, TCSANOW, &raw_settings_);
    renderer_.Invalidate();
    Redraw();
  }
  if (signals::TakeResized()) {
    ApplyTerminalSize();
    Redraw();
  }
}

void TerminalBackend::ApplyTerminalSize() {
  // A terminal cuts or moves what it shows when its size changes, also when
  // the size comes back as it was before anyone looked: draw it all anew.
  renderer_.Invalidate();
  winsize size{};
  if (stdout_tty_ && ::ioctl(out_fd_, TIOCGWINSZ, &size) == 0 && size.ws_row > 0 && size.ws_col > 0) {
    renderer_.SetTerminalSize(size.ws_row, size.ws_col);
  }
}

void TerminalBackend::Redraw() {
  if (!wrote_ || !renderer_.has_shown()) return;
  Frame again = renderer_.shown();
  WriteTerminal(renderer_.Render(again));
}

void TerminalBackend::Deliver(KeyQueue& keys) {
  if (decoder_.deadline_ms()) decoder_.Expire(NowMs(), decoded_);
  for (auto& key : decoded_) keys.Push(std::move(key));
  decoded_.clear();
  // The keys that came before the end are still the program's to read.
  if (input_ended_ && keys.empty()) throw ProgramEnd{kHangUpExit};
}

bool TerminalBackend::ReadInput() {
  bool any = false;
  char buffer[kReadChunk];
  for (int reads = 0; reads < kMaxReadsPerPump && !input_ended_; ++reads) {
    pollfd pfd{in_fd_, POLLIN, 0};
    if (::poll(&pfd, 1, 0) <= 0) break;
    if ((pfd.revents & POLLNVAL) != 0) {
      input_ended_ = true;
      break;
    }
    ssize_t got = ::read(in_fd_, buffer, sizeof buffer);
    if (got < 0 && (errno == EINTR || errno == EAGAIN)) break;
    if (got <= 0) {
      // End of input, or EIO from a terminal that hung up.
      input_ended_ = true;
      break;
    }
    decoder_.Feed(std::string_view(buffer, static_cast<std::size_t>(got)), NowMs(), decoded_);
    any = true;
    // A read that did not fill the buffer took all there was.
    if (static_cast<std::size_t>(got) < sizeof buffer) break;
  }
  if (input_ended_) decoder_.Finish(decoded_);
  return any;
}

void TerminalBackend::PumpInput(KeyQueue& keys) {
  CheckEvents();
  ReadInput();
  Deliver(keys);
}

void TerminalBackend::WaitForInput(KeyQueue& keys, std::optional<std::int64_t> max_ms, int wake_fd) {
  std::optional<std::int64_t> deadline_ns;
  if (max_ms) deadline_ns = MonotonicNs() + std::max<std::int64_t>(*max_ms, 0) * 1'000'000;
  // One poll for each thing that can end the wait or needs the program:
  // a byte typed, the caller's line, room for pending display output, a
  // signal (EINTR), and the time a lone Esc or the wait itself is up.
  for (;;) {
    CheckEvents();
    Deliver(keys);
    if (!keys.empty()) return;
    const std::int64_t now_ns = MonotonicNs();
    if (deadline_ns && now_ns >= *deadline_ns) return;
    std::optional<std::int64_t> until_ns = deadline_ns;
    if (auto esc_ms = decoder_.deadline_ms()) {
      const std::int64_t esc_ns = *esc_ms * 1'000'000;
      until_ns = until_ns ? std::min(*until_ns, esc_ns) : esc_ns;
    }
    int timeout_ms = -1;
    if (until_ns) {
      // Rounded up, so that the wait never ends before its time.
      const std::int64_t left_ms = (std::max<std::int64_t>(*until_ns - now_ns, 0) + 999'999) / 1'000'000;
      timeout_ms = static_cast<int>(std::min<std::int64_t>(left_ms, kLongestPollMs));
    }
    pollfd fds[3] = {{in_fd_, POLLIN, 0}, {-1, POLLIN, 0}, {-1, POLLOUT, 0}};
    if (wake_fd >= 0) fds[1].fd = wake_fd;
    if (OutputPending()) fds[2].fd = out_fd_;
    if (::poll(fds, 3, timeout_ms) < 0) {
      if (errno == EINTR) continue;  // a signal: the next CheckEvents tells which
      return;  // out of memory for the poll: the caller looks again
    }
    if (fds[2].revents != 0) FlushOutput();
    if (fds[0].revents != 0) ReadInput();
    if (fds[1].revents != 0) {
      Deliver(keys);
      return;
    }
  }
}

void TerminalBackend::Present(const Frame& frame) {
  if (!stdout_tty_ || output_gone_) return;
  if (signals::TakeResized()) ApplyTerminalSize();
  if (!frame.graphics && skip_blank_ && IsBlankFrame(frame)) return;
  if (!frame.graphics) {
    skip_blank_ = false;
    normal_drawn_ = true;
  }
  WriteTerminal(renderer_.Render(frame));
}

void TerminalBackend::WriteTerminal(std::string_view bytes) {
  if (bytes.empty() || output_gone_) return;
  wrote_ = true;
  if (!WriteAll(out_fd_, bytes)) output_gone_ = true;
  UpdateRestoreBytes();
}

bool TerminalBackend::WriteAll(int fd, std::string_view bytes) {
  // EIO, EPIPE, or a descriptor that takes nothing for a second: the other
  // side has gone away.
  return platform::WriteAll(fd, bytes, kWriteStallMs).complete();
}

std::string TerminalBackend::RestoreBytes() const {
  if (!wrote_) return {};
  std::string bytes = "\x1b[0m";
  if (alternate_) {
    bytes += "\x1b[?1049l";
  } else if (normal_drawn_) {
    // The shell goes on below what the program drew, which stays.
    int below = renderer_.LastDrawnRow() + 1;
    int rows = renderer_.terminal_rows() > 0 ? renderer_.terminal_rows() : below;
    bytes += "\x1b[" + std::to_string(std::min(below, rows)) + "H";
    if (below > rows) bytes += "\n";
  }
  bytes += "\x1b[?25h";
  return bytes;
}

void TerminalBackend::UpdateRestoreBytes() { signals::SetRestoreBytes(RestoreBytes()); }

CivilTime TerminalBackend::Now() { return day_clock_.At(MonotonicNs()); }

void TerminalBackend::WriteStdout(std::string_view bytes) {
  if (!output_gone_ && !WriteAll(out_fd_, bytes)) output_gone_ = true;
}

void TerminalBackend::Beep() {
  if (stdout_tty_) WriteTerminal("\a");
}

bool TerminalBackend::EnterGraphicsMode() {
  if (!stdout_tty_ || !colours_known_) return false;
  if (alternate_) return true;
  alternate_ = true;
  renderer_.Invalidate();
  WriteTerminal("\x1b[?1049h");
  return true;
}

void TerminalBackend::LeaveGraphicsMode() {
  if (!alternate_) return;
  alternate_ = false;
  renderer_.Invalidate();
  skip_blank_ = true;
  normal_drawn_ = false;
  WriteTerminal("\x1b[0m\x1b[?1049l");
}

void TerminalBackend::SyncBusTime(std::int64_t bus_ns) {
  const std::int64_t hold_ns = pacer_.HoldNs(bus_ns, MonotonicNs());
  if (hold_ns <= 0) return;
  // A signal cuts the hold short; the input pump that follows the frame's
  // sync sees it.
  timespec pause{static_cast<time_t>(hold_ns / 1'000'000'000), static_cast<long>(hold_ns % 1'000'000'000)};
  ::nanosleep(&pause, nullptr);
}

void TerminalBackend::ReportAfterEnd(std::string_view report) {
  // A report on the normal screen stays there; one on the alternate screen
  // or on a display never shown would be lost.
  if (alternate_ || !normal_drawn_) report_ = report;
}

std::string TerminalBackend::WorkingDirectory() const {
  std::error_code error;
  auto folder = std::filesystem::current_path(error);
  return error ? std::string(".") : folder.string();
}

}  // namespace platform::term
