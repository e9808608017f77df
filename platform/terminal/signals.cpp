#include "platform/terminal/signals.h"

#include <errno.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace platform::term::signals {
namespace {

constexpr std::array kStopSignals = {SIGTERM, SIGINT, SIGQUIT, SIGHUP};
// Crashes, and every other signal whose default action ends the process (the
// profiling timers left to profilers).
constexpr std::array kFatalSignals = {SIGSEGV, SIGBUS,  SIGFPE,  SIGILL,  SIGABRT,   SIGTRAP, SIGSYS,
                                      SIGXCPU, SIGALRM, SIGUSR1, SIGUSR2, SIGSTKFLT, SIGPWR};
// Fatal too, unless the kernel sent it for a write past the file-size limit.
constexpr std::array kFileSizeSignals = {SIGXFSZ};
constexpr std::array kSuspendSignals = {SIGTSTP, SIGTTIN, SIGTTOU};
// Neither ends nor stops the process, whatever its action: caught even when
// ignored at start, since noting them changes nothing that asked for.
constexpr std::array kNoticeSignals = {SIGWINCH, SIGCONT};

constexpr int kMaxSignal = 32;

struct State {
  volatile sig_atomic_t stop_signal = 0;
  volatile sig_atomic_t resized = 0;
  volatile sig_atomic_t continued = 0;
  volatile sig_atomic_t resumed = 0;  // went on after a suspend that gave the terminal back
  volatile sig_atomic_t armed = 0;    // a restore is owed
  int tty_fd = -1;
  int out_fd = -1;
  bool have_settings = false;
  termios settings{};
  // Two buffers, so that a handler always reads a whole one.
  char restore[2][kMaxRestoreBytes] = {};
  volatile sig_atomic_t restore_len[2] = {0, 0};
  volatile sig_atomic_t active = 0;
  struct sigaction previous[kMaxSignal] = {};
  bool installed = false;
};

static_assert(SIGSTKFLT < kMaxSignal && SIGPWR < kMaxSignal && SIGSYS < kMaxSignal);

State g_state;

// A crash by stack overflow leaves no stack to run the handler on.
alignas(16) char g_fatal_stack[64 * 1024];

// A terminal that takes nothing (nobody reads it) gets this long for the
// restore bytes, and then the way out goes on without them.
constexpr std::int64_t kRestoreWaitMs = 300;

std::int64_t MonotonicMs() {
  timespec now{};
  ::clock_gettime(CLOCK_MONOTONIC, &now);
  return std::int64_t{now.tv_sec} * 1000 + now.tv_nsec / 1'000'000;
}

// A copy of its own of platform::WriteAll, because a handler may call only
// async-signal-safe functions: write, poll and clock_gettime, and a bounded
// wait for a terminal that takes nothing.
void WriteAll(int fd, const char* bytes, std::size_t len) {
  const std::int64_t deadline_ms = MonotonicMs() + kRestoreWaitMs;
  while (len > 0) {
    ssize_t put = ::write(fd, bytes, len);
    if (put > 0) {
      bytes += put;
      len -= static_cast<std::size_t>(put);
      continue;
    }
    if (put == 0 || (errno != EINTR && errno != EAGAIN)) return;  // the terminal is gone
    std::int64_t left_ms = deadline_ms - MonotonicMs();
    if (left_ms <= 0) return;
    if (errno == EAGAIN) {
      pollfd pfd{fd, POLLOUT, 0};
      ::poll(&pfd, 1, static_cast<int>(left_ms));
    }
  }
}

// The restore bytes, then the settings; the caller decides whether one is owed.
void GiveBack() {
  sig_atomic_t which = g_state.active;
  if (g_state.out_fd >= 0) {
    WriteAll(g_state.out_fd, g_state.restore[which], static_cast<std::size_t>(g_state.restore_len[which]));
  }
  if (g_state.have_settings) ::tcsetattr(g_state.tty_fd, TCSANOW, &g_state.settings);
}

// Gives the signal back the action it had and raises it again, so the
// process ends as that signal would have ended it.
void DieOf(int signo) {
  int saved_errno = errno;
  RestoreTerminal();
  ::sigaction(signo, &g_state.previous[signo], nullptr);
  ::raise(signo);
  errno = saved_errno;
}

// The wake pipe: a handler that notes something for the program writes a
// byte to it, and the program's wait polls its other end. A flag alone could
// be set just after the program looked and just before it began to wait.
int g_wake[2] = {-1, -1};

void Wake() {
  if (g_wake[1] < 0) return;
  int saved_errno = errno;
  const char byte = 1;
  [[maybe_unused]] ssize_t ignored = ::write(g_wake[1], &byte, 1);  // a full pipe wakes already
  errno = saved_errno;
}

void OnStop(int signo) {
  if (g_state.stop_signal != 0) {
    DieOf(signo);  // asked twice: the program does not get to unwind
    return;
  }
  g_state.stop_signal = signo;
  Wake();
}

void OnFatal(int signo) { DieOf(signo); }

// The kernel tells a write past the file-size limit as if the process had
// sent itself SIGXFSZ. When the handler returns, that write fails with EFBIG and
// the program reports a full disk; the signal from anyone else still ends it.
void OnFileSizeLimit(int signo, siginfo_t* info, void*) {
  if (info != nullptr && info->si_code == SI_USER && info->si_pid == ::getpid()) return;
  DieOf(signo);
}

// Stops as the signal's own action would (which the kernel skips for a
// process group that no shell could continue), with the terminal given back
// for the time of the stop.
void OnSuspend(int signo) {
  int saved_errno = errno;
  bool gave_back = g_state.armed != 0;
  if (gave_back) {
    g_state.armed = 0;
    GiveBack();
  }
  struct sigaction stop {};
  stop.sa_handler = SIG_DFL;
  sigemptyset(&stop.sa_mask);
  struct sigaction mine {};
  ::sigaction(signo, &stop, &mine);
  sigset_t just;
  sigemptyset(&just);
  sigaddset(&just, signo);
  ::raise(signo);                              // held while this handler runs...
  ::sigprocmask(SIG_UNBLOCK, &just, nullptr);  // ...and the process stops here
  ::sigprocmask(SIG_BLOCK, &just, nullptr);
  ::sigaction(signo, &mine, nullptr);
  if (gave_back) g_state.resumed = 1;
  Wake();
  errno = saved_errno;
}

void OnNotice(int signo) {
  if (signo == SIGWINCH) g_state.resized = 1;
  if (signo == SIGCONT) g_state.continued = 1;
  Wake();
}

struct Handler {
  void (*simple)(int) = nullptr;
  void (*with_info)(int, siginfo_t*, void*) = nullptr;
};

// keep_ignored: a signal ignored at start keeps its action.
template <std::size_t N>
void Handle(const std::array<int, N>& signos, Handler handler, int flags, bool keep_ignored = true) {
  for (int signo : signos) {
    struct sigaction& previous = g_state.previous[signo];
    if (::sigaction(signo, nullptr, &previous) != 0) continue;
    if (keep_ignored && (previous.sa_flags & SA_SIGINFO) == 0 && previous.sa_handler == SIG_IGN) continue;
    struct sigaction action {};
    if (handler.with_info != nullptr) {
      action.sa_sigaction = handler.with_info;
      action.sa_flags = flags | SA_SIGINFO;
    } else {
      action.sa_handler = handler.simple;
      action.sa_flags = flags;
    }
    sigemptyset(&action.sa_mask);
    ::sigaction(signo, &action, nullptr);
  }
}

template <std::size_t N>
void PutBack(const std::array<int, N>& signos) {
  for (int signo : signos) ::sigaction(signo, &g_state.previous[signo], nullptr);
}

}  // namespace

void Install(int tty_fd, const termios* settings, int out_fd) {
  // One pipe for the life of the process, made before any handler may write.
  if (g_wake[0] < 0 && ::pipe2(g_wake, O_NONBLOCK | O_CLOEXEC) != 0) g_wake[0] = g_wake[1] = -1;
  g_state.tty_fd = tty_fd;
  g_state.out_fd = out_fd;
  g_state.have_settings = settings != nullptr;
  if (settings) g_state.settings = *settings;
  g_state.stop_signal = 0;
  g_state.resized = 0;
  g_state.continued = 0;
  g_state.resumed = 0;
  g_state.restore_len[0] = 0;
  g_state.restore_len[1] = 0;
  g_state.armed = 1;
  // poll and nanosleep return on a stop signal without SA_RESTART; reads and
  // writes are restarted by their own loops.
  Handle(kStopSignals, {.simple = OnStop}, 0);
  stack_t current{};
  if (::sigaltstack(nullptr, &current) == 0 && (current.ss_flags & SS_DISABLE) != 0) {
    stack_t own{};
    own.ss_sp = g_fatal_stack;
    own.ss_size = sizeof g_fatal_stack;
    ::sigaltstack(&own, nullptr);
  }
  Handle(kFatalSignals, {.simple = OnFatal}, SA_ONSTACK);
  Handle(kFileSizeSignals, {.with_info = OnFileSizeLimit}, SA_ONSTACK);
  // The stop ends inside the handler; a call it cut short goes on (poll and
  // nanosleep return all the same, so a waiting program sees it at once).
  Handle(kSuspendSignals, {.simple = OnSuspend}, SA_RESTART);
  Handle(kNoticeSignals, {.simple = OnNotice}, SA_RESTART, false);
  // A closed pipe or terminal shows as EPIPE on the write instead.
  struct sigaction ignore {};
  ignore.sa_handler = SIG_IGN;
  sigemptyset(&ignore.sa_mask);
  ::sigaction(SIGPIPE, &ignore, &g_state.previous[SIGPIPE]);
  g_state.installed = true;
  // A program that leaves through exit() still gives the terminal back.
  static const bool at_exit = [] { return std::atexit(RestoreTerminal) == 0; }();
  (void)at_exit;
}

void Uninstall() {
  if (!g_state.installed) return;
  PutBack(kStopSignals);
  PutBack(kFatalSignals);
  PutBack(kFileSizeSignals);
  PutBack(kSuspendSignals);
  PutBack(kNoticeSignals);
  ::sigaction(SIGPIPE, &g_state.previous[SIGPIPE], nullptr);
  g_state.installed = false;
}

void SetRestoreBytes(std::string_view bytes) {
  sig_atomic_t next = 1 - g_state.active;
  std::size_t len = std::min(bytes.size(), kMaxRestoreBytes);
  std::memcpy(g_state.restore[next], bytes.data(), len);
  g_state.restore_len[next] = static_cast<sig_atomic_t>(len);
  g_state.active = next;
}

void RestoreTerminal() {
  if (!g_state.armed) return;
  g_state.armed = 0;
  GiveBack();
}

void TerminalTaken() { g_state.armed = 1; }

int StopSignal() { return g_state.stop_signal; }

int WakeFd() { return g_wake[0]; }

void DrainWake() {
  if (g_wake[0] < 0) return;
  char bytes[64];
  while (::read(g_wake[0], bytes, sizeof bytes) > 0) {
  }
}

bool TakeResized() {
  if (!g_state.resized) return false;
  g_state.resized = 0;
  return true;
}

bool TakeContinued() {
  if (!g_state.continued) return false;
  g_state.continued = 0;
  return true;
}

bool TakeResumed() {
  if (!g_state.resumed) return false;
  g_state.resumed = 0;
  return true;
}

}  // namespace platform::term::signals
