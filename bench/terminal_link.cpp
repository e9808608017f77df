#include "terminal_link.h"

#include <errno.h>
#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <thread>

namespace bench {
namespace {

// A slow link hands over this much at most in one go: at 115200 bit/s it is
// under 3 ms of line time, so the pace holds over any stretch that matters.
constexpr std::size_t kSlowChunk = 32;

int MsUntil(Clock::time_point deadline) {
  auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now()).count();
  return left < 0 ? 0 : static_cast<int>(left);
}

}  // namespace

TerminalLink::TerminalLink(const pty::PtyProcess& process, int rows, int cols, double bytes_per_s)
    : fd_(process.master_fd()), bytes_per_s_(bytes_per_s), screen_(rows, cols) {}

bool TerminalLink::ReadOnce(Clock::time_point deadline) {
  if (closed_) return false;
  if (bytes_per_s_ > 0 && Clock::now() < next_read_at_) {
    // The line is still busy with what came before.
    std::this_thread::sleep_until(std::min(next_read_at_, deadline));
    if (Clock::now() < next_read_at_) return false;
  }
  pollfd pfd{fd_, POLLIN, 0};
  int ready = ::poll(&pfd, 1, MsUntil(deadline));
  if (ready <= 0) return false;
  char buffer[65536];
  std::size_t want = bytes_per_s_ > 0 ? kSlowChunk : sizeof buffer;
  ssize_t got = ::read(fd_, buffer, want);
  if (got < 0 && (errno == EINTR || errno == EAGAIN)) return false;
  if (got <= 0) {
    closed_ = true;  // EIO: the program has closed its terminal
    return false;
  }
  Clock::time_point now = Clock::now();
  last_byte_at_ = now;
  if (bytes_per_s_ > 0) {
    auto line_time = std::chrono::duration<double>(static_cast<double>(got) / bytes_per_s_);
    next_read_at_ = std::max(next_read_at_, now) + std::chrono::duration_cast<Clock::duration>(line_time);
  }
  std::string_view chunk(buffer, static_cast<std::size_t>(got));
  screen_.Feed(chunk);
  // A terminal answers a status request once it has shown what came before.
  const std::string answers = screen_.TakeAnswers();
  if (!answers.empty()) {
    [[maybe_unused]] auto ignored = ::write(fd_, answers.data(), answers.size());
  }
  bytes_.append(chunk);
  if (read_hook_) read_hook_(screen_);
  return true;
}

bool TerminalLink::WaitFor(const std::function<bool(const pty::VtScreen&)>& pred,
                           std::chrono::milliseconds timeout) {
  auto deadline = Clock::now() + timeout;
  while (!pred(screen_)) {
    if (Clock::now() >= deadline || closed_) return false;
    ReadOnce(deadline);
  }
  return true;
}

bool TerminalLink::WaitQuiet(std::chrono::milliseconds quiet, std::chrono::milliseconds timeout) {
  auto deadline = Clock::now() + timeout;
  Clock::time_point quiet_since = Clock::now();
  for (;;) {
    Clock::time_point quiet_until = quiet_since + quiet;
    if (Clock::now() >= quiet_until || closed_) return true;
    if (Clock::now() >= deadline) return false;
    if (ReadOnce(std::min(quiet_until, deadline))) quiet_since = last_byte_at_;
  }
}

bool TerminalLink::WaitByte(std::chrono::milliseconds timeout) {
  auto deadline = Clock::now() + timeout;
  std::size_t before = bytes_.size();
  while (bytes_.size() == before) {
    if (Clock::now() >= deadline || closed_) return false;
    ReadOnce(deadline);
  }
  return true;
}

void TerminalLink::Drain(std::chrono::milliseconds duration) {
  auto deadline = Clock::now() + duration;
  while (Clock::now() < deadline && !closed_) ReadOnce(deadline);
}

}  // namespace bench
