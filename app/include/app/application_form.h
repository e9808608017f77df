#pragma once
// The record of one run of the application door, and the eight categories an
// applicant can apply in.

#include <array>
#include <cstddef>
#include <string_view>

#include "platform/text.h"

namespace app {

using platform::Text;

// In menu order, which is also the order of the blocks in the application file.
enum class Category { kAnsi, kAscii, kVga, kLiterature, kModding, kCoding, kTracking, kDistro };

inline constexpr std::size_t kCategoryCount = 8;

struct CategoryInfo {
  Category category;
  std::string_view menu_label;
  int item_row;  // screen row of the category's menu item
  std::string_view page_title;
};

inline constexpr std::array<CategoryInfo, kCategoryCount> kCategories{{
    {Category::kAnsi, "Ansi", 3, "Ansi Application"},
    {Category::kAscii, "Ascii", 4, "Ascii Application"},
    {Category::kVga, "VGA", 5, "VGA Application"},
    {Category::kLiterature, "Liturature", 6, "Liturature Application"},
    {Category::kModding, "Modding", 7, "Modding Application"},
    {Category::kCoding, "Coding", 8, "Coding Application"},
    {Category::kTracking, "Tracking", 9, "Tracking Application"},
    {Category::kDistro, "Distro", 10, "Distro Application"},
}};

constexpr std::size_t Index(Category category) { return static_cast<std::size_t>(category); }
constexpr const CategoryInfo& InfoOf(Category category) { return kCategories[Index(category)]; }

// The most questions of its own that any category page asks.
inline constexpr std::size_t kMaxCategoryAnswers = 4;

struct CategoryRecord {
  Text Completed;  // "Yes" once its page has been finished; empty before
  // In the order the page asks them; the field table says which is which.
  std::array<Text, kMaxCategoryAnswers> answers;
};

// The marks are texts, as the pages compare them with "Yes" as a whole;
// anything else counts as not given or not asked.
struct ApplicationForm {
  Text Alias;
  Text RealName;
  Text EmailAddress;
  Text AliasGiven = "No";
  Text RealNameGiven = "No";
  Text EmailAsked = "No";
  std::array<CategoryRecord, kCategoryCount> categories;

  CategoryRecord& Of(Category category) { return categories[Index(category)]; }
  const CategoryRecord& Of(Category category) const { return categories[Index(category)]; }
};

}  // namespace app
