#pragma once
// The door kit: what a bulletin-board door program links to talk to the
// local screen and keyboard and to the caller on the serial line.

#include <cstdint>
#include <string>

#include "platform/machine.h"
#include "platform/text.h"

namespace doorkit {

using platform::KeyText;
using platform::Text;

// The door kit's public settings and connection variables. A flag counts as
// on when it is not 0; the value stored for on is -1.
struct DoorKitState {
  std::int16_t LocalMode = 0;
  std::int16_t TrapCarrierLoss = 0;
  Text ErrorText;
  Text ErrorContext;
  std::int16_t LocalDirect = 0;
  Text PortState;
  std::int16_t AnsiEnabled = 0;
  std::int16_t SysopKeysOn = 0;
  std::int16_t SysopKeyPressed = 0;
  std::int16_t CarrierIgnored = 0;
};

// The door kit's own error numbers, raised to the program's error handling.
inline constexpr int kErrorSysopKey = 253;
inline constexpr int kErrorCarrierLost = 255;

class DoorKit {
 public:
  explicit DoorKit(platform::Machine& machine) : machine_(machine) {}

  DoorKitState& state() { return state_; }
  const DoorKitState& state() const { return state_; }
  platform::Machine& machine() { return machine_; }

  // Text functions.
  Text SgrSequence(std::int16_t foreground, std::int16_t background) const;
  static Text StripColourCodes(const Text& text);
  static Text CentreText(const Text& text);

  // Carrier check, sending to the caller's line and program end.
  std::int16_t CheckCarrier(const std::int16_t& trap);
  void SendChar(Text& character);
  void SendString(const Text& text);
  void SendBell();
  [[noreturn]] void CloseDoor();
  [[noreturn]] void LogErrorAndExit();

  // Output paths.
  void DoorPrint(const Text& text);
  void PrintConsole(const Text& text);
  void PrintDirect(const Text& text);
  void ApplyColourCodeConsole(const std::int16_t& value);
  void ApplyColourCodeDirect(const std::int16_t& value);
  void WriteConsoleDevice(const Text& text);
  void NewLine();
  void EraseBack(const std::int16_t& count);

  // Key reading and the timed pause.
  KeyText GetKey();
  KeyText ReadRemoteChar();
  void WaitSeconds(const std::int16_t& seconds);

  // Line input: returns the typed text on Enter, the empty text after
  // `timeout_s` seconds without a key. A max_length of 0 stands for 1024 and
  // is written back.
  Text InputLine(const Text& mask, const std::int16_t& timeout_s, std::int16_t& max_length);

 private:
  // The whole second nearest to the time of day, a half going to the even
  // second: where a pause or a time-out starts.
  std::int32_t StartTimeS();
  // Whether `seconds` have passed since `start_s`, counted across midnight,
  // and how many hundredths are left until they have (0 or less: none).
  bool SecondsHavePassed(std::int32_t start_s, std::int32_t seconds);
  std::int32_t CsUntilPassed(std::int32_t start_s, std::int32_t seconds);
  // The common walk of PrintConsole and PrintDirect: runs between colour codes
  // go out locally first, then to the caller's line.
  void PrintRuns(const Text& text, bool direct);

  platform::Machine& machine_;
  DoorKitState state_;
};

}  // namespace doorkit
