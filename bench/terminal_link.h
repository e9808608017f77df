#pragma once
// The terminal side of a link to a program on a pseudo-terminal: takes the
// program's output as fast as it comes, or no faster than a serial line of
// a given speed would carry it, and keeps the screen it draws, the bytes and
// when the last of them came.

#include <chrono>
#include <cstddef>
#include <functional>
#include <string>
#include <utility>

#include "testsupport/pty_harness.h"

namespace bench {

using Clock = std::chrono::steady_clock;

class TerminalLink {
 public:
  // bytes_per_s of 0: a fast link, every read takes all there is.
  TerminalLink(const pty::PtyProcess& process, int rows, int cols, double bytes_per_s = 0);

  // Reads until pred holds of the screen; false when the time is up first.
  bool WaitFor(const std::function<bool(const pty::VtScreen&)>& pred, std::chrono::milliseconds timeout);
  // Reads until no byte has come for `quiet`; false when output goes on past
  // the time-out.
  bool WaitQuiet(std::chrono::milliseconds quiet, std::chrono::milliseconds timeout);
  // Reads until at least one more byte has come; false when none came.
  bool WaitByte(std::chrono::milliseconds timeout);
  // Reads whatever comes within the time.
  void Drain(std::chrono::milliseconds duration);

  const pty::VtScreen& screen() const { return screen_; }
  const std::string& bytes() const { return bytes_; }
  std::size_t size() const { return bytes_.size(); }
  // When the latest read that brought bytes returned.
  Clock::time_point last_byte_at() const { return last_byte_at_; }
  // Called after every read that brought bytes, with the screen as it then
  // is: how a person would have seen the frames come.
  void SetReadHook(std::function<void(const pty::VtScreen&)> hook) { read_hook_ = std::move(hook); }

 private:
  // One read, waiting until `deadline` at most for bytes to come; false when
  // nothing came.
  bool ReadOnce(Clock::time_point deadline);

  int fd_;
  double bytes_per_s_;
  pty::VtScreen screen_;
  std::string bytes_;
  Clock::time_point last_byte_at_{};
  Clock::time_point next_read_at_{};  // a slow link takes no more before then
  bool closed_ = false;
  std::function<void(const pty::VtScreen&)> read_hook_;
};

}  // namespace bench
