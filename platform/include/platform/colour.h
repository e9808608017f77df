#pragma once
// Colours as a display shows them.

#include <array>
#include <cstdint>

namespace platform {

struct Rgb {
  std::uint8_t r = 0, g = 0, b = 0;
  bool operator==(const Rgb&) const = default;
};

// The standard 16 colours of a PC text screen: black, blue, green, cyan, red,
// magenta, brown, white and their bright forms.
inline constexpr std::array<Rgb, 16> kStandardColours = {{
    {0, 0, 0},
    {0, 0, 170},
    {0, 170, 0},
    {0, 170, 170},
    {170, 0, 0},
    {170, 0, 170},
    {170, 85, 0},
    {170, 170, 170},
    {85, 85, 85},
    {85, 85, 255},
    {85, 255, 85},
    {85, 255, 255},
    {255, 85, 85},
    {255, 85, 255},
    {255, 255, 85},
    {255, 255, 255},
}};

// A colour as the VGA's DAC holds it: levels of 6 bits, 0 (dark) to 63
// (full), red, green and blue in this order, the order the DAC counts them.
using DacLevels = std::array<std::uint8_t, 3>;

// The colour numbers of the PC text screen, as programs set them.
namespace colour {
inline constexpr int kBlack = 0;
inline constexpr int kBlue = 1;
inline constexpr int kGreen = 2;
inline constexpr int kCyan = 3;
inline constexpr int kRed = 4;
inline constexpr int kMagenta = 5;
inline constexpr int kBrown = 6;
inline constexpr int kLightGrey = 7;
inline constexpr int kDarkGrey = 8;
inline constexpr int kLightBlue = 9;
inline constexpr int kLightGreen = 10;
inline constexpr int kLightCyan = 11;
inline constexpr int kLightRed = 12;
inline constexpr int kLightMagenta = 13;
inline constexpr int kYellow = 14;
inline constexpr int kWhite = 15;
// Added to a foreground: the character blinks.
inline constexpr int kBlink = 16;
}  // namespace colour

}  // namespace platform
