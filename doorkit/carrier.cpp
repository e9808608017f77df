/*
 * Sends characters to the caller's line, watches the carrier and ends the program. SendBell goes
 * through SendString, which hands SendChar one character at a time, so the carrier is checked
 * again before each byte. In local mode nothing is sent. A lost carrier ends in CloseDoor or, when
 * trapped, in a raised error; a byte the port keeps refusing ends in LogErrorAndExit.
 */
#include <cstdio>

#include "doorkit/doorkit.h"

namespace doorkit {
namespace {

constexpr int kSendAttempts = 100;
constexpr const char* kSendFailure = "Error Writing Character to Com Port.  ";
constexpr const char* kCarrierDropped = "(**CARRIER DROPPED**)";

Text TwoDigits(int value) {
  char buffer[16];
  std::snprintf(buffer, sizeof buffer, "%02d", value);
  return buffer;
}

// The stamp of a log line: mm-dd-yyyy hh:mm:ss.
Text LogStamp(const platform::CivilTime& now) {
  char year[16];
  std::snprintf(year, sizeof year, "%04d", now.year);
  return TwoDigits(now.month) + "-" + TwoDigits(now.day) + "-" + year + " " + TwoDigits(now.hour) + ":" +
         TwoDigits(now.minute) + ":" + TwoDigits(now.second);
}

}  // namespace

// Returns -1 while the carrier holds or does not matter, and 0 once it is lost.
std::int16_t DoorKit::CheckCarrier(const std::int16_t& trap) {
  if (state_.CarrierIgnored != 0) return -1;
  if (state_.LocalMode != 0) return -1;
  if (machine_.serial().CarrierLost() == 0) return -1;

  if (trap == 0) {
    platform::Screen& screen = machine_.screen();
    screen.SetColour(platform::colour::kLightRed);
    screen.NewLine();
    screen.PrintLine(CentreText(kCarrierDropped));
    screen.SetColour(platform::colour::kLightGrey);
    machine_.files().CloseAll();
    CloseDoor();
  }
  // Reached only with a nonzero trap, as CloseDoor does not return; callers see the 0 only if
  // RaiseError comes back.
  machine_.RaiseError(kErrorCarrierLost, "CheckCarrier");
  return 0;
}

void DoorKit::SendChar(Text& character) {
  if (state_.LocalMode != 0) return;
  if (CheckCarrier(state_.TrapCarrierLoss) == 0) return;
  // Nothing to send; the one caller never passes an empty text.
  if (character.empty()) return;
  if (character.size() > 1) character.resize(1);

  const std::uint8_t code = platform::Byte(character[0]);
  // A nonzero result means the byte was taken; 100 refusals in a row end the program.
  for (int attempt = 0; attempt < kSendAttempts; ++attempt) {
    if (machine_.serial().WriteByte(code) != 0) return;
  }
  state_.ErrorText = kSendFailure;
  machine_.screen().PrintLine(state_.ErrorText);
  LogErrorAndExit();
}

void DoorKit::SendString(const Text& text) {
  const std::size_t length = text.size();
  for (std::size_t i = 0; i < length; ++i) {
    Text character(1, text[i]);
    SendChar(character);
  }
}

void DoorKit::SendBell() { SendString(Text(1, '\a')); }

void DoorKit::CloseDoor() {
  if (state_.PortState == "OPEN") machine_.serial().ClosePort();
  machine_.files().CloseAll();
  machine_.screen().SetCursorVisible(false);
  machine_.End(0);
}

void DoorKit::LogErrorAndExit() {
  Text line;
  // A text of one character or none counts as no message, so the last error number is logged
  // instead.
  if (state_.ErrorText.size() > 1) {
    line = state_.ErrorText + state_.ErrorContext;
  } else {
    line = "Error > " + std::to_string(machine_.last_error()) + " File >" + state_.ErrorContext;
  }
  line += " Date >" + LogStamp(machine_.Now());

  platform::Files& files = machine_.files();
  // Closing first frees the file numbers, so the log can get one even when the program had used
  // them all.
  files.CloseAll();
  const std::int16_t number = files.FreeFile();
  files.Open("DEBUG.MUL", platform::FileMode::kAppend, number);
  files.Write(number, line + "\r\n");
  files.Close(number);
  CloseDoor();
}

}  // namespace doorkit
