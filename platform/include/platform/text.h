#pragma once
// Texts of the emulated PC: 8-bit strings in code page 437, and key texts.

#include <cstdint>
#include <string>
#include <string_view>

namespace platform {

// A text is a string of code page 437 bytes with its own length.
using Text = std::string;

// The result of a key read: empty when no key is waiting, one character for an
// ordinary key, or character 0 followed by the scan code for an extended key.
using KeyText = std::string;

inline KeyText OrdinaryKey(std::uint8_t ch) { return KeyText(1, static_cast<char>(ch)); }
inline KeyText ExtendedKey(std::uint8_t scan) { return KeyText{'\0', static_cast<char>(scan)}; }

// PC scan codes of the extended keys the keyboard produces.
namespace scan {
inline constexpr std::uint8_t kAltEsc = 1;
inline constexpr std::uint8_t kShiftTab = 15;
inline constexpr std::uint8_t kF1 = 59;  // F1..F10 are 59..68
inline constexpr std::uint8_t kF10 = 68;
inline constexpr std::uint8_t kHome = 71;
inline constexpr std::uint8_t kUp = 72;
inline constexpr std::uint8_t kPgUp = 73;
inline constexpr std::uint8_t kLeft = 75;
inline constexpr std::uint8_t kRight = 77;
inline constexpr std::uint8_t kEnd = 79;
inline constexpr std::uint8_t kDown = 80;
inline constexpr std::uint8_t kPgDn = 81;
inline constexpr std::uint8_t kIns = 82;
inline constexpr std::uint8_t kDel = 83;
inline constexpr std::uint8_t kShiftF1 = 84;  // Shift-F1..F10 are 84..93
inline constexpr std::uint8_t kCtrlF1 = 94;   // Ctrl-F1..F10 are 94..103
inline constexpr std::uint8_t kAltF1 = 104;   // Alt-F1..F10 are 104..113
inline constexpr std::uint8_t kF11 = 133;
inline constexpr std::uint8_t kF12 = 134;
}  // namespace scan

inline std::uint8_t Byte(char c) { return static_cast<std::uint8_t>(c); }

}  // namespace platform
