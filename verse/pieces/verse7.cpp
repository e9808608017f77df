// Brackfen: a quarryman speaks to the sea that takes the same cliff he does.
#include "verse/pieces.h"

const verse::Piece& verse::pieces::Verse7() {
  // clang-format off
  static const Piece piece{
      .Handle = "Brackfen",
      .Title = "The Quarryman Answers the Tide",
      .Pages = {
          {.Lines = {
               "  You take the headland grain by grain.",
               "  I take it by the ton, with black powder",
               "  and a crowbar and a cart, and sell it.",
               "  You grind yours to sand for nothing.",
               "  We are both of us thieves of the rock.",
               "  But you will be here when my hands are",
               "  lime in the churchyard, still at it,",
               "  so take your time. I am taking mine.",
               "  Between us, the cliff will not last.",
           },
           .OpeningRuleWidth = 48,
           .ClosingRuleWidth = 48},
      },
  };
  // clang-format on
  return piece;
}
