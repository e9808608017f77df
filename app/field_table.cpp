#include "app/field_table.h"

#include <algorithm>
#include <array>

namespace app {
namespace {

using C = Category;
using T = FieldTarget;

constexpr std::array<FieldRow, 45> kFieldRows{{
    {C::Ansi, 3, "Alias           ", 28, T::Alias},
    {C::Ansi, 4, "Real Name       ", 28, T::RealName},
    {C::Ansi, 5, "Years Drawing   ", 2, T::CategoryAnswer, 0},
    {C::Ansi, 6, "Ansis Per Month ", 2, T::CategoryAnswer, 1},
    {C::Ansi, 7, "Email Address   ", 28, T::EmailAddress},

    // The e-mail label is one narrower than the others on this page, so its
    // brackets stand one column further left.
    {C::Ascii, 3, "Alias            ", 28, T::Alias},
    {C::Ascii, 4, "Real Name        ", 28, T::RealName},
    {C::Ascii, 5, "Years Drawing    ", 2, T::CategoryAnswer, 0},
    {C::Ascii, 6, "Asciis Per Month ", 2, T::CategoryAnswer, 1},
    {C::Ascii, 7, "Email Address   ", 28, T::EmailAddress},

    {C::VGA, 3, "Alias          ", 28, T::Alias},
    {C::VGA, 4, "Real Name      ", 28, T::RealName},
    {C::VGA, 5, "Years Drawing  ", 2, T::CategoryAnswer, 0},
    {C::VGA, 6, "VGAs Per Month ", 2, T::CategoryAnswer, 1},
    {C::VGA, 7, "Email Address  ", 28, T::EmailAddress},

    {C::Liturature, 3, "Alias          ", 28, T::Alias},
    {C::Liturature, 4, "Real Name      ", 28, T::RealName},
    {C::Liturature, 5, "Years Drawing  ", 2, T::CategoryAnswer, 0},
    {C::Liturature, 6, "Lits Per Month ", 2, T::CategoryAnswer, 1},
    {C::Liturature, 7, "Email Address  ", 28, T::EmailAddress},

    {C::Modding, 3, "Alias            ", 28, T::Alias},
    {C::Modding, 4, "Real Name        ", 28, T::RealName},
    {C::Modding, 5, "Programs You Mod ", 28, T::CategoryAnswer, 0},
    {C::Modding, 6, "Time Per Mod     ", 28, T::CategoryAnswer, 1},
    {C::Modding, 7, "Pieces Per Month ", 2, T::CategoryAnswer, 2},
    {C::Modding, 8, "Email Address    ", 28, T::EmailAddress},

    {C::Coding, 3, "Alias            ", 28, T::Alias},
    {C::Coding, 4, "Real Name        ", 28, T::RealName},
    {C::Coding, 5, "Languages        ", 28, T::CategoryAnswer, 0},
    {C::Coding, 6, "Time Per Program ", 28, T::CategoryAnswer, 1},
    {C::Coding, 7, "Pieces Per Month ", 2, T::CategoryAnswer, 2},
    {C::Coding, 8, "Email Address    ", 28, T::EmailAddress},

    {C::Tracking, 3, "Alias            ", 28, T::Alias},
    {C::Tracking, 4, "Real Name        ", 28, T::RealName},
    {C::Tracking, 5, "Programs You Use ", 28, T::CategoryAnswer, 0},
    {C::Tracking, 6, "Time Per Track   ", 28, T::CategoryAnswer, 1},
    {C::Tracking, 7, "Pieces Per Month ", 2, T::CategoryAnswer, 2},
    {C::Tracking, 8, "Email Address    ", 28, T::EmailAddress},

    {C::Distro, 3, "Alias            ", 28, T::Alias},
    {C::Distro, 4, "Real Name        ", 28, T::RealName},
    {C::Distro, 5, "Board Name       ", 28, T::CategoryAnswer, 0},
    {C::Distro, 6, "Board Number     ", 28, T::CategoryAnswer, 1},
    {C::Distro, 7, "BBS Location     ", 28, T::CategoryAnswer, 2},
    {C::Distro, 8, "BBS Software     ", 28, T::CategoryAnswer, 3},
    {C::Distro, 9, "Email Address    ", 28, T::EmailAddress},
}};

constexpr bool PagesInMenuOrder() {
  for (std::size_t i = 1; i < kFieldRows.size(); ++i) {
    if (kFieldRows[i].category < kFieldRows[i - 1].category) return false;
  }
  return true;
}
static_assert(PagesInMenuOrder(), "RowsOf relies on each page's rows standing together");

constexpr bool AnswerSlotsFit() {
  for (const FieldRow& row : kFieldRows) {
    if (row.target == T::CategoryAnswer &&
        (row.answer < 0 || row.answer >= static_cast<int>(kMaxCategoryAnswers))) {
      return false;
    }
  }
  return true;
}
static_assert(AnswerSlotsFit());

}  // namespace

std::span<const FieldRow> FieldTable() { return kFieldRows; }

std::span<const FieldRow> RowsOf(Category category) {
  auto of_category = [category](const FieldRow& row) { return row.category == category; };
  auto first = std::find_if(kFieldRows.begin(), kFieldRows.end(), of_category);
  auto last = std::find_if_not(first, kFieldRows.end(), of_category);
  return {first, last};
}

}  // namespace app
