#pragma once
// What a terminal's compiled terminfo entry says it can do, read without the
// curses library: only the abilities the display depends on.

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace platform::term {

struct TerminfoEntry {
  int max_colors = -1;          // -1: the entry names no colours
  bool cursor_address = false;  // it can move the cursor to a row and column
};

// Reads a compiled entry, in the format with 16-bit numbers or the one with
// 32-bit numbers; nothing when the bytes are not one.
std::optional<TerminfoEntry> ParseTerminfo(std::string_view bytes);

// A variable of the environment by name; null when it is unset.
using EnvironmentLookup = std::function<const char*(const char*)>;

// The folders that may hold entries, in the order they are searched:
// $TERMINFO, ~/.terminfo, each folder of $TERMINFO_DIRS, then the system's.
std::vector<std::string> TerminfoFolders(const EnvironmentLookup& env);

// The entry of the named terminal from the first folder that holds a
// readable one; nothing for a name that could leave the folder.
std::optional<TerminfoEntry> FindTerminfo(std::string_view term, const EnvironmentLookup& env);

}  // namespace platform::term
