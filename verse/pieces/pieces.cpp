/*
 * Maps a deliverable number to its piece: 1 calls Verse1 through index 0, and numbers outside 1 to
 * 7 throw std::out_of_range.
 */
#include "verse/pieces.h"

#include <array>
#include <stdexcept>

namespace verse::pieces {

const Piece& OfDeliverable(int number) {
  static constexpr std::array kPieces = {&Verse1, &Verse2, &Verse3, &Verse4, &Verse5, &Verse6, &Verse7};
  if (number < 1 || number > static_cast<int>(kPieces.size())) throw std::out_of_range("no such deliverable");
  return kPieces[static_cast<std::size_t>(number - 1)]();
}

}  // namespace verse::pieces
