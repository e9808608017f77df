// Brackfen: the craft of a wall without mortar, one unbroken course of lines.
#include "verse/pieces.h"

// Holds a one-page piece in a function-local static, so its vectors are filled once, when the
// piece is first asked for, and the language makes that first call safe across threads. The
// fifteen lines run without a spacer entry, so the page has no stanza break. Each line carries its
// own two-space indent, since lines are written unchanged. Both rule widths are set explicitly
// because a width left out would fall back to 0.
const verse::Piece& verse::pieces::Verse3() {
  // clang-format off
  static const Piece piece{
      .Handle = "Brackfen",
      .Title = "Drystone Wall",
      .Pages = {
          {.Lines = {
               "  Lift it. Feel for the face. Every stone has one,",
               "  a flat it turns to the weather and a belly it keeps back.",
               "  Set it belly-in, the long end into the heart of the wall,",
               "  and never one on one nor two on two: cross every joint.",
               "  Fill the middle with hearting, the fist-sized, the shards,",
               "  the broken mouths of stones that came apart in the lifting.",
               "  No mortar. Nothing holds it but its own weight leaning in,",
               "  the way a flock stands in snow with its back to the wind.",
               "  My grandfather walled this fell and his father before him,",
               "  and I find their thumbprints under the lichen. I find",
               "  where they were tired, where the courses wander",
               "  and a through-stone goes in crooked at the end of a day.",
               "  I leave those. A wall should say who built it and how long.",
               "  Top it with copes set on edge like a row of grey books,",
               "  and walk away. The fell will read them for a hundred years.",
           },
           .OpeningRuleWidth = 58,
           .ClosingRuleWidth = 58},
      },
  };
  // clang-format on
  return piece;
}
