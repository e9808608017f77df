#pragma once
// The viewer program of the literature deliverables: title card, the pages
// of the piece and the signature line, each faded in once it stands.

#include <cstdint>
#include <string_view>

#include "platform/machine.h"
#include "verse/piece.h"

namespace verse {

inline constexpr std::string_view kLiteratureLine = "Quillharbour Literature";
inline constexpr std::string_view kSignatureSeparator = "/";
inline constexpr std::string_view kSignatureGroupWord = "Quillharbour ";
inline constexpr int kTitleCardRuleWidth = 23;
inline constexpr int kTitleCardIndent = 26;
inline constexpr int kHandleLastColumn = 41;
inline constexpr std::string_view kTitleIndent = "  ";
inline constexpr std::string_view kNextPageKey = "\r";
inline constexpr std::string_view kLastPageKey = "\x1b";

// A dashed rule that glows at its ends: colours 15, 7, 8 ..., 7, 15, its
// dashes in columns leading_spaces + 1 to leading_spaces + width; then a new
// line. Leaves colour 15 set.
void WriteGlowRule(platform::Screen& screen, int width, int leading_spaces);

// A word of at least 4 characters, bright at its ends and dark in the middle:
// colours 11, 3, 8 ..., 3, 11; then a new line.
void WriteShadedWord(platform::Screen& screen, std::string_view word, int leading_spaces);

// The whole program on a machine: ends ordinarily after the signature pause.
void RunViewer(platform::Machine& machine, const Piece& piece);

}  // namespace verse
