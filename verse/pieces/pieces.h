#pragma once
// Every piece by a name of its own, so that one program can hold all seven side by side.
// A deliverable links one of them and reaches it through ThisPiece().

#include "verse/piece.h"

namespace verse::pieces {

const Piece& Verse1();
const Piece& Verse2();
const Piece& Verse3();
const Piece& Verse4();
const Piece& Verse5();
const Piece& Verse6();
const Piece& Verse7();

}  // namespace verse::pieces
