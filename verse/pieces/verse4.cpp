// Tolvan: a flood in the house. The first line says the title again, as the telling
// begins with it.
#include "verse/pieces.h"

const verse::Piece& verse::pieces::Verse4() {
  // clang-format off
  static const Piece piece{
      .Handle = "Tolvan",
      .Title = "A River in the Front Room",
      .Pages = {
          {.Lines = {
               "  A River in the Front Room",
               "  is not a thing you plan for, Mother said.",
               "  ",
               "  It came under the door at night like a cat.",
               "  ",
               "  It sat in Father's chair up to the arms.",
               "  ",
               "  It read the bottom shelf and left it swollen.",
               "  ",
               "  At first light we stood on the stairs and saw",
               "  the mirror full of water, full of sky,",
               "  and nobody spoke, because it was so lovely",
               "  and we were ashamed to say so. Then we swept.",
               "  We swept for days. I still find it in books.",
           },
           .OpeningRuleWidth = 56,
           .ClosingRuleWidth = 56},
      },
  };
  // clang-format on
  return piece;
}
