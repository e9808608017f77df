#pragma once
// The colours a terminal numbers: the 16 ANSI colours, which a PC-minded
// terminal shows as the PC's own, the 6x6x6 cube and the grey ramp.

#include <array>
#include <cstdint>

#include "platform/colour.h"

namespace platform::term {

// ANSI colour n (black, red, green, yellow, blue, magenta, cyan, white, then
// the bright forms) is PC colour kAnsiToPc[n].
inline constexpr std::array<std::uint8_t, 16> kAnsiToPc = {0, 4,  2,  6,  1, 5,  3,  7,
                                                           8, 12, 10, 14, 9, 13, 11, 15};

// The levels of one axis of the 256-colour cube.
inline constexpr std::array<std::uint8_t, 6> kCubeLevels = {0, 95, 135, 175, 215, 255};

// The colour of a 256-colour index, with 0-15 as the PC colours.
constexpr Rgb IndexedColour(int index) {
  if (index < 0 || index > 255) return Rgb{};
  if (index < 16) return kStandardColours[kAnsiToPc[static_cast<std::size_t>(index)]];
  if (index < 232) {
    int i = index - 16;
    return Rgb{kCubeLevels[static_cast<std::size_t>(i / 36)],
               kCubeLevels[static_cast<std::size_t>(i / 6 % 6)],
               kCubeLevels[static_cast<std::size_t>(i % 6)]};
  }
  auto grey = static_cast<std::uint8_t>(8 + 10 * (index - 232));
  return Rgb{grey, grey, grey};
}

}  // namespace platform::term
