#include "doorkit/doorkit.h"

namespace doorkit {
namespace {

constexpr std::int64_t kCsPerDay = 24LL * 60 * 60 * 100;
// The start time rounds to the nearest second, so the clock may stand up to
// half a second below it without having passed midnight.
constexpr std::int64_t kRoundingSlackCs = 50;

// F1..F10 as sysop keys 1..10; 0 for any other key.
std::int16_t SysopKeyNumber(const KeyText& key) {
  if (key.size() != 2 || key[0] != '\0') return 0;
  const int scan = platform::Byte(key[1]);
  if (scan < platform::scan::kF1 || scan > platform::scan::kF10) return 0;
  return static_cast<std::int16_t>(scan - platform::scan::kF1 + 1);
}

}  // namespace

std::int32_t DoorKit::StartTimeS() {
  const std::int32_t now_cs = machine_.TimeOfDayCs();
  std::int32_t whole = now_cs / 100;
  const std::int32_t fraction = now_cs % 100;
  if (fraction > 50 || (fraction == 50 && whole % 2 != 0)) ++whole;
  return whole;
}

std::int32_t DoorKit::CsUntilPassed(std::int32_t start_s, std::int32_t seconds) {
  const std::int64_t start_cs = std::int64_t{start_s} * 100;
  std::int64_t now_cs = machine_.TimeOfDayCs();
  // Below the start by more than the rounding allows: midnight came between.
  if (now_cs < start_cs - kRoundingSlackCs) now_cs += kCsPerDay;
  return static_cast<std::int32_t>(start_cs + std::int64_t{seconds} * 100 - now_cs);
}

bool DoorKit::SecondsHavePassed(std::int32_t start_s, std::int32_t seconds) {
  return CsUntilPassed(start_s, seconds) <= 0;
}

KeyText DoorKit::GetKey() {
  KeyText key = machine_.ReadKey();
  if (state_.SysopKeysOn != 0 && !key.empty()) {
    state_.SysopKeyPressed = SysopKeyNumber(key);
    if (state_.SysopKeyPressed != 0) machine_.RaiseError(kErrorSysopKey, "GetKey");
  }
  if (state_.LocalMode == 0 && key.empty()) key = ReadRemoteChar();
  return key;
}

KeyText DoorKit::ReadRemoteChar() {
  if (CheckCarrier(state_.TrapCarrierLoss) == 0) return {};
  platform::SerialDriver& serial = machine_.serial();
  if (serial.DataWaiting() == 0) return {};
  return platform::OrdinaryKey(serial.ReadByte());
}

void DoorKit::WaitSeconds(const std::int16_t& seconds) {
  const std::int32_t start_s = StartTimeS();
  for (;;) {
    if (CheckCarrier(state_.TrapCarrierLoss) == 0) return;
    (void)GetKey();
    const std::int32_t left_cs = CsUntilPassed(start_s, seconds);
    if (left_cs <= 0) return;
    // Nothing can end the pause before its time but a key to drop (or the
    // caller's line): wait for either, then pass again.
    machine_.WaitForKey(left_cs);
  }
}

}  // namespace doorkit
