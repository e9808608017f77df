#pragma once
// The real terminal as the display and keyboard of the emulated PC.

#include <functional>
#include <memory>
#include <string_view>

#include "platform/backend.h"
#include "platform/machine.h"

namespace platform {

// Starts the terminal back end, runs the program's body on a machine over it
// and returns the exit code. Every change made to the terminal is undone on
// every way out.
int RunInTerminal(std::string_view program_name, const std::function<void(Machine&)>& body);

}  // namespace platform
