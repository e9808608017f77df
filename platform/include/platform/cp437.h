#pragma once
// Code page 437 and Unicode.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace platform {

// The character a PC shows for a code page 437 byte; 0 and 255 show as spaces,
// 1 to 31 and 127 as their screen glyphs.
char32_t Cp437ToUnicode(std::uint8_t ch);

// The code page 437 byte for a Unicode character, where it has one. ASCII
// control characters map to themselves, as a keyboard produces them.
std::optional<std::uint8_t> UnicodeToCp437(char32_t cp);

// UTF-8 of the characters a text shows; control bytes become their glyphs.
std::string Cp437ToUtf8(std::string_view text);

// UTF-8 of a file name: like Cp437ToUtf8, but bytes below 32 stay themselves.
std::string Cp437NameToUtf8(std::string_view text);

void AppendUtf8(std::string& out, char32_t cp);

}  // namespace platform
