// Writing to a descriptor: all of it, or how much went and why not.

#include "platform/fd_io.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <string>

#include "testsupport/pipe.h"

namespace platform {
namespace {

using testsupport::Pipe;

TEST(WriteAll, WritesEveryByte) {
  Pipe pipe;
  // The bytes are written before anyone reads, so they must fit in the pipe's buffer or the
  // blocking write would never return.
  const std::string bytes(3000, 'x');
  const WriteOutcome outcome = WriteAll(pipe.write_fd, bytes);
  EXPECT_TRUE(outcome.complete());
  EXPECT_EQ(outcome.written, bytes.size());
  EXPECT_EQ(pipe.ReadAll(), bytes);
}

TEST(WriteAll, AFullNonBlockingDescriptorStopsItWithEagainAndWhatWent) {
  Pipe pipe;
  ::fcntl(pipe.write_fd, F_SETFL, O_NONBLOCK);
  const int capacity = ::fcntl(pipe.write_fd, F_GETPIPE_SZ);
  ASSERT_GT(capacity, 0);
  // One hundred bytes more than the pipe holds, with no reader: the buffer fills, the next write
  // fails with EAGAIN, and the count must equal the capacity.
  const std::string bytes(static_cast<std::size_t>(capacity) + 100, 'y');
  const WriteOutcome outcome = WriteAll(pipe.write_fd, bytes);
  EXPECT_FALSE(outcome.complete());
  EXPECT_EQ(outcome.error, EAGAIN);
  EXPECT_EQ(outcome.written, static_cast<std::size_t>(capacity));
  EXPECT_EQ(pipe.ReadAll().size(), outcome.written);
}

TEST(WriteAll, TheOtherSideGoneStopsItWithItsErrno) {
  // By default SIGPIPE would end the test process at the write. Ignored, it lets the write fail
  // with EPIPE; the previous action is kept so it can be put back afterwards.
  struct sigaction ignore = {};
  struct sigaction previous = {};
  ignore.sa_handler = SIG_IGN;
  ::sigaction(SIGPIPE, &ignore, &previous);
  Pipe pipe;
  ::close(pipe.read_fd);
  // The closed number may be given out again by the system, so the pipe must not keep it.
  pipe.read_fd = -1;
  const WriteOutcome outcome = WriteAll(pipe.write_fd, "gone");
  ::sigaction(SIGPIPE, &previous, nullptr);
  EXPECT_EQ(outcome.error, EPIPE);
  EXPECT_EQ(outcome.written, 0u);
}

}  // namespace
}  // namespace platform
