// The menu's frames on the terminal, at every colour depth: the first one
// and a redraw after a resize within a fixed bound, a mark move a few bytes.
// (scripts/bench holds the first frame against a curses library drawing the
// same screen.)

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/category_menu.h"
#include "platform/machine.h"
#include "platform/testing/scripted_backend.h"
#include "testsupport/frame_check.h"

namespace app {
namespace {

using platform::Frame;
using platform::term::ColourDepth;

// The menu as the application draws it, with the mark moved down so often.
Frame AppMenu(int downs) {
  platform::ScriptedBackend backend;
  platform::Machine machine{backend, "app"};
  machine.screen().SetCursorVisible(false);  // as the application door does
  for (int i = 0; i < downs; ++i) backend.QueueKey(platform::ExtendedKey(platform::scan::kDown));
  backend.QueueKey("\x1b");
  app::RunCategoryMenu(machine);
  return machine.ComposeFrame();
}

struct BudgetCase {
  const char* name;
  std::vector<Frame> frames;  // shown in turn; the last one is measured
  bool resized_before_last;
  std::size_t max_bytes;
};

TEST(MenuFrames, StayWithinTheirBytes) {
  const BudgetCase cases[] = {
      {"the menu's first frame", {AppMenu(0)}, false, 440},
      {"the menu redrawn after a resize", {AppMenu(0), AppMenu(0)}, true, 440},
      {"the mark moved down", {AppMenu(0), AppMenu(1), AppMenu(0), AppMenu(1)}, false, 10},
      {"the mark moved up", {AppMenu(0), AppMenu(1), AppMenu(0)}, false, 10},
  };
  for (const auto& c : cases) {
    for (ColourDepth depth : {ColourDepth::k16, ColourDepth::k256, ColourDepth::kTrue}) {
      SCOPED_TRACE(std::string(c.name) + ", depth " + std::to_string(static_cast<int>(depth)));
      testsupport::ExpectWithinBytes(c.frames, depth, c.resized_before_last, c.max_bytes);
    }
  }
}

}  // namespace
}  // namespace app
