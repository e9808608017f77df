#pragma once
// The two last screens of the application door; each ends the program.

#include <string_view>

#include "platform/machine.h"

namespace app {

// Where applicants send their packed application. Set when the program is
// built, with the CMake cache variable QH_SUBMISSION_ADDRESS
// (cmake -DQH_SUBMISSION_ADDRESS=applications@example.net ...); the default
// is a placeholder on a reserved example domain.
std::string_view SubmissionAddress();

// How to send the written application file in, then the program's end with
// exit code 0. No key is read.
[[noreturn]] void ShowClosingInstructions(platform::Machine& machine, std::string_view submission_address);

// After an empty file name: "Aborted." and the program's end with exit code 0.
[[noreturn]] void ShowAbortScreen(platform::Machine& machine);

}  // namespace app
