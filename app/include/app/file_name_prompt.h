#pragma once
// The prompt for the name of the application file.

#include "app/application_form.h"
#include "doorkit/doorkit.h"

namespace app {

// Asks once for a name of up to 8 characters. Returns it as typed; empty
// after Enter on an empty line or after 1800 seconds without a key.
Text FileNamePrompt(doorkit::DoorKit& kit);

}  // namespace app
