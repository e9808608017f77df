#pragma once
// Every row of every category page, as data: one page procedure runs over it.

#include <span>
#include <string_view>

#include "app/application_form.h"

namespace app {

// What a row's answer fills; it also decides how the row is treated on each
// visit: the alias and the real name are asked until given, the category's
// own rows on every visit, the e-mail address once in a run.
enum class FieldTarget { kAlias, kRealName, kCategoryAnswer, kEmailAddress };

struct FieldRow {
  Category category;
  int row;                 // screen row
  std::string_view label;  // trailing spaces included: its length is the label width
  int interior_width;      // also the longest answer the line input takes
  FieldTarget target;
  int answer = -1;  // CategoryAnswer: the slot in the category's answers

  int label_width() const { return static_cast<int>(label.size()); }
  int open_bracket_col() const { return label_width() + 1; }
  int input_col() const { return label_width() + 2; }
  int close_bracket_col() const { return label_width() + interior_width + 2; }
};

// All 45 rows, page after page in menu order, each page's rows top to bottom.
std::span<const FieldRow> FieldTable();
// The rows of one page, top to bottom.
std::span<const FieldRow> RowsOf(Category category);

}  // namespace app
