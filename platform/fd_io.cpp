/*
 * Writes a whole buffer to a descriptor, carrying on after short writes, and reports the bytes
 * written and the error that stopped it.
 */
#include "platform/fd_io.h"

#include <poll.h>
#include <unistd.h>

#include <cerrno>

namespace platform {

WriteOutcome WriteAll(int fd, std::string_view bytes, int stall_ms, bool (*stop_on_interrupt)()) {
  WriteOutcome outcome;
  while (outcome.written < bytes.size()) {
    const std::string_view rest = bytes.substr(outcome.written);
    const ssize_t put = ::write(fd, rest.data(), rest.size());
    if (put > 0) {
      outcome.written += static_cast<std::size_t>(put);
      continue;
    }
    // A write of 0 bytes sets no errno, so it counts as EIO.
    const int err = put < 0 ? errno : EIO;
    if (err == EINTR && (stop_on_interrupt == nullptr || !stop_on_interrupt())) continue;
    // Each stall gets a fresh stall_ms; a timed-out wait reports EAGAIN.
    if (err == EAGAIN && stall_ms > 0) {
      pollfd pfd{fd, POLLOUT, 0};
      if (::poll(&pfd, 1, stall_ms) > 0 && (pfd.revents & POLLOUT) != 0) continue;
    }
    outcome.error = err;
    break;
  }
  return outcome;
}

}  // namespace platform
