#pragma once
// The group's way of shading a heading: a bright first letter fading into grey.

#include <string_view>

#include "platform/screen.h"

namespace app {

// Writes the text at the cursor without ending the line: its first character
// in colour 11, its second in colour 3, the rest in colour 8.
void PrintShadedHeading(platform::Screen& screen, std::string_view text);

}  // namespace app
