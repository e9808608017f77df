#include "platform/terminal/signals.h"

#include <errno.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <cstring>

namespace platform::term::signals {
namespace {

constexpr std::array kStopSignals = {SIGTERM, SIGINT, SIGQUIT, SIGHUP};
// Crashes, and every other signal whose default action ends the process (the
// profiling timers left to profilers).
constexpr std::array kFatalSignals = {SIGSEGV, SIGBUS,  SIGFPE,  SIGILL,  SIGABRT, SIGTRAP,  SIGSYS,
                                      SIGXCPU, SIGXFSZ, SIGALRM, SIGUSR1, SIGUSR2, SIGSTKFLT, SIGPWR};
constexpr std::array kNoticeSignals = {SIGWINCH, SIGCONT};

struct State {
  volatile sig_atomic_t stop_signal = 0;
  volatile sig_atomic_t resized = 0;
  volatile sig_atomic_t continued = 0;
  volatile sig_atomic_t armed = 0;  // a restore is owed
  int tty_fd = -1;
  int out_fd = -1;
  bool have_settings = false;
  termios settings{};
  // Two buffers, so that a handler always reads a whole one.
  char restore[2][kMaxRestoreBytes] = {};
  volatile sig_atomic_t restore_len[2] = {0, 0};
  volatile sig_atomic_t active = 0;
  struct sigaction previous[32] = {};
  bool installed = false;
};

State g_state;

// A crash by stack overflow leaves no stack to run the handler on.
alignas(16) char g_fatal_stack[64 * 1024];

// A copy of its own of platform::WriteAll, because a handler may call only
// async-signal-safe functions: this one uses write alone, never polls, and
// gives up at the first failure, as nothing can be done about it here.
void WriteAll(int fd, const char* bytes, std::size_t len) {
  while (len > 0) {
    ssize_t put = ::write(fd, bytes, len);
    if (put < 0 && errno == EINTR) continue;
    if (put <= 0) return;  // the terminal is gone: nothing more to restore there
    bytes += put;
    len -= static_cast<std::size_t>(put);
  }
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

void OnStop(int signo) {
  if (g_state.stop_signal != 0) {
    DieOf(signo);  // asked twice: the program does not get to unwind
    return;
  }
  g_state.stop_signal = signo;
}

void OnFatal(int signo) { DieOf(signo); }

void OnNotice(int signo) {
  if (signo == SIGWINCH) g_state.resized = 1;
  if (signo == SIGCONT) g_state.continued = 1;
}

template <std::size_t N>
void Handle(const std::array<int, N>& signos, void (*handler)(int), int flags) {
  for (int signo : signos) {
    struct sigaction action {};
    action.sa_handler = handler;
    action.sa_flags = flags;
    sigemptyset(&action.sa_mask);
    ::sigaction(signo, &action, &g_state.previous[signo]);
  }
}

template <std::size_t N>
void PutBack(const std::array<int, N>& signos) {
  for (int signo : signos) ::sigaction(signo, &g_state.previous[signo], nullptr);
}

}  // namespace

void Install(int tty_fd, const termios* settings, int out_fd) {
  g_state.tty_fd = tty_fd;
  g_state.out_fd = out_fd;
  g_state.have_settings = settings != nullptr;
  if (settings) g_state.settings = *settings;
  g_state.stop_signal = 0;
  g_state.resized = 0;
  g_state.continued = 0;
  g_state.restore_len[0] = 0;
  g_state.restore_len[1] = 0;
  g_state.armed = 1;
  // poll and nanosleep return on a stop signal without SA_RESTART; reads and
  // writes are restarted by their own loops.
  Handle(kStopSignals, OnStop, 0);
  stack_t current{};
  if (::sigaltstack(nullptr, &current) == 0 && (current.ss_flags & SS_DISABLE) != 0) {
    stack_t own{};
    own.ss_sp = g_fatal_stack;
    own.ss_size = sizeof g_fatal_stack;
    ::sigaltstack(&own, nullptr);
  }
  Handle(kFatalSignals, OnFatal, SA_ONSTACK);
  Handle(kNoticeSignals, OnNotice, SA_RESTART);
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
  sig_atomic_t which = g_state.active;
  if (g_state.out_fd >= 0) {
    WriteAll(g_state.out_fd, g_state.restore[which], static_cast<std::size_t>(g_state.restore_len[which]));
  }
  if (g_state.have_settings) ::tcsetattr(g_state.tty_fd, TCSANOW, &g_state.settings);
}

int StopSignal() { return g_state.stop_signal; }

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

}  // namespace platform::term::signals
