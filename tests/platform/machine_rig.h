#pragma once
// The emulated PC on the scripted back end, with the files it leaves in its
// folder, for the tests of the platform itself.

#include <optional>
#include <string>
#include <string_view>

#include "platform/machine.h"
#include "platform/testing/scripted_backend.h"
#include "testsupport/temp_folder.h"

namespace platform::testing {

struct MachineRig {
  ScriptedBackend backend;
  Machine machine{backend, "app"};

  std::string PathOf(std::string_view disk_name) const { return testsupport::PathIn(backend.folder(), disk_name); }
  std::optional<std::string> ReadFile(std::string_view disk_name) const {
    std::string bytes;
    if (!testsupport::ReadFileIn(backend.folder(), disk_name, bytes)) return std::nullopt;
    return bytes;
  }
  void WriteFile(std::string_view disk_name, std::string_view bytes) const {
    testsupport::WriteFileIn(backend.folder(), disk_name, bytes);
  }
  std::string Listing() const { return testsupport::ListingOf(backend.folder()); }
};

}  // namespace platform::testing
