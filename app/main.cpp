/*
 * Hands the door to RunInTerminal and returns its exit code.
 */
#include "app/application_door.h"
#include "platform/terminal.h"

int main() { return platform::RunInTerminal("app", app::RunApplicationDoor); }
