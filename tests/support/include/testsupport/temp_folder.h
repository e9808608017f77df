#pragma once
// A folder of its own for each test, removed with everything in it, and the
// few ways tests look at the files a program left there.

#include <string>
#include <string_view>

namespace testsupport {

class TempFolder {
 public:
  // A new empty folder under the system's temporary folder; `prefix` names it.
  explicit TempFolder(std::string_view prefix = "qh-test");
  ~TempFolder();
  TempFolder(const TempFolder&) = delete;
  TempFolder& operator=(const TempFolder&) = delete;

  const std::string& path() const { return path_; }

 private:
  std::string path_;
};

// The path of a name in the folder.
std::string PathIn(std::string_view folder, std::string_view name);
// The bytes of a file, or nothing when it cannot be read.
bool ReadFileIn(std::string_view folder, std::string_view name, std::string& bytes);
void WriteFileIn(std::string_view folder, std::string_view name, std::string_view bytes);
// Names in the folder, sorted and joined by spaces, hidden ones included.
std::string ListingOf(std::string_view folder);

}  // namespace testsupport
