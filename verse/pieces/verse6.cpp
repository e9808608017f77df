// Mirewick: ringing an old number to hear one's own voice on the machine.
#include "verse/pieces.h"

// Hands out one poem as a function-local static: the first call builds it, later calls return the
// same object, and the reference stays good for the rest of the run. With a single entry in Pages,
// the viewer treats its first page as the last and waits for kLastPageKey there.
const verse::Piece& verse::pieces::Verse6() {
  // clang-format off
  static const Piece piece{
      .Handle = "Mirewick",
      .Title = "After the Tone",
      .Pages = {
          {.Lines = {
               "  Leave a message after the tone,",
               "  says my own voice, years younger,",
               "  taped in a flat I gave up last June.",
               "  Nobody rings that number now",
               "  but me, late, from a phone box,",
               "  to hear him tell me I am out",
               "  and that he'll get back to me.",
               "  ",
               "  He never does.",
               "  ",
               "  Still, I leave the tape a breath,",
               "  the length of one long beep,",
               "  in case he has something to say.",
           },
           .OpeningRuleWidth = 79,
           .ClosingRuleWidth = 80},
      },
  };
  // clang-format on
  return piece;
}
