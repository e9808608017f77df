// Tolvan: a grandmother at the washing line, in short lines and small stanzas.
#include "verse/pieces.h"

// Supplies a one-page poem as fixed data, built on the first call and kept until the program ends,
// so each caller gets a reference to the same object and must not free it. Stanza breaks are lines
// holding just the two-space indent, and the rules above and below the text share one width.
const verse::Piece& verse::pieces::Verse5() {
  // clang-format off
  static const Piece piece{
      .Handle = "Tolvan",
      .Title = "Pegging Out Sheets",
      .Pages = {
          {.Lines = {
               "  Grandmother pegs out sheets",
               "  as if she were setting sail,",
               "  one peg in her mouth, always.",
               "  ",
               "  The wind gets in them",
               "  and the whole yard leans east.",
               "  ",
               "  She does not let go.",
               "  ",
               "  Ninety years of Mondays,",
               "  half the linen of the parish",
               "  folded square by those hands.",
               "  ",
               "  When she goes, I think,",
               "  she will go like this:",
               "  ",
               "  bright, and pulling, and gone.",
           },
           .OpeningRuleWidth = 56,
           .ClosingRuleWidth = 56},
      },
  };
  // clang-format on
  return piece;
}
