#include <algorithm>
#include <array>

#include "doorkit/doorkit.h"

namespace doorkit {
namespace {

constexpr char kEtx = 3;
const Text kErase = "\b \b";

struct ColourPair {
  std::int16_t foreground;
  std::int16_t background;
};

// Colour-code values 1 to 36; every other value is white on black.
constexpr std::array<ColourPair, 36> kColourCodes = {{
    {11, 0}, {14, 0}, {5, 0},  {15, 1}, {2, 0},  {28, 0}, {1, 0},  {15, 0}, {10, 0},
    {14, 1}, {13, 1}, {11, 1}, {7, 1},  {14, 2}, {15, 2}, {15, 3}, {14, 3}, {0, 3},
    {15, 4}, {14, 4}, {11, 4}, {10, 4}, {15, 5}, {14, 5}, {0, 5},  {0, 6},  {11, 6},
    {14, 6}, {15, 6}, {0, 7},  {1, 7},  {14, 7}, {15, 7}, {23, 0}, {30, 0}, {31, 0},
}};

ColourPair ColourForCode(std::int16_t value) {
  if (value < 1 || value > 36) return {7, 0};
  return kColourCodes[static_cast<std::size_t>(value - 1)];
}

// Digits give 0-9 and capitals 10-35; the seven characters between them fall
// back onto 3-9, as the subtraction has always made them.
std::int16_t ColourCodeValue(char code) {
  int value = platform::Byte(code) - 48;
  if (value > 9) value -= 7;
  return static_cast<std::int16_t>(value);
}

}  // namespace

void DoorKit::DoorPrint(const Text& text) {
  if (state_.LocalDirect == 0) {
    PrintConsole(text);
  } else {
    PrintDirect(text);
  }
}

void DoorKit::PrintConsole(const Text& text) { PrintRuns(text, false); }

void DoorKit::PrintDirect(const Text& text) { PrintRuns(text, true); }

void DoorKit::PrintRuns(const Text& text, bool direct) {
  if (CheckCarrier(state_.TrapCarrierLoss) == 0) return;
  auto write_run = [&](const Text& run) {
    if (direct) {
      machine_.screen().Print(run);
    } else {
      WriteConsoleDevice(run);
    }
    SendString(run);
  };

  Text rest = text;
  for (std::size_t etx = rest.find(kEtx); etx != Text::npos; etx = rest.find(kEtx)) {
    write_run(rest.substr(0, etx));
    if (etx + 1 < rest.size()) {
      const std::int16_t value = ColourCodeValue(rest[etx + 1]);
      if (direct) {
        ApplyColourCodeDirect(value);
      } else {
        ApplyColourCodeConsole(value);
      }
    }
    rest.erase(0, std::min(etx + 2, rest.size()));
  }
  write_run(rest);
}

void DoorKit::ApplyColourCodeConsole(const std::int16_t& value) {
  if (state_.AnsiEnabled == 0) return;
  const ColourPair pair = ColourForCode(value);
  PrintConsole(SgrSequence(pair.foreground, pair.background));
}

void DoorKit::ApplyColourCodeDirect(const std::int16_t& value) {
  if (state_.AnsiEnabled == 0) return;
  const ColourPair pair = ColourForCode(value);
  SendString(SgrSequence(pair.foreground, pair.background));
  machine_.screen().SetColour(pair.foreground, pair.background);
}

void DoorKit::WriteConsoleDevice(const Text& text) {
  platform::Files& files = machine_.files();
  const std::int16_t number = files.FreeFile();
  files.Open("CONS:", platform::FileMode::kOutput, number);
  files.Write(number, text);
  files.Close(number);
}

void DoorKit::NewLine() {
  if (state_.LocalDirect == 0) {
    PrintConsole("\r");
    PrintConsole("\n");
  } else {
    machine_.screen().NewLine();
    SendString("\r");
    SendString("\n");
  }
}

void DoorKit::EraseBack(const std::int16_t& count) {
  const std::int16_t times = count;
  for (std::int16_t i = 0; i < times; ++i) {
    if (state_.LocalDirect == 0) {
      PrintConsole(kErase);
      continue;
    }
    // The erase takes the character the cursor follows: after an echo into
    // the last column the cursor waits there to wrap, and follows that
    // column's character. In column 1 the erase stays in its cell, as the
    // console device and the caller's terminal do with a backspace there.
    platform::Screen& screen = machine_.screen();
    const int row = screen.cursor_row();
    const int col = screen.wrap_pending() ? platform::Screen::kCols : std::max(1, screen.cursor_col() - 1);
    screen.Locate(row, col);
    screen.Print(" ");
    screen.Locate(row, col);
    SendString(kErase);
  }
}

}  // namespace doorkit
