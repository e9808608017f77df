#pragma once
// The application file: what the applicant sends in, and its writing.

#include <vector>

#include "app/application_form.h"
#include "platform/files.h"

namespace app {

// The lines of the file for the form as it stands, without their line ends:
// the banner, the general block, then one block per completed category in
// menu order. Every byte is code page 437, answers exactly as stored.
std::vector<Text> ApplicationFileLines(const ApplicationForm& form);

// Creates or replaces the file of that name in the current folder, line by
// line with CR LF, and closes it. The name is only ever a plain file name:
// the file layer refuses anything else. A failure ends the program with the
// error report, and a file that was there before stays as it was.
void WriteApplicationFile(platform::Files& files, const Text& name, const ApplicationForm& form);

}  // namespace app
