#include "doorkit/doorkit.h"

namespace doorkit {
namespace {

constexpr char kCtrlC = 3;
constexpr char kBackspace = 8;
constexpr char kTab = 9;
constexpr char kEnter = 13;
constexpr char kEsc = 27;
constexpr std::int16_t kUnlimitedLength = 1024;

}  // namespace

Text DoorKit::InputLine(const Text& mask, const std::int16_t& timeout_s, std::int16_t& max_length) {
  platform::Screen& screen = machine_.screen();
  if (state_.LocalDirect != 0) screen.SetCursorVisible(true);
  if (max_length == 0) max_length = kUnlimitedLength;

  Text text;
  for (;;) {
    // The time-out counts from the last key of any kind, refused ones included.
    const std::int32_t start_s = StartTimeS();
    KeyText key;
    for (;;) {
      if (SecondsHavePassed(start_s, timeout_s)) return {};
      if (CheckCarrier(state_.TrapCarrierLoss) == 0) return {};
      key = GetKey();
      if (!key.empty()) break;
      // No test can come out otherwise before a key comes or the time-out is
      // due: wait for the first of them, then test again.
      const std::int32_t left_cs = CsUntilPassed(start_s, timeout_s);
      if (left_cs > 0) machine_.WaitForKey(left_cs);
    }

    const char ch = key[0];
    const bool full = static_cast<long>(text.size()) == max_length;
    if (key.size() > 1) {
      SendBell();
    } else if (full && ch != kBackspace && ch != kEnter) {
      SendBell();
    } else if (ch == kCtrlC || ch == kEsc || ch == kTab) {
      SendBell();
    } else if (ch == kBackspace) {
      if (!text.empty()) {
        text.pop_back();
        EraseBack(1);
      }
    } else if (ch == kEnter) {
      NewLine();
      if (state_.LocalDirect != 0) screen.SetCursorVisible(false);
      return text;
    } else {
      text += ch;
      DoorPrint(mask.empty() ? key : mask);
    }
  }
}

}  // namespace doorkit
