#pragma once
// The seven pieces, each by a name of its own; deliverable verseN shows piece N.

#include "verse/piece.h"

namespace verse::pieces {

const Piece& Verse1();
const Piece& Verse2();
const Piece& Verse3();
const Piece& Verse4();
const Piece& Verse5();
const Piece& Verse6();
const Piece& Verse7();

// The piece of deliverable `number` (1 to 7).
const Piece& OfDeliverable(int number);

}  // namespace verse::pieces
