#pragma once
// What the tests of the application door share: reading the screen model as
// a person sees it, typing keys the way a person does, and a whole run.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "app/application_door.h"
#include "platform/machine.h"
#include "platform/testing/machine_rig.h"
#include "platform/testing/scripted_backend.h"
#include "testsupport/screen_text.h"

namespace app::testing {

using testsupport::Cells;
using testsupport::RowText;

// The foreground of each cell of columns from..to, one character per cell:
// '0' to '9' and 'a' to 'f' for colours 0 to 15.
inline std::string Colours(const platform::Screen& screen, int row, int from, int to) {
  std::string out;
  for (int col = from; col <= to; ++col) out.push_back("0123456789abcdef"[screen.At(row, col).fg & 15]);
  return out;
}

// Keys that arrive one after another with a short gap, as typed by a person:
// the program sees each one in its own poll, and a gap longer than a pause
// lets that pause end before the next key.
class Typist {
 public:
  static constexpr std::int64_t kKeyGapCs = 3;
  // Longer than the closing pause of a page (at most 1.5 s).
  static constexpr std::int64_t kAfterPageCs = 200;

  explicit Typist(platform::ScriptedBackend& backend) : backend_(backend) {}

  // Each byte is one key.
  Typist& Keys(std::string_view chars) {
    for (char c : chars) Key(platform::KeyText(1, c));
    return *this;
  }
  Typist& Key(platform::KeyText key) {
    backend_.QueueKeyAfter(kKeyGapCs + extra_cs_, std::move(key));
    extra_cs_ = 0;
    return *this;
  }
  // The next key comes this much later than it otherwise would.
  Typist& Wait(std::int64_t cs) {
    extra_cs_ += cs;
    return *this;
  }
  Typist& Down(int times = 1) {
    for (int i = 0; i < times; ++i) Key(platform::ExtendedKey(platform::scan::kDown));
    return *this;
  }
  Typist& Up(int times = 1) {
    for (int i = 0; i < times; ++i) Key(platform::ExtendedKey(platform::scan::kUp));
    return *this;
  }
  // An answer and Enter; the next key waits for the page's pause when the
  // answer is the page's last.
  Typist& Answer(std::string_view text) { return Keys(text).Keys("\r"); }
  Typist& AfterPage() { return Wait(kAfterPageCs); }

 private:
  platform::ScriptedBackend& backend_;
  std::int64_t extra_cs_ = 0;
};

// One run of `app` on the scripted back end.
struct DoorRun : platform::testing::MachineRig {
  Typist type{backend};

  int Run() { return platform::RunProgram(machine, RunApplicationDoor); }
};

}  // namespace app::testing
