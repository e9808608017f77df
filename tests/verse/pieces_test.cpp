// Every piece held against the shape of its deliverable. The viewer writes each line unchanged,
// so a line one character too long, a stray space or a missing blank line shows on screen as a
// wrong row: the table below is what the seven screens must look like.
#include "verse/pieces.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <map>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

namespace {

// What the first line of a page holds beyond ordinary words.
enum class FirstLine { kWords, kDate, kTitleAgain };

// What one page must measure. The table fills it with designated initializers, which C++ requires
// in declaration order, so moving a field here means reordering the entries in Shapes(). Fields
// with a default may be left out of an entry.
struct PageShape {
  std::size_t line_count;
  // A line listed here is compared whole with its spaces and skips the checks made on lines with
  // words.
  std::map<std::size_t, std::string_view> space_lines = {};    // line number from 1 -> its spaces
  std::size_t leading_spaces;                                  // of every line with words, but...
  std::map<std::size_t, std::size_t> leading_exceptions = {};  // ...these lines
  std::size_t longest;
  // Counted from 1, which leaves 0 free to switch the check off.
  std::size_t longest_line = 0;  // 0 where any line may be the longest
  // Counts screen rows, not lines. The first page of verse1 has 21 lines, one of them 86
  // characters long and so two rows high: 22 rows, plus 3 above and 1 below, make 26.
  std::size_t rows_filled;       // from the opening rule down to the closing rule
  std::int16_t opening_rule_width;
  std::int16_t closing_rule_width;
  // A line that is not listed must have single spaces between its words.
  std::map<std::size_t, std::size_t> wide_gaps = {};  // line -> its one run of spaces between words
  FirstLine first_line = FirstLine::kWords;
};

struct PieceShape {
  std::string_view deliverable;
  // Holds the function rather than the piece, so building the table calls none of them; the test
  // body makes the call.
  const verse::Piece& (*piece)();
  std::string_view handle;
  std::size_t title_length;
  std::vector<PageShape> pages;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// PieceShape. It puts the deliverable's name into failure messages.
void PrintTo(const PieceShape& shape, std::ostream* os) { *os << shape.deliverable; }

// Gives all the listed lines the same spaces. The map keeps views, not copies, so the characters
// passed in must outlive the table, as string literals do.
std::map<std::size_t, std::string_view> Spaces(std::string_view spaces, std::vector<std::size_t> lines) {
  std::map<std::size_t, std::string_view> result;
  for (std::size_t line : lines) result[line] = spaces;
  return result;
}

const std::vector<PieceShape>& Shapes() {
  // Built on the first call and kept until the program ends, so the returned reference stays
  // valid.
  static const std::vector<PieceShape> shapes{
      {.deliverable = "verse1",
       .piece = verse::pieces::Verse1,
       .handle = "Mirewick",
       .title_length = 29,
       .pages = {{.line_count = 21,
                  .space_lines = {{5, " "}, {14, " "}, {16, "  "}, {20, " "}},
                  .leading_spaces = 1,
                  .leading_exceptions = {{9, 15}, {10, 25}, {18, 10}, {19, 25}, {21, 25}},
                  .longest = 86,
                  .longest_line = 17,
                  .rows_filled = 26,
                  .opening_rule_width = 79,
                  .closing_rule_width = 80,
                  .wide_gaps = {{4, 18}, {6, 3}, {17, 2}}},
                 {.line_count = 7,
                  .space_lines = Spaces(" ", {4, 6}),
                  .leading_spaces = 1,
                  .longest = 54,
                  .rows_filled = 11,
                  .opening_rule_width = 79,
                  .closing_rule_width = 80}}},
      {.deliverable = "verse2",
       .piece = verse::pieces::Verse2,
       .handle = "Tolvan",
       .title_length = 22,
       .pages = {{.line_count = 17,
                  .space_lines = Spaces("  ", {2, 6, 9, 12, 17}),
                  .leading_spaces = 2,
                  .longest = 45,
                  .rows_filled = 21,
                  .opening_rule_width = 48,
                  .closing_rule_width = 48,
                  .first_line = FirstLine::kDate},
                 {.line_count = 9,
                  .space_lines = Spaces("  ", {2, 5, 8}),
                  .leading_spaces = 2,
                  .leading_exceptions = {{4, 4}, {7, 4}},
                  .longest = 41,
                  .rows_filled = 13,
                  .opening_rule_width = 48,
                  .closing_rule_width = 48}}},
      {.deliverable = "verse3",
       .piece = verse::pieces::Verse3,
       .handle = "Brackfen",
       .title_length = 13,
       .pages = {{.line_count = 15,
                  .leading_spaces = 2,
                  .longest = 61,
                  .rows_filled = 19,
                  .opening_rule_width = 58,
                  .closing_rule_width = 58}}},
      {.deliverable = "verse4",
       .piece = verse::pieces::Verse4,
       .handle = "Tolvan",
       .title_length = 25,
       .pages = {{.line_count = 14,
                  .space_lines = Spaces("  ", {3, 5, 7, 9}),
                  .leading_spaces = 2,
                  .longest = 47,
                  .rows_filled = 18,
                  .opening_rule_width = 56,
                  .closing_rule_width = 56,
                  .first_line = FirstLine::kTitleAgain}}},
      {.deliverable = "verse5",
       .piece = verse::pieces::Verse5,
       .handle = "Tolvan",
       .title_length = 18,
       .pages = {{.line_count = 17,
                  .space_lines = Spaces("  ", {4, 7, 9, 13, 16}),
                  .leading_spaces = 2,
                  .longest = 32,
                  .rows_filled = 21,
                  .opening_rule_width = 56,
                  .closing_rule_width = 56}}},
      {.deliverable = "verse6",
       .piece = verse::pieces::Verse6,
       .handle = "Mirewick",
       .title_length = 14,
       .pages = {{.line_count = 13,
                  .space_lines = Spaces("  ", {8, 10}),
                  .leading_spaces = 2,
                  .longest = 38,
                  .rows_filled = 17,
                  .opening_rule_width = 79,
                  .closing_rule_width = 80}}},
      {.deliverable = "verse7",
       .piece = verse::pieces::Verse7,
       .handle = "Brackfen",
       .title_length = 30,
       .pages = {{.line_count = 9,
                  .leading_spaces = 2,
                  .longest = 41,
                  .rows_filled = 13,
                  .opening_rule_width = 48,
                  .closing_rule_width = 48}}},
  };
  return shapes;
}

// The width at which a line wraps when its rows are counted.
constexpr std::size_t kColumns = 80;

// Position of the first character outside 32 to 126, or npos.
std::size_t FirstUnprintable(std::string_view text) {
  // Works whether char is signed or not: a byte above 127 is either negative and below 32, or
  // above 126.
  auto it = std::find_if(text.begin(), text.end(), [](char c) { return c < 32 || c > 126; });
  return it == text.end() ? std::string_view::npos : static_cast<std::size_t>(it - text.begin());
}

// The runs of more than one space between the words of a line, in order.
std::vector<std::size_t> WideRunsBetweenWords(std::string_view line) {
  std::vector<std::size_t> runs;
  // Starts at the first word so that leading spaces are not counted as a run. An empty line or one
  // of spaces gives npos and an empty result.
  std::size_t at = line.find_first_not_of(' ');
  while (at != std::string_view::npos) {
    std::size_t run_start = line.find(' ', at);
    if (run_start == std::string_view::npos) break;
    at = line.find_first_not_of(' ', run_start);
    if (at == std::string_view::npos) break;  // trailing spaces are checked on their own
    // In "  a   b c" the run after a spans positions 3 to 5 and is stored as 3; the single space
    // after b is passed over.
    if (at - run_start > 1) runs.push_back(at - run_start);
  }
  return runs;
}

// Two spaces and a date mm/dd/yy with a real month and day.
bool IsDateLine(const std::string& line) {
  // The length is tested first, which keeps the fixed positions read here and below inside the
  // string.
  if (line.size() != 10 || line.compare(0, 2, "  ") != 0 || line[4] != '/' || line[7] != '/') {
    return false;
  }
  // Digits are confirmed before the arithmetic below, which relies on each character minus '0'
  // being 0 to 9.
  for (std::size_t i : {2u, 3u, 5u, 6u, 8u, 9u}) {
    if (line[i] < '0' || line[i] > '9') return false;
  }
  const int month = (line[2] - '0') * 10 + (line[3] - '0');
  const int day = (line[5] - '0') * 10 + (line[6] - '0');
  return month >= 1 && month <= 12 && day >= 1 && day <= 31;
}

class PieceShapeTest : public testing::TestWithParam<PieceShape> {};

TEST_P(PieceShapeTest, PieceFitsTheShapeOfItsDeliverable) {
  const PieceShape& shape = GetParam();
  const verse::Piece& piece = shape.piece();

  EXPECT_EQ(piece.Handle, shape.handle);
  EXPECT_EQ(piece.Title.size(), shape.title_length) << piece.Title;
  // Stops the test here, because front() and back() on an empty title are undefined.
  ASSERT_FALSE(piece.Title.empty());
  EXPECT_NE(piece.Title.front(), ' ');
  EXPECT_NE(piece.Title.back(), ' ');
  EXPECT_EQ(FirstUnprintable(piece.Title), std::string_view::npos) << piece.Title;
  // Must be an ASSERT: the loop uses one index for both page lists.
  ASSERT_EQ(piece.Pages.size(), shape.pages.size());

  for (std::size_t page_index = 0; page_index < shape.pages.size(); ++page_index) {
    SCOPED_TRACE("page " + std::to_string(page_index + 1));
    const verse::PiecePage& page = piece.Pages[page_index];
    const PageShape& want = shape.pages[page_index];

    EXPECT_EQ(page.OpeningRuleWidth, want.opening_rule_width);
    EXPECT_EQ(page.ClosingRuleWidth, want.closing_rule_width);
    // Also guards the later reads of Lines.front() and of the longest line by its number.
    ASSERT_EQ(page.Lines.size(), want.line_count);

    std::size_t longest = 0;
    std::size_t rows = 3 + 1;  // opening rule, title, rule; closing rule
    for (std::size_t number = 1; number <= page.Lines.size(); ++number) {
      const std::string_view line = page.Lines[number - 1];
      SCOPED_TRACE("line " + std::to_string(number) + ": \"" + std::string(line) + "\"");
      EXPECT_EQ(FirstUnprintable(line), std::string_view::npos);
      // Length and rows are taken before the branch for lines of spaces leaves the iteration, so
      // those lines count too.
      longest = std::max(longest, line.size());
      // Division rounded up, with at least one row for an empty line: 80 characters give 1, 81
      // give 2 and 86 give 2.
      rows += std::max<std::size_t>(1, (line.size() + kColumns - 1) / kColumns);

      if (auto spaces = want.space_lines.find(number); spaces != want.space_lines.end()) {
        EXPECT_EQ(line, spaces->second);
        continue;
      }
      const std::size_t leading = line.find_first_not_of(' ');
      // Past this point the line holds a word, so line.back() below is defined.
      ASSERT_NE(leading, std::string_view::npos) << "a line of spaces where words belong";
      auto exception = want.leading_exceptions.find(number);
      EXPECT_EQ(leading,
                exception == want.leading_exceptions.end() ? want.leading_spaces : exception->second);
      EXPECT_NE(line.back(), ' ');
      auto gap = want.wide_gaps.find(number);
      // Whole lists are compared, so a second wide run fails even when the first has the right
      // width.
      EXPECT_EQ(WideRunsBetweenWords(line), gap == want.wide_gaps.end()
                                                ? std::vector<std::size_t>{}
                                                : std::vector<std::size_t>{gap->second});
    }
    EXPECT_EQ(longest, want.longest);
    if (want.longest_line != 0) {
      // Checks the length at that line; another line may be equally long.
      EXPECT_EQ(page.Lines[want.longest_line - 1].size(), want.longest);
    }
    EXPECT_EQ(rows, want.rows_filled);

    const std::string first(page.Lines.front());
    switch (want.first_line) {
      case FirstLine::kWords: break;
      case FirstLine::kDate: EXPECT_TRUE(IsDateLine(first)) << first; break;
      case FirstLine::kTitleAgain: EXPECT_EQ(first, "  " + std::string(piece.Title)); break;
    }
  }
}

INSTANTIATE_TEST_SUITE_P(SevenPieces, PieceShapeTest, testing::ValuesIn(Shapes()),
                         [](const testing::TestParamInfo<PieceShape>& param_info) {
                           // Becomes the last part of the test name, so deliverables must be
                           // unique and made of letters, digits or underscores.
                           return std::string(param_info.param.deliverable);
                         });

}  // namespace
