/*
 * Prints a heading one character at a time so that the colour can change between letters.
 */
#include "app/shaded_heading.h"

#include "platform/colour.h"

namespace app {

namespace colour = platform::colour;

void PrintShadedHeading(platform::Screen& screen, std::string_view text) {
  static constexpr int kShades[] = {colour::kLightCyan, colour::kCyan};
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (i < std::size(kShades)) {
      screen.SetColour(kShades[i]);
    } else if (i == std::size(kShades)) {
      // Set once, at the third character; the later ones keep it.
      screen.SetColour(colour::kDarkGrey);
    }
    screen.Print(text.substr(i, 1));
  }
}

}  // namespace app
