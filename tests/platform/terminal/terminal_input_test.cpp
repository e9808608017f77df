// The terminal back end's input pump on pipes: a wait ends for a key, for
// the caller's line, for its deadline, and the end of input ends the program.

#include <gtest/gtest.h>
#include <unistd.h>

#include <optional>

#include "platform/errors.h"
#include "platform/keyboard.h"
#include "platform/terminal/terminal_backend.h"
#include "testsupport/pipe.h"

namespace platform::term {
namespace {

using testsupport::Pipe;

// Keys from a pipe, the display to a pipe nobody reads: no terminal at all.
struct PipedBackend {
  Pipe input;
  Pipe display;
  TerminalBackend backend{input.read_fd, display.write_fd};
  KeyQueue keys;
};

TEST(TerminalInput, AWaitEndsForAKeyAndHandsItOn) {
  PipedBackend piped;
  ASSERT_TRUE(piped.input.Write("a"));
  piped.backend.WaitForInput(piped.keys, std::nullopt, -1);
  EXPECT_EQ(piped.keys.Pop(), "a");
}

TEST(TerminalInput, AWaitEndsWhenTheCallersLineHasSomethingToReport) {
  PipedBackend piped;
  Pipe line;
  ASSERT_TRUE(line.Write("x"));
  piped.backend.WaitForInput(piped.keys, std::nullopt, line.read_fd);
  EXPECT_TRUE(piped.keys.empty());
}

TEST(TerminalInput, AWaitOfNoTimeEndsAtOnceWithoutAKey) {
  PipedBackend piped;
  piped.backend.WaitForInput(piped.keys, 0, -1);
  EXPECT_TRUE(piped.keys.empty());
  piped.backend.PumpInput(piped.keys);
  EXPECT_TRUE(piped.keys.empty());
}

TEST(TerminalInput, TheEndOfInputEndsTheProgramOnceItsKeysAreRead) {
  PipedBackend piped;
  ASSERT_TRUE(piped.input.Write("q"));
  piped.input.CloseWrite();
  piped.backend.WaitForInput(piped.keys, std::nullopt, -1);
  EXPECT_EQ(piped.keys.Pop(), "q");
  try {
    piped.backend.WaitForInput(piped.keys, std::nullopt, -1);
    ADD_FAILURE() << "the wait went on after the end of input";
  } catch (const ProgramEnd& end) {
    EXPECT_EQ(end.exit_code, 129);
  }
}

}  // namespace
}  // namespace platform::term
