#pragma once
// A door kit on the scripted machine, with a fake caller's line installed.

#include <functional>
#include <string>

#include "doorkit/doorkit.h"
#include "platform/machine.h"
#include "platform/testing/fake_serial_driver.h"
#include "platform/testing/scripted_backend.h"
#include "testsupport/screen_text.h"

namespace doorkit::testing {

struct Rig {
  Rig() { machine.SetSerialDriver(&line); }

  // The characters of one screen row, trailing spaces dropped.
  std::string Row(int row) const { return testsupport::RowText(machine.screen(), row); }

  // Runs a piece of program to its end and gives the exit code.
  int Run(const std::function<void()>& body) {
    return platform::RunProgram(machine, [&](platform::Machine&) { body(); });
  }

  // What reached the caller's line.
  std::string Sent() const { return std::string(line.sent.begin(), line.sent.end()); }

  platform::ScriptedBackend backend;
  platform::Machine machine{backend, "test"};
  platform::FakeSerialDriver line;
  DoorKit kit{machine};
};

// Seconds and hundredths since midnight as the scripted clock counts them.
constexpr std::int64_t Cs(std::int64_t seconds, std::int64_t hundredths = 0) {
  return seconds * 100 + hundredths;
}

}  // namespace doorkit::testing
