#include "platform/terminal/signals.h"

#include <gtest/gtest.h>
#include <pty.h>
#include <signal.h>
#include <sys/wait.h>
#include <fcntl.h>
#include <unistd.h>

#include <functional>
#include <string>

namespace {

namespace signals = platform::term::signals;

// The sanitizers take SIGSEGV for their own report and end with an exit code
// of their own, after the terminal has been given back.
#if defined(__SANITIZE_ADDRESS__)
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
  int signal = 0;     // what ended the child, 0 for an exit
  int exit_code = -1;
  std::string written;  // what the child wrote to its terminal
  bool settings_back = false;
};

// Runs body in a child whose "terminal" is a pseudo-terminal in raw mode,
// with the handlers installed over it and "restored" as the restore bytes.
Outcome RunChild(const std::function<void()>& body) {
  int master = -1, slave = -1;
  if (::openpty(&master, &slave, nullptr, nullptr, nullptr) != 0) return {};
  termios cooked{};
  ::tcgetattr(slave, &cooked);
  pid_t pid = ::fork();
  if (pid == 0) {
    ::close(master);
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
  ::waitpid(pid, &status, 0);
  if (WIFSIGNALED(status)) outcome.signal = WTERMSIG(status);
  if (WIFEXITED(status)) outcome.exit_code = WEXITSTATUS(status);
  termios after{};
  ::tcgetattr(slave, &after);
  outcome.settings_back = after.c_lflag == cooked.c_lflag && after.c_iflag == cooked.c_iflag &&
                          after.c_oflag == cooked.c_oflag;
  char buffer[256];
  ::fcntl(master, F_SETFL, O_NONBLOCK);
  for (ssize_t got; (got = ::read(master, buffer, sizeof buffer)) > 0;) {
    outcome.written.append(buffer, static_cast<std::size_t>(got));
  }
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

TEST(Signals, ASecondStopSignalOrACrashRestoresFromTheHandlerAndDies) {
  struct Case {
    const char* name;
    std::function<void()> body;
    int signal;
  };
  const Case cases[] = {
      {"SIGTERM twice", [] { ::raise(SIGTERM); ::raise(SIGTERM); }, SIGTERM},
      {"SIGHUP, then SIGINT", [] { ::raise(SIGHUP); ::raise(SIGINT); }, SIGINT},
      {"abort", [] { ::abort(); }, SIGABRT},
      {"stack overflow", [] { (void)Deeper(0); }, kOverflowSignal},
      {"newer restore bytes win", [] {
         signals::SetRestoreBytes("again");
         signals::SetRestoreBytes("restored");
         ::raise(SIGILL);
       }, SIGILL},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Outcome outcome = RunChild(c.body);
    EXPECT_EQ(outcome.signal, c.signal);
    EXPECT_EQ(outcome.written, "restored");
    EXPECT_TRUE(outcome.settings_back);
  }
}

TEST(Signals, AnExitWithoutUnwindingStillRestores) {
  Outcome outcome = RunChild([] { std::exit(3); });
  EXPECT_EQ(outcome.exit_code, 3);
  EXPECT_EQ(outcome.written, "restored");
  EXPECT_TRUE(outcome.settings_back);
}

}  // namespace
