/*
 * Checks the door kit's text functions against tables of worked input and output: building a
 * colour escape sequence from two numbers, removing inline colour codes, and centring a line. A
 * sequence depends on the kit's AnsiEnabled state, so those tests make a fresh Rig and set the
 * flag before they expect output. The other two are called on the class and need no rig.
 */
#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "rig.h"

namespace doorkit::testing {
namespace {

struct SgrCase {
  std::int16_t foreground;
  std::int16_t background;
  std::string body;  // empty: no sequence at all
};

class SgrSequenceBodies : public ::testing::TestWithParam<SgrCase> {};

// ctest lists each case by its values, the same in every build.
void PrintTo(const SgrCase& c, std::ostream* os) {
  *os << "foreground " << c.foreground << ", background " << c.background;
}

TEST_P(SgrSequenceBodies, BuildsTheBody) {
  const SgrCase& c = GetParam();
  Rig rig;
  rig.kit.state().AnsiEnabled = -1;
  const std::string want = c.body.empty() ? "" : "\x1b[" + c.body + "m";
  EXPECT_EQ(rig.kit.SgrSequence(c.foreground, c.background), want);
}

// Foreground 28 is 16 + 8 + 4: the 8 gives part 1, the 16 gives part 5 and the 4 gives 31, after
// the leading 0 that resets. The pairs 7,0 and 0,0 and 0,7 have short bodies of their own.
INSTANTIATE_TEST_SUITE_P(WorkedBodies, SgrSequenceBodies,
                         ::testing::Values(SgrCase{7, 0, "0"}, SgrCase{7, 1, "0;37;44"}, SgrCase{0, 0, "0;8"},
                                           SgrCase{0, 7, "0;7"}, SgrCase{0, 3, "0;30;46"},
                                           SgrCase{8, 0, "0;1;30;40"}, SgrCase{14, 1, "0;1;33;44"},
                                           SgrCase{15, 7, "0;1;37;47"}, SgrCase{16, 0, "0;5;30;40"},
                                           SgrCase{23, 0, "0;5;37;40"}, SgrCase{28, 0, "0;1;5;31;40"},
                                           SgrCase{31, 7, "0;1;5;37;47"}));

INSTANTIATE_TEST_SUITE_P(
    Edges, SgrSequenceBodies,
    ::testing::Values(SgrCase{32, 0, ""}, SgrCase{0, 8, ""},
                      // Bright or blinking black and blinking white are no special pairs.
                      SgrCase{24, 0, "0;1;5;30;40"}, SgrCase{7, 3, "0;37;46"},
                      // A negative colour adds no part.
                      SgrCase{-1, 0, "0;40"}, SgrCase{4, -1, "0;31;"}));

TEST(SgrSequence, NothingWhileAnsiIsOffAndAnyNonZeroCountsAsOn) {
  Rig rig;
  // AnsiEnabled keeps its starting value here, so pairs inside and just outside the ranges alike
  // give nothing.
  for (std::int16_t fg = -2; fg <= 33; ++fg) {
    for (std::int16_t bg = -1; bg <= 8; ++bg) EXPECT_EQ(rig.kit.SgrSequence(fg, bg), "") << fg << "," << bg;
  }
  rig.kit.state().AnsiEnabled = 1;
  EXPECT_EQ(rig.kit.SgrSequence(31, 7), "\x1b[0;1;5;37;47m");
}

// A mark takes the byte after it along, but a second mark starts the code anew: in \x03\x03AB both
// marks and the A go, leaving B. A mark at the end goes alone.
TEST(StripColourCodes, DropsEachCodeWhole) {
  const struct {
    std::string text;
    std::string want;
  } cases[] = {
      {"", ""},
      {"plain text", "plain text"},
      {"\x03", ""},
      {"ab\x03", "ab"},
      {"\x03\x03"
       "AB",
       "B"},
      {"A\x03"
       "1B",
       "AB"},
      {"\x03"
       "1hi\x03"
       "Dthere",
       "hithere"},
      {"\x03\x03\x03xy", "y"},
  };
  for (const auto& c : cases) EXPECT_EQ(DoorKit::StripColourCodes(c.text), c.want) << c.text;
}

// The count is 39 less half the visible length, rounded down and held at zero: 21 characters give
// 39 - 10 = 29.
TEST(CentreText, LeadsWithSpacesForTheVisibleLength) {
  const struct {
    std::string text;
    std::size_t want_spaces;
  } cases[] = {
      {"", 39},
      {"x", 39},
      {"ab", 38},
      {"(**CARRIER DROPPED**)", 29},
      {"\x03"
       "4ab",
       38},  // the code stays in the text but is not counted
      {std::string(78, 'w'), 0},
      {std::string(79, 'w'), 0},
      {std::string(100, 'w'), 0},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(DoorKit::CentreText(c.text), std::string(c.want_spaces, ' ') + c.text) << c.text;
  }
}

}  // namespace
}  // namespace doorkit::testing
