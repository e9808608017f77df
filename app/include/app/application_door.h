#pragma once
// The application door: the membership application form `app`.

#include "doorkit/doorkit.h"

namespace app {

// Runs the whole program on the machine, from the start values to its end.
void RunApplicationDoor(platform::Machine& machine);

}  // namespace app
