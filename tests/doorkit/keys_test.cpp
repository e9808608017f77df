/*
 * Checks where the kit gets its keys and how function keys typed at the keyboard become sysop
 * keys. GetKey looks at the keyboard first and then at the caller's line, and gives "" when both
 * are idle. While SysopKeysOn is set, F1 to F10 also store their number in SysopKeyPressed and
 * raise an error that the program's handler may resume from.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "rig.h"

namespace doorkit::testing {
namespace {

using namespace std::string_literals;
using Call = platform::FakeSerialDriver::Call;
using platform::ExtendedKey;

TEST(GetKey, KeyboardWinsOverTheCallersLine) {
  Rig rig;
  rig.backend.QueueKeys("k");
  rig.line.received = {'r'};
  EXPECT_EQ(rig.kit.GetKey(), "k");
  EXPECT_EQ(rig.kit.GetKey(), "r");
  EXPECT_EQ(rig.kit.GetKey(), "");
}

// The waiting byte is ignored without a single driver call, the carrier check included.
TEST(GetKey, LocalModeNeverReadsTheLine) {
  Rig rig;
  rig.kit.state().LocalMode = -1;
  rig.line.received = {'r'};
  EXPECT_EQ(rig.kit.GetKey(), "");
  EXPECT_TRUE(rig.line.calls.empty());
}

TEST(ReadRemoteChar, GivesOneCharacterOrNothing) {
  Rig rig;
  rig.line.received = {0};
  EXPECT_EQ(rig.kit.ReadRemoteChar(), "\0"s) << "a received 0 is no extended key";
  EXPECT_EQ(rig.kit.ReadRemoteChar(), "");
  // The second read stops after asking for data, so ReadByte is called only when a byte is known
  // to wait.
  EXPECT_EQ(rig.line.calls, (std::vector<Call>{Call::kCarrierLost, Call::kDataWaiting, Call::kReadByte,
                                               Call::kCarrierLost, Call::kDataWaiting}));

  rig.machine.SetSerialDriver(nullptr);  // no port open
  EXPECT_EQ(rig.kit.ReadRemoteChar(), "");
}

// Each step reads one key with SysopKeysOn as given; the handler resumes and
// notes what SysopKeyPressed held when 253 was raised.
struct SysopStep {
  // Any non-zero value is on: the cases use both -1 and 1.
  std::int16_t keys_on;
  KeyText keyboard;  // empty: nothing typed
  KeyText want_key;
  std::int16_t want_pressed;
  bool want_raise;
};

// The number is the key's scan code less 58: 59 is F1 and gives 1, 68 is F10 and gives 10. F11 has
// code 133, outside that run, and is passed on as an ordinary key. While on, an ordinary key
// resets the number to 0; no key, or the switch being off, leaves it as it was.
TEST(GetKey, SysopKeys) {
  const struct {
    const char* name;
    std::vector<SysopStep> steps;
  } cases[] = {
      {"F10 while on raises with the number set",
       {{-1, ExtendedKey(platform::scan::kF10), ExtendedKey(68), 10, true}}},
      {"F1 while off is an ordinary extended key",
       {{0, ExtendedKey(platform::scan::kF1), ExtendedKey(59), 0, false}}},
      {"ordinary key after F3 clears the number",
       {{-1, ExtendedKey(61), ExtendedKey(61), 3, true}, {-1, "a", "a", 0, false}}},
      {"no key and off leave the number",
       {{1, ExtendedKey(60), ExtendedKey(60), 2, true},
        {1, "", "", 2, false},
        {0, "b", "b", 2, false},
        {0, ExtendedKey(platform::scan::kUp), ExtendedKey(72), 2, false}}},
      {"F11 and arrows are no sysop keys",
       {{-1, ExtendedKey(platform::scan::kF11), ExtendedKey(133), 0, false},
        {-1, ExtendedKey(platform::scan::kUp), ExtendedKey(72), 0, false}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Rig rig;
    int raises = 0;
    // Read inside the handler, which proves that the number is stored before the error is raised.
    // A handler can rely on it.
    std::int16_t pressed_at_raise = -1;
    rig.machine.SetErrorHandler([&](int number) {
      EXPECT_EQ(number, kErrorSysopKey);
      ++raises;
      pressed_at_raise = rig.kit.state().SysopKeyPressed;
      return platform::ErrorAction::kResume;
    });
    for (const SysopStep& step : c.steps) {
      // Cleared for each step, while the rig and its SysopKeyPressed carry over, so a step sees
      // the number the one before it left.
      raises = 0;
      rig.kit.state().SysopKeysOn = step.keys_on;
      if (!step.keyboard.empty()) rig.backend.QueueKey(step.keyboard);
      EXPECT_EQ(rig.kit.GetKey(), step.want_key);
      EXPECT_EQ(rig.kit.state().SysopKeyPressed, step.want_pressed);
      EXPECT_EQ(raises, step.want_raise ? 1 : 0);
      if (step.want_raise) {
        EXPECT_EQ(pressed_at_raise, step.want_pressed);
      }
    }
  }
}

// Only keys from the keyboard touch the number, so a caller typing can't wipe out what the sysop
// pressed, even while the keys are on.
TEST(GetKey, CallersCharacterLeavesTheSysopNumber) {
  Rig rig;
  rig.kit.state().SysopKeysOn = -1;
  rig.kit.state().SysopKeyPressed = 4;
  rig.line.received = {'r'};
  EXPECT_EQ(rig.kit.GetKey(), "r");
  EXPECT_EQ(rig.kit.state().SysopKeyPressed, 4);
}

TEST(GetKey, UnhandledSysopKeyReportsTheError) {
  Rig rig;
  rig.backend.stdin_redirected = true;
  rig.kit.state().SysopKeysOn = -1;
  rig.backend.QueueKey(ExtendedKey(platform::scan::kF1));
  // Unhandled, the error ends the program with code 1, as any other would.
  EXPECT_EQ(rig.Run([&] { rig.kit.GetKey(); }), 1);
  EXPECT_TRUE(rig.Row(1).starts_with("Unprintable error")) << rig.Row(1);
}

TEST(InputLine, SysopKeyThatResumesIsRefusedWithTheBell) {
  Rig rig;
  rig.kit.state().SysopKeysOn = -1;
  rig.machine.SetErrorHandler([](int) { return platform::ErrorAction::kResume; });
  rig.backend.QueueKey("a");
  // One above F1, so F2. After the handler resumes, GetKey still hands the key over, and InputLine
  // refuses it like other extended keys: one bell, nothing stored.
  rig.backend.QueueKey(ExtendedKey(platform::scan::kF1 + 1));
  rig.backend.QueueKey("\r");
  std::int16_t timeout_s = 5;
  std::int16_t max_length = 28;
  EXPECT_EQ(rig.kit.InputLine("", timeout_s, max_length), "a");
  EXPECT_EQ(rig.Sent(), "a\a\r\n");
  EXPECT_EQ(rig.machine.last_error(), kErrorSysopKey);
}

}  // namespace
}  // namespace doorkit::testing
