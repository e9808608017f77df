#pragma once
// A pipe for tests of code that reads or writes a descriptor.

#include <fcntl.h>
#include <unistd.h>

#include <string>
#include <string_view>

namespace testsupport {

struct Pipe {
  Pipe() {
    int fds[2] = {-1, -1};
    if (::pipe(fds) == 0) {
      read_fd = fds[0];
      write_fd = fds[1];
    }
  }
  ~Pipe() {
    CloseWrite();
    if (read_fd >= 0) ::close(read_fd);
  }
  Pipe(const Pipe&) = delete;
  Pipe& operator=(const Pipe&) = delete;

  // True when all of bytes went in.
  bool Write(std::string_view bytes) const {
    return ::write(write_fd, bytes.data(), bytes.size()) == static_cast<ssize_t>(bytes.size());
  }
  void CloseWrite() {
    if (write_fd >= 0) ::close(write_fd);
    write_fd = -1;
  }
  // Everything in the pipe now, without waiting for more.
  std::string ReadAll() const {
    std::string bytes;
    char buffer[4096];
    ::fcntl(read_fd, F_SETFL, O_NONBLOCK);
    for (ssize_t got; (got = ::read(read_fd, buffer, sizeof buffer)) > 0;) {
      bytes.append(buffer, static_cast<std::size_t>(got));
    }
    return bytes;
  }

  int read_fd = -1;
  int write_fd = -1;
};

}  // namespace testsupport
