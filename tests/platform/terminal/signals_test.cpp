#include "platform/terminal/signals.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <functional>
#include <string>

#include "testsupport/sanitizers.h"

namespace {

namespace signals = platform::term::signals;

// The sanitizers take SIGSEGV for their own report and end with an exit code
// of their own, after the terminal has been given back.
#if defined(QH_ADDRESS_SANITIZER)
constexpr int kOverflowSignal = 0;
#else
constexpr int kOverflowSignal = SIGSEGV;
#endif

volatile bool g_deeper = true;

[[gnu::noinline]] int Deeper(int depth) {
  volatile char frame[1024];
  frame[0] = static_cast<char>(depth);
  if (g_deeper) return Deeper(depth + 1) + frame[0];
  return frame[0];
}

struct Outcome {
  int signal = 0;  // what ended the child, 0 for an exit
  int exit_code = -1;
  std::string written;  // what the child wrote to its terminal
  bool settings_back = false;
  // A stop on the way, with what the terminal had by then.
  int stopped_by = 0;
  std::string written_at_stop;
  bool settings_back_at_stop = false;
};

bool SameModes(const termios& a, const termios& b) {
  return a.c_lflag == b.c_lflag && a.c_iflag == b.c_iflag && a.c_oflag == b.c_oflag;
}

void ReadAll(int master, std::string& into) {
  char buffer[256];
  for (ssize_t got; (got = ::read(master, buffer, sizeof buffer)) > 0;) {
    into.append(buffer, static_cast<std::size_t>(got));
  }
}

// Runs body in a child whose "terminal" is a pseudo-terminal in raw mode,
// with the handlers installed over it and "restored" as the restore bytes.
// before_install runs first, as what the program found at its start. A
// child that stops is continued, once its terminal has been looked at.
Outcome RunChild(
    const std::function<void()>& body, const std::function<void()>& before_install = [] {}) {
  int master = -1, slave = -1;
  if (::openpty(&master, &slave, nullptr, nullptr, nullptr) != 0) return {};
  ::fcntl(master, F_SETFL, O_NONBLOCK);
  termios cooked{};
  ::tcgetattr(slave, &cooked);
  pid_t pid = ::fork();
  if (pid == 0) {
    ::close(master);
    // A group of its own under this process: a stop by the signal's own
    // action is not dropped as for a group that no shell could continue.
    ::setpgid(0, 0);
    before_install();
    termios raw = cooked;
    ::cfmakeraw(&raw);
    signals::Install(slave, &cooked, slave);
    ::tcsetattr(slave, TCSANOW, &raw);
    signals::SetRestoreBytes("restored");
    body();
    _exit(7);
  }
  Outcome outcome;
  int status = 0;
  while (::waitpid(pid, &status, WUNTRACED) == pid && WIFSTOPPED(status)) {
    outcome.stopped_by = WSTOPSIG(status);
    termios now{};
    ::tcgetattr(slave, &now);
    outcome.settings_back_at_stop = SameModes(now, cooked);
    ReadAll(master, outcome.written_at_stop);
    outcome.written = outcome.written_at_stop;
    ::kill(pid, SIGCONT);
  }
  if (WIFSIGNALED(status)) outcome.signal = WTERMSIG(status);
  if (WIFEXITED(status)) outcome.exit_code = WEXITSTATUS(status);
  termios after{};
  ::tcgetattr(slave, &after);
  outcome.settings_back = SameModes(after, cooked);
  ReadAll(master, outcome.written);
  ::close(master);
  ::close(slave);
  return outcome;
}

TEST(Signals, AStopSignalIsOnlyNotedSoTheProgramUnwinds) {
  Outcome outcome = RunChild([] {
    ::raise(SIGTERM);
    if (signals::StopSignal() != SIGTERM) _exit(1);
    // The program's own way out: the ordinary restore, once.
    signals::RestoreTerminal();
    signals::RestoreTerminal();
    _exit(0);
  });
  EXPECT_EQ(outcome.exit_code, 0);
  EXPECT_EQ(outcome.written, "restored");
  EXPECT_TRUE(outcome.settings_back);
}

// What a handler notes also turns the wake descriptor readable, so that a
// signal that comes just before a wait begins still ends the wait.
TEST(Signals, EveryNoteWakesAWait) {
  Outcome outcome = RunChild([] {
    auto readable = [] {
      pollfd pfd{signals::WakeFd(), POLLIN, 0};
      return ::poll(&pfd, 1, 0) == 1;
    };
    if (signals::WakeFd() < 0 || readable()) _exit(1);
    for (int signo : {SIGWINCH, SIGCONT, SIGTERM}) {
      ::raise(signo);
      if (!readable()) _exit(2);
      signals::DrainWake();
      if (readable()) _exit(3);
    }
    signals::RestoreTerminal();
    _exit(0);
  });
  EXPECT_EQ(outcome.exit_code, 0);
}

TEST(Signals, ASecondStopSignalOrACrashRestoresFromTheHandlerAndDies) {
  struct Case {
    const char* name;
    std::function<void()> body;
    int signal;
  };
  const Case cases[] = {
      {"SIGTERM twice",
       [] {
         ::raise(SIGTERM);
         ::raise(SIGTERM);
       },
       SIGTERM},
      {"SIGHUP, then SIGINT",
       [] {
         ::raise(SIGHUP);
         ::raise(SIGINT);
       },
       SIGINT},
      {"abort", [] { ::abort(); }, SIGABRT},
      {"stack overflow", [] { (void)Deeper(0); }, kOverflowSignal},
      // Only the kernel's own SIGXFSZ, for a write past the file-size limit, is
      // taken for a failed write.
      {"SIGXFSZ sent by a process", [] { ::raise(SIGXFSZ); }, SIGXFSZ},
      {"newer restore bytes win",
       [] {
         signals::SetRestoreBytes("again");
         signals::SetRestoreBytes("restored");
         ::raise(SIGILL);
       },
       SIGILL},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Outcome outcome = RunChild(c.body);
    EXPECT_EQ(outcome.signal, c.signal);
    EXPECT_EQ(outcome.written, "restored");
    EXPECT_TRUE(outcome.settings_back);
  }
}

TEST(Signals, ASignalIgnoredAtTheStartStaysIgnored) {
  for (int signo : {SIGTERM, SIGINT, SIGQUIT, SIGHUP, SIGUSR1, SIGXFSZ, SIGPWR, SIGALRM, SIGTSTP, SIGTTOU}) {
    SCOPED_TRACE(strsignal(signo));
    Outcome outcome = RunChild(
        [signo] {
          ::raise(signo);
          ::raise(signo);
          _exit(signals::StopSignal() == 0 && !signals::TakeResumed() ? 0 : 1);
        },
        [signo] { ::signal(signo, SIG_IGN); });
    EXPECT_EQ(outcome.signal, 0);
    EXPECT_EQ(outcome.exit_code, 0);
    EXPECT_EQ(outcome.stopped_by, 0);
    EXPECT_EQ(outcome.written, "");
    EXPECT_FALSE(outcome.settings_back) << "the terminal is still the program's";
  }
}

TEST(Signals, AWritePastTheFileSizeLimitFailsAndTheProgramGoesOn) {
  Outcome outcome = RunChild([] {
    char path[] = "/tmp/qh-fsize-XXXXXX";
    int fd = ::mkstemp(path);
    if (fd < 0) _exit(2);
    ::unlink(path);
    rlimit limit{100, 100};
    if (::setrlimit(RLIMIT_FSIZE, &limit) != 0) _exit(3);
    const std::string bytes(300, 'x');
    if (::write(fd, bytes.data(), bytes.size()) != 100) _exit(4);
    if (::write(fd, bytes.data(), bytes.size()) != -1 || errno != EFBIG) _exit(5);
    _exit(signals::StopSignal() == 0 ? 0 : 1);
  });
  EXPECT_EQ(outcome.signal, 0);
  EXPECT_EQ(outcome.exit_code, 0);
  EXPECT_EQ(outcome.written, "");
}

TEST(Signals, ASuspendGivesTheTerminalBackForTheTimeOfTheStop) {
  for (int signo : {SIGTSTP, SIGTTIN, SIGTTOU}) {
    SCOPED_TRACE(strsignal(signo));
    Outcome outcome = RunChild([signo] {
      ::raise(signo);
      // Went on: the program takes the terminal again, and gives it back at
      // its end as ever.
      if (!signals::TakeResumed() || signals::TakeResumed()) _exit(1);
      if (signals::StopSignal() != 0) _exit(2);
      signals::TerminalTaken();
      signals::SetRestoreBytes(" and again");
      signals::RestoreTerminal();
      _exit(0);
    });
    EXPECT_EQ(outcome.stopped_by, signo);
    EXPECT_EQ(outcome.written_at_stop, "restored");
    EXPECT_TRUE(outcome.settings_back_at_stop);
    EXPECT_EQ(outcome.exit_code, 0);
    EXPECT_EQ(outcome.written, "restored and again");
    EXPECT_TRUE(outcome.settings_back);
  }
}

TEST(Signals, ASuspendAfterTheTerminalWasGivenBackOnlyStops) {
  Outcome outcome = RunChild([] {
    signals::RestoreTerminal();
    ::raise(SIGTSTP);
    // Nothing to take again; a continue that came alone is still seen.
    _exit(!signals::TakeResumed() && signals::TakeContinued() ? 0 : 1);
  });
  EXPECT_EQ(outcome.stopped_by, SIGTSTP);
  EXPECT_EQ(outcome.written_at_stop, "restored");
  EXPECT_EQ(outcome.exit_code, 0);
  EXPECT_EQ(outcome.written, "restored");
}

TEST(Signals, AContinueWithoutAStopChangesNothing) {
  Outcome outcome = RunChild([] {
    ::raise(SIGCONT);
    _exit(signals::TakeContinued() && !signals::TakeResumed() && signals::StopSignal() == 0 ? 0 : 1);
  });
  EXPECT_EQ(outcome.stopped_by, 0);
  EXPECT_EQ(outcome.exit_code, 0);
  EXPECT_EQ(outcome.written, "");
  EXPECT_FALSE(outcome.settings_back);
}

TEST(Signals, AnExitWithoutUnwindingStillRestores) {
  Outcome outcome = RunChild([] { std::exit(3); });
  EXPECT_EQ(outcome.exit_code, 3);
  EXPECT_EQ(outcome.written, "restored");
  EXPECT_TRUE(outcome.settings_back);
}

}  // namespace
