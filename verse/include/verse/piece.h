#pragma once
// The content of one literature deliverable.

#include <cstdint>
#include <string_view>
#include <vector>

namespace verse {

struct PiecePage {
  std::vector<std::string_view> Lines;  // each written unchanged, leading spaces included
  std::int16_t OpeningRuleWidth = 0;    // the glow rules above and below the title
  std::int16_t ClosingRuleWidth = 0;    // the glow rule after the last line
};

struct Piece {
  std::string_view Handle;  // the author's handle
  std::string_view Title;   // without the two spaces a page writes before it
  std::vector<PiecePage> Pages;
};

}  // namespace verse
