#include "platform/terminal/terminal_backend.h"

#include <errno.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <string_view>

#include "platform/errors.h"
#include "platform/fd_io.h"
#include "platform/terminal/signals.h"
#include "platform/terminal/terminfo.h"

namespace platform::term {
namespace {

// The exit code of a program whose terminal went away, as after SIGHUP.
constexpr int kHangUpExit = 128 + SIGHUP;
// One read takes at most this much; a flood is taken in turns with the program.
constexpr std::size_t kReadChunk = 4096;
constexpr int kMaxReadsPerPump = 16;
// How long the end waits for a terminal that takes nothing: for the last
// frame, then (in signals) for the restore bytes, then for the report; a
// second in all. A program asked to stop only finishes the bytes that the
// terminal got a part of.
constexpr int kEndFlushMs = 500;
constexpr int kStopFlushMs = 300;
constexpr int kReportWaitMs = 200;
// How long the end waits for the answer to the last status request.
constexpr int kLateAnswerMs = 100;
// Cancels a sequence that a terminal got only the start of.
constexpr std::string_view kCancelSequence = "\x18";
// How long a write waits for room on a descriptor that someone made
// non-blocking before the other side counts as gone.
constexpr int kWriteStallMs = 1000;
// A wait longer than a day is taken in more than one poll, so that its
// timeout in milliseconds fits.
constexpr std::int64_t kLongestPollMs = 24LL * 60 * 60 * 1000;

constexpr int kDisplayFlags = O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC;

bool IsDumb(const char* term) { return term != nullptr && std::string_view(term) == "dumb"; }

// A terminal named in TERM but with no entry to read is taken to show
// colours, as long as it is not the dumb one.
bool ShowsColours(const char* term) { return term != nullptr && *term != '\0' && !IsDumb(term); }

bool SameDevice(int a, int b) {
  struct stat sa = {};
  struct stat sb = {};
  return ::fstat(a, &sa) == 0 && ::fstat(b, &sb) == 0 && sa.st_rdev == sb.st_rdev;
}

// A descriptor of the terminal that tty_fd is on, opened anew so that being
// non-blocking leaves the shell's own descriptor untouched; -1 when that
// cannot be done.
int OpenAgain(int tty_fd) {
  const char* name = ::ttyname(tty_fd);
  if (name == nullptr) return -1;
  int fd = ::open(name, kDisplayFlags);
  if (fd >= 0 && !SameDevice(fd, tty_fd)) {
    ::close(fd);
    return -1;
  }
  return fd;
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
  return std::all_of(frame.cells.begin(), frame.cells.end(),
                     [&](const CellView& cell) { return cell.glyph == U' ' && cell.bg == first.bg; });
}

}  // namespace

TerminalBackend::TerminalBackend(int in_fd, int out_fd)
    : in_fd_(in_fd),
      out_fd_(out_fd),
      stdin_tty_(::isatty(in_fd) == 1),
      stdout_tty_(::isatty(out_fd) == 1),
      decoder_(stdin_tty_),
      renderer_(DepthFromEnvironment(::getenv("TERM"), ::getenv("COLORTERM"))),
      output_([this](std::string_view bytes) { return WriteSome(bytes); },
              [this](const Frame& frame) { return RenderFrame(frame); },
              [] { return MonotonicNs() / 1'000'000; }),
      day_clock_(StartDayClock(MonotonicNs())) {
  // Standard output sent elsewhere leaves the display to the controlling
  // terminal, as a PC's screen stays when its output goes to a file.
  display_fd_ = stdout_tty_ ? OpenAgain(out_fd_) : ::open("/dev/tty", kDisplayFlags);
  own_display_ = display_fd_ >= 0;
  if (!own_display_ && stdout_tty_) display_fd_ = out_fd_;  // drawn with blocking writes, as it can
  const char* term = ::getenv("TERM");
  if (auto entry =
          FindTerminfo(term != nullptr ? term : "", [](const char* name) { return ::getenv(name); })) {
    colours_known_ = entry->max_colors >= 8;
    plain_ = !entry->cursor_address;
  } else {
    colours_known_ = ShowsColours(term);
    plain_ = IsDumb(term);
  }
  if (stdin_tty_ && ::tcgetattr(in_fd_, &saved_) == 0) {
    raw_settings_ = saved_;
    ::cfmakeraw(&raw_settings_);
    raw_settings_.c_cc[VMIN] = 1;
    raw_settings_.c_cc[VTIME] = 0;
    raw_ = true;
  }
  // The handlers first, so that no signal finds the terminal changed and
  // nothing ready to change it back.
  signals::Install(in_fd_, raw_ ? &saved_ : nullptr, display_fd_);
  if (raw_ && ::tcsetattr(in_fd_, TCSANOW, &raw_settings_) != 0) raw_ = false;
  ApplyTerminalSize();
}

TerminalBackend::~TerminalBackend() {
  Restore();
  if (own_display_) ::close(display_fd_);
}

void TerminalBackend::Restore() {
  if (restored_) return;
  restored_ = true;
  const bool answer_due = output_.awaiting_answer();
  FinishOutput(signals::StopSignal() != 0 ? kStopFlushMs : kEndFlushMs);
  // An answer to a status request that came after the end would be read by
  // the shell as typed: it is taken here, if it comes soon.
  if (answer_due) TakeLateAnswer(kLateAnswerMs);
  UpdateRestoreBytes();
  signals::RestoreTerminal();
  signals::Uninstall();
  if (report_.empty()) return;
  std::string line = report_ + "\n";
  // Standard error on a terminal that nobody reads must not hold the end.
  int fd = ::isatty(2) == 1 ? OpenAgain(2) : -1;
  if (fd < 0) {
    WriteAll(2, line);
    return;
  }
  platform::WriteAll(fd, line, kReportWaitMs);
  ::close(fd);
}

void TerminalBackend::TakeLateAnswer(int wait_ms) {
  if (!stdin_tty_ || input_ended_) return;
  const std::int64_t until_ms = NowMs() + wait_ms;
  const std::uint64_t answers_before = answers_;
  for (std::int64_t left_ms = wait_ms; left_ms > 0; left_ms = until_ms - NowMs()) {
    pollfd pfd{in_fd_, POLLIN, 0};
    if (::poll(&pfd, 1, static_cast<int>(left_ms)) <= 0) return;
    ReadInput();
    if (answers_ != answers_before || input_ended_) return;
  }
}

std::int64_t TerminalBackend::NowMs() const { return MonotonicNs() / 1'000'000; }

std::int64_t TerminalBackend::MonotonicNs() {
  return std::chrono::duration_cast<std::chrono::nanoseconds>(Clock::now().time_since_epoch()).count();
}

void TerminalBackend::CheckEvents() {
  if (int signo = signals::StopSignal()) throw ProgramEnd{128 + signo};
  if (output_gone_) throw ProgramEnd{kHangUpExit};
  if (TakeTerminalAgain()) {
    signals::TakeContinued();
    Redraw();
  } else if (signals::TakeContinued()) {
    // A stop that could not be caught (SIGSTOP), or a SIGCONT alone: a
    // shell may have put its own settings back and written over the screen.
    if (raw_) ::tcsetattr(in_fd_, TCSANOW, &raw_settings_);
    renderer_.Invalidate();
    Redraw();
  }
  if (signals::TakeResized()) {
    ApplyTerminalSize();
    Redraw();
  }
}

bool TerminalBackend::TakeTerminalAgain() {
  if (!signals::TakeResumed()) return false;
  // A suspend that comes meanwhile waits until the terminal is the program's
  // again, so that it finds something to give back. SIGTTOU stays open: from
  // the background, the kernel stops the program in tcsetattr until a shell
  // brings it to the foreground.
  sigset_t hold;
  sigset_t before;
  sigemptyset(&hold);
  sigaddset(&hold, SIGTSTP);
  sigaddset(&hold, SIGTTIN);
  ::sigprocmask(SIG_BLOCK, &hold, &before);
  if (raw_) {
    while (::tcsetattr(in_fd_, TCSANOW, &raw_settings_) != 0 && errno == EINTR) {
    }
  }
  signals::TerminalTaken();
  renderer_.Invalidate();
  if (alternate_) WriteTerminal("\x1b[?1049h");
  ::sigprocmask(SIG_SETMASK, &before, nullptr);
  return true;
}

void TerminalBackend::ApplyTerminalSize() {
  // A terminal cuts or moves what it shows when its size changes, also when
  // the size comes back as it was before anyone looked: draw it all anew.
  renderer_.Invalidate();
  winsize size{};
  if (display_fd_ >= 0 && ::ioctl(display_fd_, TIOCGWINSZ, &size) == 0 && size.ws_row > 0 &&
      size.ws_col > 0) {
    renderer_.SetTerminalSize(size.ws_row, size.ws_col);
  }
}

void TerminalBackend::Redraw() {
  // A terminal that cannot move its cursor has kept what it printed.
  if (plain_ || !wrote_ || !renderer_.has_shown()) return;
  // The newest frame, in full: one kept back, else the one last rendered.
  if (!output_.frame_waiting()) {
    Frame again = renderer_.shown();
    output_.Present(again);
  }
  FlushOutput();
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
    if (decoder_.TakeStatusReports() > 0) {
      ++answers_;
      output_.Answered();
    }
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
  bool watch_output = true;
  for (;;) {
    // A frame that waited for the terminal's answer goes once its time is up.
    if (output_.answer_deadline_ms() && NowMs() >= *output_.answer_deadline_ms()) FlushOutput();
    // Emptied before the look, so that a signal from now on wakes the poll.
    signals::DrainWake();
    CheckEvents();
    Deliver(keys);
    if (!keys.empty()) return;
    const std::int64_t now_ns = MonotonicNs();
    if (deadline_ns && now_ns >= *deadline_ns) return;
    std::optional<std::int64_t> until_ns = deadline_ns;
    for (auto due_ms : {decoder_.deadline_ms(), output_.answer_deadline_ms()}) {
      if (!due_ms) continue;
      const std::int64_t due_ns = *due_ms * 1'000'000;
      until_ns = until_ns ? std::min(*until_ns, due_ns) : due_ns;
    }
    int timeout_ms = -1;
    if (until_ns) {
      // Rounded up, so that the wait never ends before its time.
      const std::int64_t left_ms = (std::max<std::int64_t>(*until_ns - now_ns, 0) + 999'999) / 1'000'000;
      timeout_ms = static_cast<int>(std::min<std::int64_t>(left_ms, kLongestPollMs));
    }
    pollfd fds[4] = {{in_fd_, POLLIN, 0}, {-1, POLLIN, 0}, {-1, POLLOUT, 0}, {signals::WakeFd(), POLLIN, 0}};
    if (wake_fd >= 0) fds[1].fd = wake_fd;
    if (watch_output && OutputPending()) fds[2].fd = display_fd_;
    if (::poll(fds, 4, timeout_ms) < 0) {
      if (errno == EINTR) continue;  // a signal: the next CheckEvents tells which
      return;                        // out of memory for the poll: the caller looks again
    }
    if (fds[2].revents != 0) {
      const std::uint64_t before = output_.written();
      FlushOutput();
      // A display that says it is ready but takes nothing is no reason to
      // wake again in this wait.
      watch_output = output_.written() != before;
    }
    if (fds[0].revents != 0) ReadInput();
    if (fds[1].revents != 0) {
      Deliver(keys);
      return;
    }
  }
}

void TerminalBackend::Present(const Frame& frame) {
  // A stop signal that came while nothing looked (the program writing a
  // file, say): nothing more is shown, and the program ends at its next look
  // at the input or at its end, with the signal's exit code either way.
  if (signals::StopSignal() != 0) return;
  // What comes after a suspend goes to the program's screen, not the shell's.
  if (TakeTerminalAgain()) signals::TakeContinued();
  if (display_fd_ < 0 || output_gone_) return;
  if (signals::TakeResized()) ApplyTerminalSize();
  if (!frame.graphics && skip_blank_ && IsBlankFrame(frame)) return;
  if (!frame.graphics) {
    skip_blank_ = false;
    normal_drawn_ = true;
  }
  // While the last frame's bytes are on their way this one waits, so a
  // terminal that does not keep up never holds the program. The restore
  // bytes are ready before any byte goes out: a crash that comes as soon as
  // the terminal shows the first frame still gives it back.
  wrote_ = true;
  UpdateRestoreBytes();
  // The fades of the graphics mode come frame after frame: each waits until
  // the terminal has shown the one before, so that a slow link drops frames
  // instead of falling seconds behind.
  output_.Present(frame, frame.graphics && !plain_);
  UpdateRestoreBytes();
}

std::string TerminalBackend::RenderFrame(const Frame& frame) {
  std::string bytes = plain_ ? lines_.Render(frame) : renderer_.Render(frame);
  // Ready before the frame's bytes go: a signal that comes while they go,
  // or just after, finds what gives back the terminal with this frame on it.
  UpdateRestoreBytes();
  return bytes;
}

bool TerminalBackend::OutputPending() const { return display_fd_ >= 0 && output_.wants_room(); }

void TerminalBackend::FlushOutput() {
  if (display_fd_ < 0) return;
  output_.Flush();
  UpdateRestoreBytes();
}

std::uint64_t TerminalBackend::WriteTerminal(std::string_view bytes) {
  wrote_ = true;
  UpdateRestoreBytes();
  std::uint64_t mark = output_.Write(bytes);
  UpdateRestoreBytes();
  return mark;
}

std::int64_t TerminalBackend::WriteSome(std::string_view bytes) {
  for (;;) {
    ssize_t put = ::write(display_fd_, bytes.data(), bytes.size());
    if (put > 0) return put;
    // A stop signal ends the program at its next look; the rest waits.
    if (put < 0 && errno == EINTR && signals::StopSignal() == 0) continue;
    if (put < 0 && (errno == EINTR || errno == EAGAIN)) return 0;
    output_gone_ = true;  // EIO, EPIPE: the terminal has gone away
    return -1;
  }
}

void TerminalBackend::FinishOutput(int wait_ms) {
  auto deadline = Clock::now() + std::chrono::milliseconds(wait_ms);
  // At the end no answer is read any more: what waits for one goes now.
  output_.StopAsking();
  for (;;) {
    // A program asked to stop sends no more than the rest of what the
    // terminal got a part of, so as not to leave it inside a sequence.
    bool stopping = signals::StopSignal() != 0;
    if (stopping) output_.DropFrame();
    FlushOutput();
    auto left_ms = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
    if (!OutputPending() || left_ms <= 0 || (stopping && !output_.cut())) break;
    pollfd pfd{display_fd_, POLLOUT, 0};
    if (::poll(&pfd, 1, static_cast<int>(left_ms)) < 0 && errno != EINTR) break;
  }
  // What did not go is given up; the restore bytes begin by cancelling a
  // sequence that the terminal may have got only the start of.
  output_.DropFrame();
}

bool TerminalBackend::WriteAll(int fd, std::string_view bytes) {
  // EIO, EPIPE, or a descriptor that takes nothing for a second: the other
  // side has gone away. A stop signal cuts a blocked write short.
  return platform::WriteAll(fd, bytes, kWriteStallMs, [] { return signals::StopSignal() != 0; }).complete();
}

std::string TerminalBackend::RestoreBytes() const {
  if (!wrote_ || plain_) return {};
  std::string bytes;
  if (output_.cut()) bytes = kCancelSequence;
  bytes += "\x1b[0m";
  if (alternate_ || !output_.Sent(leave_mark_)) {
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
  // A write cut short by a stop signal ends with the program, at its next look.
  if (!output_gone_ && !WriteAll(out_fd_, bytes) && signals::StopSignal() == 0) output_gone_ = true;
}

void TerminalBackend::Beep() {
  if (display_fd_ >= 0) WriteTerminal("\a");
}

bool TerminalBackend::EnterGraphicsMode() {
  // The graphics mode needs colours and a cursor that moves.
  if (display_fd_ < 0 || !colours_known_ || plain_) return false;
  if (alternate_) return true;
  alternate_ = true;
  WriteTerminal("\x1b[?1049h");
  renderer_.Invalidate();
  return true;
}

void TerminalBackend::LeaveGraphicsMode() {
  if (!alternate_) return;
  // A frame kept back was for the screen that goes.
  output_.DropFrame();
  alternate_ = false;
  leave_mark_ = WriteTerminal("\x1b[0m\x1b[?1049l");
  renderer_.Invalidate();
  skip_blank_ = true;
  normal_drawn_ = false;
}

void TerminalBackend::SyncBusTime(std::int64_t bus_ns) {
  const std::int64_t hold_ns = pacer_.HoldNs(bus_ns, MonotonicNs());
  // A signal cuts the hold short; the input pump that follows the frame's
  // sync sees it. Display output goes on meanwhile.
  if (hold_ns > 0) PauseFor(hold_ns);
}

void TerminalBackend::PauseFor(std::int64_t ns) {
  const Clock::time_point until = Clock::now() + std::chrono::nanoseconds(ns);
  bool flushing = true;
  for (;;) {
    std::int64_t left_ns = std::chrono::duration_cast<std::chrono::nanoseconds>(until - Clock::now()).count();
    if (left_ns <= 0) return;
    timespec pause{static_cast<time_t>(left_ns / 1'000'000'000), static_cast<long>(left_ns % 1'000'000'000)};
    if (!flushing || !OutputPending()) {
      ::nanosleep(&pause, nullptr);
      return;
    }
    pollfd pfd{display_fd_, POLLOUT, 0};
    if (::ppoll(&pfd, 1, &pause, nullptr) <= 0) return;  // the time is up, or a signal came
    std::uint64_t before = output_.written();
    FlushOutput();
    // A display that says it is ready but takes nothing is no reason to wake.
    flushing = output_.written() != before;
  }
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
