// Tolvan: a dated note from the apple harvest, and what spring will make of it.
#include "verse/pieces.h"

// Builds a two-page piece on the first call and returns a reference to that same object on every
// later one, so callers may keep the reference until the program's static objects are destroyed.
// The title and lines are views of string literals, which outlive the piece; a view of a temporary
// string put here would dangle. Stanza breaks are lines of two spaces, entries of their own in the
// list, and the title carries no indent because the page writes that itself.
const verse::Piece& verse::pieces::Verse2() {
  // clang-format off
  static const Piece piece{
      .Handle = "Tolvan",
      .Title = "Notes from the Orchard",
      .Pages = {
          {.Lines = {
               "  10/17/93",
               "  ",
               "  Frost last night. The ladders stood all day",
               "  white on their rungs like something written",
               "  that none of us could read.",
               "  ",
               "  Father counted crates and got a new number",
               "  every time, and laughed, and counted again.",
               "  ",
               "  Mother says the russets keep till Easter",
               "  if each is wrapped in newspaper. So we did.",
               "  ",
               "  Two hundred apples, each one in the news:",
               "  a flood far away, a football score,",
               "  the price of bread. There was a wedding",
               "  on the last page. I put that one on top.",
               "  ",
           },
           .OpeningRuleWidth = 48,
           .ClosingRuleWidth = 48},
          {.Lines = {
               "  In spring we'll unwrap them one by one",
               "  ",
               "  and read the whole winter backwards.",
               "    Some gone soft. Some gone sweet.",
               "  ",
               "  The wedding, I think, will keep best.",
               "    Nobody will remember whose it was.",
               "  ",
               "  We'll eat it anyway, and say it's good.",
           },
           .OpeningRuleWidth = 48,
           .ClosingRuleWidth = 48},
      },
  };
  // clang-format on
  return piece;
}
