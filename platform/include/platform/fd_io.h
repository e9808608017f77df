#pragma once
// Writing to a descriptor, for every part of the emulated PC that does: the
// file table and the terminal back end.

#include <cstddef>
#include <string_view>

namespace platform {

struct WriteOutcome {
  std::size_t written = 0;  // bytes that went, from the front
  int error = 0;            // the errno that stopped the writing; 0 when all went
  bool complete() const { return error == 0; }
};

// Writes all of `bytes` to `fd`: a short write goes on with the rest and an
// interrupted one (EINTR) is tried again. A descriptor that takes nothing
// now (EAGAIN: someone made it non-blocking) is given up to `stall_ms` for
// room before each further write, then the writing stops with EAGAIN. A
// write that takes no byte at all stops it with EIO. An interrupted write
// stops with EINTR instead when `stop_on_interrupt` says so (a program asked
// to end that must not wait on a stalled reader). Not for signal handlers:
// it may poll, and the errno it leaves is the caller's.
WriteOutcome WriteAll(int fd, std::string_view bytes, int stall_ms = 0,
                      bool (*stop_on_interrupt)() = nullptr);

}  // namespace platform
