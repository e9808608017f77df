#pragma once
// Text drawn pixel by pixel in a proportional bitmap font held by a glyph
// file: a file of 2-byte records (low byte first), numbered from 1:
//   1        band count A: a glyph is A bands of 16 pixel rows
//   2        space advance, in pixels, for the codes 0 to 32
//   3        glyph gap, in pixels, after each glyph of the codes 33 to 255
//   c - 29   start record of the glyph of code c (33 to 255); the entry
//            after it is where the glyph ends
//   then     the glyphs' columns, left to right, A words each, top band first;
//            bit 15 of a word is its band's top pixel row, bit 0 the bottom one

#include <cstdint>

#include "platform/machine.h"
#include "platform/text.h"

namespace verse {

// Opens the glyph file `name` for random access by record under `file_number`.
void OpenGlyphFile(platform::Machine& machine, const platform::Text& name, const std::int16_t& file_number);

// Draws `text` from the glyph file open under `file_number`, its first glyph's
// top left pixel at (x, y), in `colour`. Every record is read from the file
// when it is needed, nothing is kept from one call to the next; 1 bits set
// pixels, 0 bits leave them as they are, and what falls off the screen is not
// drawn.
void DrawGlyphString(platform::Machine& machine, const platform::Text& text, const std::int16_t& x,
                     const std::int16_t& y, const std::int16_t& colour, const std::int16_t& file_number);

}  // namespace verse
