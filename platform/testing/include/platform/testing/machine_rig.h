#pragma once
// The emulated PC on the scripted back end, with the files a program leaves
// in its folder.

#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "platform/machine.h"
#include "platform/testing/scripted_backend.h"
#include "testsupport/temp_folder.h"

namespace platform::testing {

struct MachineRig {
  explicit MachineRig(std::string program_name = "app") : machine(backend, std::move(program_name)) {}

  ScriptedBackend backend;
  Machine machine;

  std::string PathOf(std::string_view disk_name) const {
    return testsupport::PathIn(backend.folder(), disk_name);
  }
  std::optional<std::string> ReadFile(std::string_view disk_name) const {
    std::string bytes;
    if (!testsupport::ReadFileIn(backend.folder(), disk_name, bytes)) return std::nullopt;
    return bytes;
  }
  void WriteFile(std::string_view disk_name, std::string_view bytes) const {
    testsupport::WriteFileIn(backend.folder(), disk_name, bytes);
  }
  // Names in the folder, sorted, hidden ones included.
  std::string Listing() const { return testsupport::ListingOf(backend.folder()); }
};

}  // namespace platform::testing
