#include "app/shaded_heading.h"

namespace app {

void PrintShadedHeading(platform::Screen& screen, std::string_view text) {
  static constexpr int kShades[] = {11, 3};
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (i < std::size(kShades)) {
      screen.SetColour(kShades[i]);
    } else if (i == std::size(kShades)) {
      screen.SetColour(8);
    }
    screen.Print(text.substr(i, 1));
  }
}

}  // namespace app
