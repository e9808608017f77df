#include <array>
#include <string_view>

#include "doorkit/doorkit.h"

namespace doorkit {
namespace {

constexpr char kEtx = 3;

// Indexed by the PC colour number 0-7; ANSI numbers its colours in another order.
constexpr std::array<std::string_view, 8> kForegroundPart = {"30;", "34;", "32;", "36;",
                                                             "31;", "35;", "33;", "37;"};
constexpr std::array<std::string_view, 8> kBackgroundPart = {"40", "44", "42", "46", "41", "45", "43", "47"};

}  // namespace

Text DoorKit::SgrSequence(std::int16_t foreground, std::int16_t background) const {
  if (state_.AnsiEnabled == 0) return {};
  if (foreground > 31 || background > 7) return {};

  int base = foreground;
  const bool blink = base >= 16;
  if (blink) base -= 16;
  const bool bold = base >= 8;
  if (bold) base -= 8;

  Text body = "0;";
  if (bold) body += "1;";
  if (blink) body += "5;";

  // The special pairs look at the colours as passed: a bright black is no plain black.
  if (foreground == 7 && background == 0) {
    body = "0";
  } else if (foreground == 0 && background == 0) {
    body = "0;8";
  } else if (foreground == 0 && background == 7) {
    body = "0;7";
  } else {
    if (base >= 0 && base <= 7) body += kForegroundPart[static_cast<std::size_t>(base)];
    if (background >= 0) body += kBackgroundPart[static_cast<std::size_t>(background)];
  }
  return Text("\x1b[") + body + "m";
}

Text DoorKit::StripColourCodes(const Text& text) {
  Text result;
  bool after_etx = false;
  for (char c : text) {
    if (c == kEtx) {
      after_etx = true;
    } else if (after_etx) {
      after_etx = false;
    } else {
      result += c;
    }
  }
  return result;
}

Text DoorKit::CentreText(const Text& text) {
  const long visible = static_cast<long>(StripColourCodes(text).size());
  // A text too wide to centre starts at the left edge.
  const long spaces = visible >= 80 ? 0 : 39 - visible / 2;
  return Text(static_cast<std::size_t>(spaces), ' ') + text;
}

}  // namespace doorkit
