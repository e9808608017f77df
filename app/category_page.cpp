/*
 * Runs one category's page as a single pass over its rows from the field table. For each row
 * TreatmentOf decides from the form's marks whether to show the stored answer, ask for one or
 * leave the row out; DrawRow paints the label and brackets, and Ask reads the answer and updates
 * the marks. The form is shared by all the pages, so an alias given on one page is shown, not
 * asked, on the next.
 */
#include "app/category_page.h"

#include "app/field_table.h"
#include "platform/colour.h"

namespace app {

namespace colour = platform::colour;
namespace {

constexpr int kTextColour = colour::kLightGrey;
constexpr int kBracketColour = colour::kDarkGrey;
constexpr int kAnswerColour = colour::kCyan;
constexpr std::int16_t kAnswerTimeoutS = 1800;

enum class Treatment { kShow, kAsk, kSkip };

Treatment TreatmentOf(const FieldRow& row, const ApplicationForm& form) {
  switch (row.target) {
    case FieldTarget::kAlias: return form.AliasGiven == "Yes" ? Treatment::kShow : Treatment::kAsk;
    case FieldTarget::kRealName: return form.RealNameGiven == "Yes" ? Treatment::kShow : Treatment::kAsk;
    case FieldTarget::kEmailAddress: return form.EmailAsked == "Yes" ? Treatment::kSkip : Treatment::kAsk;
    case FieldTarget::kCategoryAnswer: break;
  }
  return Treatment::kAsk;
}

Text& TargetOf(const FieldRow& row, ApplicationForm& form) {
  switch (row.target) {
    case FieldTarget::kAlias: return form.Alias;
    case FieldTarget::kRealName: return form.RealName;
    case FieldTarget::kEmailAddress: return form.EmailAddress;
    case FieldTarget::kCategoryAnswer: break;
  }
  // The slot is used without a range check; the static_assert on AnswerSlotsFit in the field table
  // keeps it within 0 to 3.
  return form.Of(row.category).answers[static_cast<std::size_t>(row.answer)];
}

void DrawRow(platform::Screen& screen, const FieldRow& row) {
  screen.Locate(row.row, 1);
  screen.SetColour(kTextColour);
  screen.Print(row.label);
  screen.SetColour(kBracketColour);
  screen.Print("[");
  screen.SetColour(kAnswerColour);
  screen.Print(Text(static_cast<std::size_t>(row.interior_width), ' '));
  screen.SetColour(kBracketColour);
  screen.PrintLine("]");
}

void Ask(doorkit::DoorKit& kit, const FieldRow& row, ApplicationForm& form) {
  // The closing bracket's colour stays current: the echo keeps the colour
  // the interior was drawn in anyway.
  std::int16_t max_length = static_cast<std::int16_t>(row.interior_width);
  Text answer = kit.InputLine("", kAnswerTimeoutS, max_length);
  // This replaces what an earlier visit stored, so an empty answer clears the old one.
  TargetOf(row, form) = answer;
  switch (row.target) {
    case FieldTarget::kAlias: form.AliasGiven = answer.empty() ? "No" : "Yes"; break;
    case FieldTarget::kRealName: form.RealNameGiven = answer.empty() ? "No" : "Yes"; break;
    // Set even when the answer is empty, unlike the two marks above: a blank alias is asked again
    // on the next page, a blank e-mail address is not.
    case FieldTarget::kEmailAddress: form.EmailAsked = "Yes"; break;
    case FieldTarget::kCategoryAnswer: break;
  }
}

}  // namespace

void RunCategoryPage(doorkit::DoorKit& kit, Category category, ApplicationForm& form) {
  platform::Screen& screen = kit.machine().screen();
  screen.Clear();
  screen.Locate(1, 1);
  screen.SetColour(kTextColour);
  screen.PrintLine(InfoOf(category).page_title);
  screen.PrintLine("");

  for (const FieldRow& row : RowsOf(category)) {
    const Treatment treatment = TreatmentOf(row, form);
    if (treatment == Treatment::kSkip) continue;
    DrawRow(screen, row);
    // DrawRow ends its line, so the cursor has to go back inside the brackets. For the Ansi alias
    // the label is 16 wide, which puts the input at column 18.
    screen.Locate(row.row, row.input_col());
    if (treatment == Treatment::kShow) {
      screen.SetColour(kAnswerColour);
      screen.PrintLine(TargetOf(row, form));
    } else {
      Ask(kit, row, form);
    }
  }

  const std::int16_t pause_s = 1;
  kit.WaitSeconds(pause_s);
  // Marked last, after the rows have run; ApplicationFileLines leaves out a category without this
  // mark.
  form.Of(category).Completed = "Yes";
}

}  // namespace app
