#include "app/application_door.h"

namespace app {

void RunApplicationDoor(platform::Machine& machine) { machine.End(0); }

}  // namespace app
