#include "app/category_menu.h"

#include <string>

#include "app/shaded_heading.h"
#include "platform/colour.h"

namespace app {

namespace colour = platform::colour;
namespace {

constexpr int kFrameColour = colour::kDarkGrey;
constexpr int kMarkColour = colour::kCyan;
constexpr int kLabelColumns = 11;  // the label and its padding, columns 7 to 17

void PrintFrameLine(platform::Screen& screen) {
  screen.SetColour(kFrameColour);
  screen.PrintLine(":" + std::string(16, '\xF9') + ":");
}

// One item row per category. The full draw writes whole rows; a mark redraw
// stops each row after its label, because a new line erases nothing and the
// padding and the closing ":" are still on the screen from the full draw.
void PrintItemRows(platform::Screen& screen, Category current, bool whole_rows) {
  for (const CategoryInfo& item : kCategories) {
    std::string rest = "] " + std::string(item.menu_label);
    if (whole_rows) rest = rest + std::string(kLabelColumns - item.menu_label.size(), ' ') + ":";
    screen.SetColour(kFrameColour);
    if (item.category == current) {
      screen.Print(": [");
      screen.SetColour(kMarkColour);
      screen.Print("x");
      screen.SetColour(kFrameColour);
      screen.PrintLine(rest);
    } else {
      screen.PrintLine(": [ " + rest);
    }
  }
}

void FullDraw(platform::Screen& screen) {
  screen.Clear();
  screen.Locate(1, 1);
  screen.SetColour(colour::kLightCyan);
  screen.Print("   ");
  PrintShadedHeading(screen, "Quillharbour");
  screen.NewLine();
  PrintFrameLine(screen);
  PrintItemRows(screen, Category::kAnsi, true);
  PrintFrameLine(screen);
}

void MarkRedraw(platform::Screen& screen, Category current) {
  screen.Locate(kCategories.front().item_row, 1);
  PrintItemRows(screen, current, false);
}

}  // namespace

std::optional<Category> RunCategoryMenu(platform::Machine& machine) {
  platform::Screen& screen = machine.screen();
  FullDraw(screen);
  std::size_t current = Index(Category::kAnsi);
  const platform::KeyText down = platform::ExtendedKey(platform::scan::kDown);
  const platform::KeyText up = platform::ExtendedKey(platform::scan::kUp);
  for (;;) {
    platform::KeyText key = machine.ReadKey();
    if (key.empty()) {
      machine.WaitForKey();
      continue;
    }
    if (key == down || key == up) {
      // The mark stops at both ends without wrapping; the redraw happens
      // anyway and then leaves the screen as it was.
      if (key == down && current + 1 < kCategoryCount) ++current;
      if (key == up && current > 0) --current;
      MarkRedraw(screen, kCategories[current].category);
    } else if (key == "\r") {
      return kCategories[current].category;
    } else if (key == "\x1b") {
      return std::nullopt;
    }
  }
}

}  // namespace app
