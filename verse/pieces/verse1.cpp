// Mirewick: a night caller to the operator, then the morning after.
// The gap in line 4 is the wire running out across the county, the indented lines drift
// off as the voices in the copper do, and line 17 runs past the edge of the screen so that
// its last word stands by itself on the next row.
#include "verse/pieces.h"

const verse::Piece& verse::pieces::Verse1() {
  // clang-format off
  static const Piece piece{
      .Handle = "Mirewick",
      .Title = "Letters to the Night Operator",
      .Pages = {
          {.Lines = {
               " Operator, it is late again. Every window on Harrow Street has gone out,",
               " and I am the one who rings at three and asks for nobody, and you stay on.",
               " You say number please, and I say nothing, and between us the long wire",
               " runs out across the county                  and comes back with rain in it.",
               " ",
               " Listen.   There are voices in the copper tonight,",
               " a cousin of the static, a whole parish of small weather,",
               " and somewhere under it a kettle coming to the boil,",
               "               or a wireless left on in a kitchen",
               "                         two streets and forty years away.",
               " You never tell me where you sit. I picture a long desk,",
               " a lamp with a green shade, a board of little brass mouths,",
               " and you with one cord lifted, deciding who gets through.",
               " ",
               " Here is what I rang to say, the thing I never get to:",
               "  ",
               " I haven't slept since March. The dark moved in and hung its coat up,  and I am alone.",
               "          and all I want is one voice at this hour that wants nothing from me",
               "                         but the next word.",
               " ",
               "                         Hold the line. Please, hold the line.",
           },
           .OpeningRuleWidth = 79,
           .ClosingRuleWidth = 80},
          {.Lines = {
               " By six the starlings are on the wire and you're gone.",
               " A brighter voice says number please, and means it.",
               " I put the receiver down as gently as a cup.",
               " ",
               " Tonight I will ring again, and you will answer,",
               " ",
               " because you always answer. That is the whole of it.",
           },
           .OpeningRuleWidth = 79,
           .ClosingRuleWidth = 80},
      },
  };
  // clang-format on
  return piece;
}
