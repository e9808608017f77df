// What the machine hands its back end to show.

#include <gtest/gtest.h>

#include "platform/machine.h"
#include "platform/testing/scripted_backend.h"

namespace platform {
namespace {

// One machine goes from text to graphics and back, and each step is presented before its checks,
// which read the last frame the back end received. The place set by Locate(3, 5) must arrive there
// as row 3, column 5.
TEST(Frame, TheTextCursorShowsInTextModeOnly) {
  ScriptedBackend backend;
  Machine machine(backend, "verse1");
  machine.screen().Locate(3, 5);
  machine.PresentIfChanged();
  EXPECT_TRUE(backend.last_frame().cursor_visible);
  EXPECT_EQ(backend.last_frame().cursor_row, 3);
  EXPECT_EQ(backend.last_frame().cursor_col, 5);

  machine.EnterGraphicsMode();
  machine.screen().Print("text");
  machine.PresentIfChanged();
  ASSERT_TRUE(backend.last_frame().graphics);
  EXPECT_FALSE(backend.last_frame().cursor_visible);

  machine.RestoreDisplayMode();
  machine.PresentIfChanged();
  EXPECT_FALSE(backend.last_frame().graphics);
  EXPECT_TRUE(backend.last_frame().cursor_visible);
}

}  // namespace
}  // namespace platform
