#include "verse/glyph_text.h"

#include <string>

namespace verse {
namespace {

constexpr std::int16_t kRecordBytes = 2;
constexpr std::int32_t kLastRecord = 32767;  // the records are numbered in 16 bits
constexpr int kBandRows = 16;
constexpr std::uint8_t kLastSpaceCode = 32;
// The start-record table: the entry of code c is record c - kTableBias.
constexpr std::int32_t kTableBias = 29;

// One record of the glyph file. A glyph file is outside input, so a record
// number it yields may lie beyond what 16-bit records can number.
std::int16_t ReadRecord(platform::Machine& machine, std::int16_t file_number, std::int64_t record) {
  if (record > kLastRecord) {
    machine.RaiseError(platform::kBadRecordNumber, "GET #" + std::to_string(file_number));
    return 0;
  }
  if (record < 1) record = 0;  // the file layer reports it
  return machine.files().GetInt16(file_number, static_cast<std::int32_t>(record));
}

// One column of one band. Coordinates are wide: a large offset or band count
// only puts the column off the screen.
void DrawColumn(platform::Machine& machine, std::int64_t x, std::int64_t y, int colour, std::int16_t word) {
  if (!machine.graphics_mode()) {
    // The text mode has no pixels to draw; a handler that resumes draws nothing.
    machine.RaiseError(platform::kIllegalFunctionCall, "LINE");
    return;
  }
  machine.pixels().DrawVerticalLine(x, y, y + kBandRows - 1, colour, static_cast<std::uint16_t>(word));
}

}  // namespace

void OpenGlyphFile(platform::Machine& machine, const platform::Text& name, const std::int16_t& file_number) {
  machine.files().Open(name, platform::FileMode::kRandom, file_number, kRecordBytes);
}

void DrawGlyphString(platform::Machine& machine, const platform::Text& text, const std::int16_t& x,
                     const std::int16_t& y, const std::int16_t& colour, const std::int16_t& file_number) {
  const std::int16_t bands = ReadRecord(machine, file_number, 1);
  const std::int16_t space_advance = ReadRecord(machine, file_number, 2);
  const std::int16_t glyph_gap = ReadRecord(machine, file_number, 3);
  if (bands < 1) return;  // no valid glyph file: nothing to draw

  // The start records and the band count are 16-bit, so however a file sets
  // them a glyph costs fewer than (next - start) + bands reads, under 100000.
  std::int64_t offset = 0;
  for (char ch : text) {
    const std::uint8_t code = platform::Byte(ch);
    if (code <= kLastSpaceCode) {
      offset += space_advance;
      continue;
    }
    const std::int64_t start = ReadRecord(machine, file_number, code - kTableBias);
    const std::int64_t next = ReadRecord(machine, file_number, code - kTableBias + 1);
    for (std::int64_t column = start; column <= next - 1; column += bands) {
      for (std::int64_t band = 0; band < bands; ++band) {
        const std::int16_t word = ReadRecord(machine, file_number, column + band);
        DrawColumn(machine, x + offset, y + kBandRows * band, colour, word);
      }
      ++offset;
    }
    offset += glyph_gap;
  }
}

}  // namespace verse
