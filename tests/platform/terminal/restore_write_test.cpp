// The restore from a signal handler on a terminal whose queue is full: it
// waits a while for the terminal to take the bytes, gives up on one that
// nobody reads, puts the settings back either way, and the process dies of
// its signal.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <optional>
#include <string>
#include <thread>

#include "platform/terminal/signals.h"

namespace {

using namespace std::chrono_literals;
namespace signals = platform::term::signals;

struct Outcome {
  int signal = 0;
  std::chrono::steady_clock::duration took{};
  std::string written;  // what the terminal got, the filling NULs left out
  bool settings_back = false;
};

// A child fills its terminal's queue, then gets SIGTERM twice while nobody
// reads; a reader starts `read_after` after the signals, or never.
Outcome RunOnAFullTerminal(std::optional<std::chrono::milliseconds> read_after) {
  Outcome outcome;
  int master = -1, slave = -1;
  int ready[2];
  if (::openpty(&master, &slave, nullptr, nullptr, nullptr) != 0 || ::pipe(ready) != 0) return outcome;
  termios cooked{};
  ::tcgetattr(slave, &cooked);
  pid_t pid = ::fork();
  if (pid == 0) {
    ::close(master);
    ::alarm(10);  // a restore that never gave up dies of this instead
    int display = ::open(::ttyname(slave), O_RDWR | O_NOCTTY | O_NONBLOCK);
    if (display < 0) _exit(2);
    termios raw = cooked;
    ::cfmakeraw(&raw);
    signals::Install(slave, &cooked, display);
    ::tcsetattr(slave, TCSANOW, &raw);
    signals::SetRestoreBytes("restored");
    // Full, and still full once the line discipline has moved what it holds.
    const char nuls[256] = {};
    for (pollfd room{display, POLLOUT, 0};
         ::write(display, nuls, sizeof nuls) > 0 || ::poll(&room, 1, 20) > 0;) {
    }
    if (::write(ready[1], "!", 1) != 1) _exit(3);
    ::raise(SIGTERM);
    ::raise(SIGTERM);
    _exit(7);
  }
  char byte;
  if (::read(ready[0], &byte, 1) != 1) return outcome;
  auto signalled = std::chrono::steady_clock::now();
  int status = 0;
  if (read_after) {
    std::this_thread::sleep_for(*read_after);
    char buffer[4096];
    for (;;) {
      pollfd pfd{master, POLLIN, 0};
      if (::poll(&pfd, 1, 300) <= 0) break;
      ssize_t got = ::read(master, buffer, sizeof buffer);
      if (got <= 0) break;
      for (ssize_t i = 0; i < got; ++i) {
        if (buffer[i] != '\0') outcome.written.push_back(buffer[i]);
      }
    }
  }
  ::waitpid(pid, &status, 0);
  outcome.took = std::chrono::steady_clock::now() - signalled;
  if (WIFSIGNALED(status)) outcome.signal = WTERMSIG(status);
  termios after{};
  ::tcgetattr(slave, &after);
  outcome.settings_back =
      after.c_lflag == cooked.c_lflag && after.c_iflag == cooked.c_iflag && after.c_oflag == cooked.c_oflag;
  for (int fd : {master, slave, ready[0], ready[1]}) ::close(fd);
  return outcome;
}

TEST(RestoreWrite, GivesUpOnATerminalThatNobodyReads) {
  Outcome outcome = RunOnAFullTerminal(std::nullopt);
  EXPECT_EQ(outcome.signal, SIGTERM);
  EXPECT_LT(outcome.took, 5s);
  EXPECT_TRUE(outcome.settings_back);
}

TEST(RestoreWrite, WaitsForATerminalThatTakesTheBytesAMomentLater) {
  Outcome outcome = RunOnAFullTerminal(50ms);
  EXPECT_EQ(outcome.signal, SIGTERM);
  EXPECT_EQ(outcome.written, "restored");
  EXPECT_TRUE(outcome.settings_back);
}

}  // namespace
