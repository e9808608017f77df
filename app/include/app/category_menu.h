#pragma once
// The category menu from which the applicant opens the category pages.

#include <optional>

#include "app/application_form.h"
#include "platform/machine.h"

namespace app {

// Draws the menu in full with the mark on Ansi, moves the mark on Up and Down
// and ignores every other key, with no time limit. Returns the marked
// category on Enter, or no category on Esc, the request to leave the menu.
std::optional<Category> RunCategoryMenu(platform::Machine& machine);

}  // namespace app
