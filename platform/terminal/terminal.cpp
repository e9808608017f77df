#include "platform/terminal.h"

#include <unistd.h>

#include <exception>
#include <string>

#include "platform/terminal/signals.h"
#include "platform/terminal/terminal_backend.h"

namespace platform {

int RunInTerminal(std::string_view program_name, const std::function<void(Machine&)>& body) {
  term::TerminalBackend backend;
  int exit_code = 1;
  try {
    Machine machine(backend, std::string(program_name));
    exit_code = RunProgram(machine, body);
  } catch (const ProgramEnd& end) {
    // An end that came while the display was being given back.
    exit_code = end.exit_code;
  } catch (const std::exception& error) {
    backend.Restore();
    std::string line = std::string(program_name) + ": " + error.what() + "\n";
    [[maybe_unused]] auto ignored = ::write(2, line.data(), line.size());
    return 1;
  }
  backend.Restore();
  // A stop signal that came when nothing was left to look at it (after the
  // last key read: during the last file write, say) still ends the program
  // as that signal.
  if (int signo = term::signals::StopSignal()) exit_code = 128 + signo;
  return exit_code;
}

}  // namespace platform
