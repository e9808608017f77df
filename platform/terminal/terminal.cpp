#include "platform/terminal.h"

namespace platform {

int RunInTerminal(std::string_view, const std::function<void(Machine&)>&) { return 1; }

}  // namespace platform
