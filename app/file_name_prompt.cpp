/*
 * Clears the screen, prints a shaded heading and returns one line of input; RunApplicationDoor
 * treats an empty result as an abort.
 */
#include "app/file_name_prompt.h"

#include "app/shaded_heading.h"

namespace app {

Text FileNamePrompt(doorkit::DoorKit& kit) {
  platform::Screen& screen = kit.machine().screen();
  screen.Clear();
  screen.Locate(1, 1);
  PrintShadedHeading(screen, "Please select a filename for your information: ");
  const std::int16_t timeout_s = 1800;
  std::int16_t max_length = 8;
  return kit.InputLine("", timeout_s, max_length);
}

}  // namespace app
