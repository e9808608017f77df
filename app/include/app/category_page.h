#pragma once
// The category pages: one procedure over the field table.

#include "app/application_form.h"
#include "doorkit/doorkit.h"

namespace app {

// Runs the page of the category to its end: asks its open rows, stores every
// answer in the form as the line input returns it, pauses for a second and
// marks the category completed.
void RunCategoryPage(doorkit::DoorKit& kit, Category category, ApplicationForm& form);

}  // namespace app
