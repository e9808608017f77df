/*
 * Gives a test a folder of its own on disk, made on construction and removed with its contents on
 * destruction, with helpers to write, read back and list files by folder and name.
 */
#include "testsupport/temp_folder.h"

#include <stdlib.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <vector>

namespace testsupport {

TempFolder::TempFolder(std::string_view prefix) {
  // mkdtemp overwrites the six X's in this buffer, so the name is complete only after the call.
  std::string pattern = (std::filesystem::temp_directory_path() / (std::string(prefix) + "-XXXXXX")).string();
  if (::mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("cannot make a test folder");
  path_ = pattern;
}

TempFolder::~TempFolder() {
  // With an error_code, remove_all does not throw a filesystem error out of the destructor.
  std::error_code ignored;
  // A test may leave a read-only file or folder behind; removal still works
  // for the owner of the folder.
  std::filesystem::remove_all(path_, ignored);
}

std::string PathIn(std::string_view folder, std::string_view name) {
  return (std::filesystem::path(std::string(folder)) / std::string(name)).string();
}

bool ReadFileIn(std::string_view folder, std::string_view name, std::string& bytes) {
  std::ifstream in(PathIn(folder, name), std::ios::binary);
  // A failed open leaves bytes untouched; an empty file clears it.
  if (!in) return false;
  bytes.assign(std::istreambuf_iterator<char>(in), {});
  return true;
}

void WriteFileIn(std::string_view folder, std::string_view name, std::string_view bytes) {
  std::ofstream out(PathIn(folder, name), std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

std::string ListingOf(std::string_view folder) {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(std::string(folder))) {
    names.push_back(entry.path().filename().string());
  }
  // Directory order is unspecified, so sorting gives tests a fixed string to compare.
  std::sort(names.begin(), names.end());
  std::string out;
  for (const auto& name : names) out += (out.empty() ? "" : " ") + name;
  return out;
}

}  // namespace testsupport
