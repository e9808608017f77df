/*
 * Holds the layout and meaning of all the category pages in one constant table and hands out views
 * of it. RowsOf cuts out the run of rows for one category, which RunCategoryPage then draws and
 * asks in table order. Two compile-time checks guard what that code takes for granted: that a
 * page's rows stand together and that answer slots are in range.
 */
#include "app/field_table.h"

#include <algorithm>
#include <array>

namespace app {
namespace {

using C = Category;
using T = FieldTarget;

// Columns follow from the label length and the interior width. The Ansi alias has a label of 16
// and an interior of 28, so its brackets stand at columns 17 and 46 with the answer between them.
// Rows begin at 3 because the page title and an empty line come first. The slot numbers must match
// the label order in the application file's blocks.
constexpr std::array<FieldRow, 45> kFieldRows{{
    {C::kAnsi, 3, "Alias           ", 28, T::kAlias},
    {C::kAnsi, 4, "Real Name       ", 28, T::kRealName},
    {C::kAnsi, 5, "Years Drawing   ", 2, T::kCategoryAnswer, 0},
    {C::kAnsi, 6, "Ansis Per Month ", 2, T::kCategoryAnswer, 1},
    {C::kAnsi, 7, "Email Address   ", 28, T::kEmailAddress},

    // The e-mail label is one narrower than the others on this page, so its
    // brackets stand one column further left.
    {C::kAscii, 3, "Alias            ", 28, T::kAlias},
    {C::kAscii, 4, "Real Name        ", 28, T::kRealName},
    {C::kAscii, 5, "Years Drawing    ", 2, T::kCategoryAnswer, 0},
    {C::kAscii, 6, "Asciis Per Month ", 2, T::kCategoryAnswer, 1},
    {C::kAscii, 7, "Email Address   ", 28, T::kEmailAddress},

    {C::kVga, 3, "Alias          ", 28, T::kAlias},
    {C::kVga, 4, "Real Name      ", 28, T::kRealName},
    {C::kVga, 5, "Years Drawing  ", 2, T::kCategoryAnswer, 0},
    {C::kVga, 6, "VGAs Per Month ", 2, T::kCategoryAnswer, 1},
    {C::kVga, 7, "Email Address  ", 28, T::kEmailAddress},

    {C::kLiterature, 3, "Alias          ", 28, T::kAlias},
    {C::kLiterature, 4, "Real Name      ", 28, T::kRealName},
    {C::kLiterature, 5, "Years Drawing  ", 2, T::kCategoryAnswer, 0},
    {C::kLiterature, 6, "Lits Per Month ", 2, T::kCategoryAnswer, 1},
    {C::kLiterature, 7, "Email Address  ", 28, T::kEmailAddress},

    {C::kModding, 3, "Alias            ", 28, T::kAlias},
    {C::kModding, 4, "Real Name        ", 28, T::kRealName},
    {C::kModding, 5, "Programs You Mod ", 28, T::kCategoryAnswer, 0},
    {C::kModding, 6, "Time Per Mod     ", 28, T::kCategoryAnswer, 1},
    {C::kModding, 7, "Pieces Per Month ", 2, T::kCategoryAnswer, 2},
    {C::kModding, 8, "Email Address    ", 28, T::kEmailAddress},

    {C::kCoding, 3, "Alias            ", 28, T::kAlias},
    {C::kCoding, 4, "Real Name        ", 28, T::kRealName},
    {C::kCoding, 5, "Languages        ", 28, T::kCategoryAnswer, 0},
    {C::kCoding, 6, "Time Per Program ", 28, T::kCategoryAnswer, 1},
    {C::kCoding, 7, "Pieces Per Month ", 2, T::kCategoryAnswer, 2},
    {C::kCoding, 8, "Email Address    ", 28, T::kEmailAddress},

    {C::kTracking, 3, "Alias            ", 28, T::kAlias},
    {C::kTracking, 4, "Real Name        ", 28, T::kRealName},
    {C::kTracking, 5, "Programs You Use ", 28, T::kCategoryAnswer, 0},
    {C::kTracking, 6, "Time Per Track   ", 28, T::kCategoryAnswer, 1},
    {C::kTracking, 7, "Pieces Per Month ", 2, T::kCategoryAnswer, 2},
    {C::kTracking, 8, "Email Address    ", 28, T::kEmailAddress},

    {C::kDistro, 3, "Alias            ", 28, T::kAlias},
    {C::kDistro, 4, "Real Name        ", 28, T::kRealName},
    {C::kDistro, 5, "Board Name       ", 28, T::kCategoryAnswer, 0},
    {C::kDistro, 6, "Board Number     ", 28, T::kCategoryAnswer, 1},
    {C::kDistro, 7, "BBS Location     ", 28, T::kCategoryAnswer, 2},
    {C::kDistro, 8, "BBS Software     ", 28, T::kCategoryAnswer, 3},
    {C::kDistro, 9, "Email Address    ", 28, T::kEmailAddress},
}};

// Equal neighbours pass and a step back fails, so a category cannot appear in two separate runs.
// It also catches an array size larger than the rows given: the filler rows would count as Ansi
// after Distro. Screen rows within a page are not compared.
constexpr bool PagesInMenuOrder() {
  for (std::size_t i = 1; i < kFieldRows.size(); ++i) {
    if (kFieldRows[i].category < kFieldRows[i - 1].category) return false;
  }
  return true;
}
static_assert(PagesInMenuOrder(), "RowsOf relies on each page's rows standing together");

// Catches a category row whose slot was left at the default -1, which would index far outside the
// answers once cast to an unsigned type. Rows with other targets keep -1, as their slot is not
// read.
constexpr bool AnswerSlotsFit() {
  for (const FieldRow& row : kFieldRows) {
    if (row.target == T::kCategoryAnswer &&
        (row.answer < 0 || row.answer >= static_cast<int>(kMaxCategoryAnswers))) {
      return false;
    }
  }
  return true;
}
static_assert(AnswerSlotsFit());

}  // namespace

std::span<const FieldRow> FieldTable() { return kFieldRows; }

// The range runs from the first matching row up to the first one after it that does not match:
// Modding gives indices 20 to 25, with last at 26. For Distro last is the table's end. The span
// points into the constant table, so it stays valid for the whole run.
std::span<const FieldRow> RowsOf(Category category) {
  auto of_category = [category](const FieldRow& row) { return row.category == category; };
  auto first = std::find_if(kFieldRows.begin(), kFieldRows.end(), of_category);
  auto last = std::find_if_not(first, kFieldRows.end(), of_category);
  return {first, last};
}

}  // namespace app
