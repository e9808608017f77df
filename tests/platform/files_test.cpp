// The file layer under the application file: create or replace through a
// temporary file, plain names only, and the system's messages for failures.

#include "platform/files.h"

#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <functional>
#include <iostream>
#include <iterator>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/errors.h"
#include "platform/testing/machine_rig.h"
#include "testsupport/screen_text.h"
#include "testsupport/temp_folder.h"

namespace platform {
namespace {

using testing::MachineRig;

// The slash in "A/B" makes Open raise kBadFileName and leaves number 1 closed, while number 3 was
// not opened at all, so Write raises kBadFileNameOrNumber. Each error comes with the statement and
// file number it belongs to, such as "PRINT #3".
TEST(Files, ReportsItsErrorsAndTheConsoleThroughWhatItIsGiven) {
  // The file table alone, with no machine around it.
  testsupport::TempFolder folder;
  std::vector<std::pair<int, std::string>> raised;
  std::string console;
  Files files(folder.path(), FileReports{[&](int number, std::string_view where) {
                                           raised.emplace_back(number, std::string(where));
                                         },
                                         [&](std::uint8_t ch) { console.push_back(static_cast<char>(ch)); }});
  files.Open("A/B", FileMode::kOutput, 1);
  files.Open("CONS:", FileMode::kOutput, 2);
  files.Write(2, "hi\r\n");
  files.Write(3, "x");
  EXPECT_EQ(raised, (std::vector<std::pair<int, std::string>>{{kBadFileName, "OPEN #1"},
                                                              {kBadFileNameOrNumber, "PRINT #3"}}));
  EXPECT_EQ(console, "hi\r\n");
  EXPECT_FALSE(files.IsOpen(1));
}

// Each errno passes through ErrorNumberForErrno and then ErrorMessage, so a row fails if either
// step changes. Several errnos share one message, which is why a failure prints the errno itself.
TEST(Files, SystemErrorsBecomeTheMessagesOfTheOldSystem) {
  struct Case {
    int err;
    const char* message;
  };
  const Case cases[] = {
      {ENOSPC, "Disk full"},
      {EDQUOT, "Disk full"},
      {EFBIG, "Disk full"},
      {EROFS, "Permission denied"},
      {ETXTBSY, "Permission denied"},
      {EBUSY, "Permission denied"},
      {EACCES, "Path/File access error"},
      {EPERM, "Path/File access error"},
      {EISDIR, "Path/File access error"},
      {EMFILE, "Too many files"},
      {ENFILE, "Too many files"},
      {ENAMETOOLONG, "Bad file name"},
      {EILSEQ, "Bad file name"},
      {ENOENT, "Path not found"},
      {ENOTDIR, "Path not found"},
      {ENXIO, "Device unavailable"},
      {ENODEV, "Device unavailable"},
      {ENOMEDIUM, "Disk not ready"},
      {EMEDIUMTYPE, "Disk-media error"},
      {EIO, "Device I/O error"},
      {EAGAIN, "Device I/O error"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ErrorMessage(ErrorNumberForErrno(c.err)), c.message) << c.err;
  }
}

// Keeps the error number instead of ending the program.
struct Caught {
  MachineRig run;
  // Zero means no error so far; a later error overwrites an earlier one, so tests compare it
  // before making calls that may raise another.
  int error = 0;
  Caught() {
    // The handler holds a pointer to this object, so a Caught must stay where it was built; a copy
    // would still report into the first one.
    run.machine.SetErrorHandler([this](int number) {
      error = number;
      return ErrorAction::kResume;
    });
  }
  Files& files() { return run.machine.files(); }
};

TEST(Files, OutputGrowsInAHiddenFileAndTakesTheNameOnlyOnClose) {
  Caught t;
  t.run.WriteFile("APP", "old");
  const std::int16_t n = t.files().FreeFile();
  t.files().OpenPlainFile("APP", FileMode::kOutput, n);
  t.files().Write(n, "new content\r\n");
  // Until the close the old file is whole, and the new bytes wait beside it.
  EXPECT_EQ(t.run.ReadFile("APP"), "old");
  // The listing puts the hidden temporary file first and the old file after it, parted by a space.
  // Only its start and end are compared, as the middle part of the name is not fixed here.
  const std::string listing = t.run.Listing();
  EXPECT_TRUE(listing.starts_with(".APP.") && listing.ends_with(".new APP")) << listing;
  t.files().Close(n);
  EXPECT_EQ(t.error, 0);
  EXPECT_EQ(t.run.ReadFile("APP"), "new content\r\n");
  EXPECT_EQ(t.run.Listing(), "APP");
  EXPECT_FALSE(t.files().IsOpen(n));
}

TEST(Files, AnOutputFileNeverClosedLeavesTheOldOneAndNoTrace) {
  MachineRig run;
  run.WriteFile("APP", "old");
  // This second machine works in the rig's folder through the same back end, so it can be
  // destroyed while the folder stays for the checks.
  auto machine = std::make_unique<Machine>(run.backend, "app");
  const std::int16_t n = machine->files().FreeFile();
  machine->files().OpenPlainFile("APP", FileMode::kOutput, n);
  machine->files().Write(n, "half");
  machine.reset();  // the program went away without closing
  EXPECT_EQ(run.ReadFile("APP"), "old");
  EXPECT_EQ(run.Listing(), "APP");
}

TEST(Files, AFailedWriteClosesTheNumberAndRemovesTheTemporaryFile) {
  Caught t;
  t.run.WriteFile("APP", "old");
  // With a limit of 5, the 9 bytes below fail inside Write.
  // AFailedCloseKeepsTheOldFileAndGivesBackTheHandle uses a limit of 9, where the same write
  // passes and the error appears only on Close.
  t.files().InjectWriteFault(ENOSPC, 5);
  const std::int16_t n = t.files().FreeFile();
  t.files().OpenPlainFile("APP", FileMode::kOutput, n);
  t.files().Write(n, "123456789");
  EXPECT_EQ(t.error, kDiskFull);
  EXPECT_FALSE(t.files().IsOpen(n));
  EXPECT_EQ(t.run.Listing(), "APP");
  EXPECT_EQ(t.run.ReadFile("APP"), "old");
}

// Counts the entries of /proc/self/fd, which include the handle the directory iterator opens for
// itself. The number is therefore one too high on each call, and only the comparison of two calls
// has a meaning.
int OpenDescriptors() {
  return static_cast<int>(std::distance(std::filesystem::directory_iterator("/proc/self/fd"),
                                        std::filesystem::directory_iterator()));
}

TEST(Files, AFailedCloseKeepsTheOldFileAndGivesBackTheHandle) {
  Caught t;
  t.run.WriteFile("APP", "old");
  const int descriptors = OpenDescriptors();
  // The bytes run out with the last write, so the flush on the close fails.
  t.files().InjectWriteFault(ENOSPC, 9);
  const std::int16_t n = t.files().FreeFile();
  t.files().OpenPlainFile("APP", FileMode::kOutput, n);
  t.files().Write(n, "123456789");
  EXPECT_EQ(t.error, 0);
  t.files().Close(n);
  EXPECT_EQ(t.error, kDiskFull);
  EXPECT_FALSE(t.files().IsOpen(n));
  EXPECT_EQ(t.run.ReadFile("APP"), "old");
  EXPECT_EQ(t.run.Listing(), "APP");
  EXPECT_EQ(OpenDescriptors(), descriptors);
}

TEST(Files, AReplacedFileKeepsItsPermissions) {
  // A usual umask of 022 would cut 0664 to 0644 on a newly made file, so the third mode shows that
  // the permissions come from the old file and not from creation.
  for (mode_t mode : {0600, 0640, 0664}) {
    Caught t;
    t.run.WriteFile("APP", "old");
    ::chmod(t.run.PathOf("APP").c_str(), mode);
    const std::int16_t n = t.files().FreeFile();
    t.files().OpenPlainFile("APP", FileMode::kOutput, n);
    t.files().Write(n, "new");
    t.files().Close(n);
    EXPECT_EQ(t.error, 0) << mode;
    EXPECT_EQ(t.run.ReadFile("APP"), "new") << mode;
    struct stat st {};
    ASSERT_EQ(::stat(t.run.PathOf("APP").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, mode) << std::oct << mode;
  }
}

TEST(Files, PlainNamesOnlyAndNoDevices) {
  struct Case {
    std::string name;
    int error;
  };
  // Refused are the empty name, the two folder names, names with a slash and names with a
  // character below 32. A space, the byte 0xFF and three dots are ordinary, and CONS: is a plain
  // file name here, in capitals or not.
  const Case cases[] = {
      {"", kBadFileName},
      {".", kBadFileName},
      {"..", kBadFileName},
      {"a/b", kBadFileName},
      {"/etc", kBadFileName},
      {"x\x1f", kBadFileName},
      {"\t", kBadFileName},
      {"ok name", 0},
      {"CONS:", 0},
      {"cons:", 0},
      {"\xFF", 0},
      {"...", 0},
  };
  for (const Case& c : cases) {
    Caught t;
    const std::int16_t n = t.files().FreeFile();
    t.files().OpenPlainFile(c.name, FileMode::kOutput, n);
    EXPECT_EQ(t.error, c.error) << c.name;
    EXPECT_EQ(t.files().IsOpen(n), c.error == 0) << c.name;
    t.files().Close(n);
    // An accepted name must leave a file in the folder, CONS: included, and a refused one must
    // leave nothing, not even a temporary file.
    EXPECT_EQ(t.run.Listing().empty(), c.error != 0) << c.name;
  }
  // The door kit's device is still there through the ordinary open.
  Caught t;
  t.files().Open("CONS:", FileMode::kOutput, 1);
  t.files().Write(1, "hi");
  t.files().Close(1);
  EXPECT_EQ(t.error, 0);
  EXPECT_EQ(t.run.Listing(), "");
  EXPECT_EQ(testsupport::RowText(t.run.machine.screen(), 1), "hi");
}

// A typed name must never turn a FIFO, a device node or a socket into a
// file (as root in /dev, "null" would replace /dev/null); a link is only a
// name, and the new file takes it.
TEST(Files, OnlyAFileOrALinkIsReplaced) {
  enum class Made { kMade, kNotHere };
  struct Case {
    const char* name;
    std::function<Made(const std::string& path)> make;
    int error;
  };
  const Case cases[] = {
      {"a FIFO",
       [](const std::string& path) {
         return ::mkfifo(path.c_str(), 0666) == 0 ? Made::kMade : Made::kNotHere;
       },
       kPathFileAccessError},
      {"a device node",
       [](const std::string& path) {
         // The null device; only root may make one, and not in every container.
         return ::mknod(path.c_str(), S_IFCHR | 0666, makedev(1, 3)) == 0 ? Made::kMade : Made::kNotHere;
       },
       kPathFileAccessError},
      {"a socket",
       [](const std::string& path) {
         int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
         sockaddr_un address{};
         address.sun_family = AF_UNIX;
         if (path.size() >= sizeof address.sun_path) return Made::kNotHere;
         std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
         bool bound = ::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
         ::close(fd);
         return bound ? Made::kMade : Made::kNotHere;
       },
       kPathFileAccessError},
      {"a link to a FIFO",
       [](const std::string& path) {
         std::string fifo = path + ".fifo";
         bool made = ::mkfifo(fifo.c_str(), 0666) == 0 && ::symlink(fifo.c_str(), path.c_str()) == 0;
         return made ? Made::kMade : Made::kNotHere;
       },
       0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Caught t;
    const std::string path = t.run.PathOf("APP");
    if (c.make(path) == Made::kNotHere) {
      std::cout << "(" << c.name << ": cannot be made here)\n";
      continue;
    }
    struct stat before {};
    // lstat looks at the name itself; stat would follow the link and describe the FIFO behind it.
    ASSERT_EQ(::lstat(path.c_str(), &before), 0);
    const std::string listing = t.run.Listing();
    t.files().OpenPlainFile("APP", FileMode::kOutput, 1);
    // Compared before the Write below, because writing to a number whose open was refused raises
    // an error of its own and would overwrite this one.
    EXPECT_EQ(t.error, c.error);
    EXPECT_EQ(t.files().IsOpen(1), c.error == 0);
    t.files().Write(1, "new");
    t.files().Close(1);
    struct stat after {};
    ASSERT_EQ(::lstat(path.c_str(), &after), 0);
    EXPECT_EQ(t.run.Listing(), listing);
    if (c.error != 0) {
      EXPECT_EQ(after.st_mode, before.st_mode);
      // The same inode means the node was left in place, not swapped for a new one of the same
      // type.
      EXPECT_EQ(after.st_ino, before.st_ino);
    } else {
      // The name was a link and is now a regular file of its own; had the open followed the link,
      // lstat would still show a link.
      EXPECT_TRUE(S_ISREG(after.st_mode));
      EXPECT_EQ(t.run.ReadFile("APP"), "new");
      struct stat target {};
      ASSERT_EQ(::lstat((path + ".fifo").c_str(), &target), 0);
      EXPECT_TRUE(S_ISFIFO(target.st_mode)) << "what the link named is left alone";
    }
  }
}

// Root may write a file whatever its permission bits say, so the refusal has to come from looking
// at the bits and not from a failed system call.
TEST(Files, AFileWithoutWriteBitsIsReadOnlyEvenForRoot) {
  Caught t;
  t.run.WriteFile("RO", "kept");
  ::chmod(t.run.PathOf("RO").c_str(), 0444);
  t.files().OpenPlainFile("RO", FileMode::kOutput, 1);
  EXPECT_EQ(t.error, kPathFileAccessError);
  EXPECT_FALSE(t.files().IsOpen(1));
  EXPECT_EQ(t.run.ReadFile("RO"), "kept");
  EXPECT_EQ(t.run.Listing(), "RO");
}

TEST(Files, AppendAddsToTheEndAndCreatesWhenMissing) {
  Caught t;
  for (const char* line : {"one\r\n", "two\r\n"}) {
    const std::int16_t n = t.files().FreeFile();
    t.files().Open("DEBUG.MUL", FileMode::kAppend, n);
    t.files().Write(n, line);
    t.files().Close(n);
  }
  EXPECT_EQ(t.error, 0);
  EXPECT_EQ(t.run.ReadFile("DEBUG.MUL"), "one\r\ntwo\r\n");
}

// Records are two bytes, low byte first, and count from 1: 00 80 at record 3 reads as -32768. The
// 7-byte file ends inside record 4, whose missing high byte counts as zero, giving 5. Record 9
// would start at byte offset 16, past the end, and gives 0 without an error, while record 0 raises
// kBadRecordNumber.
TEST(Files, RandomRecordsOfTwoBytes) {
  Caught t;
  t.run.WriteFile("GLYPHS", std::string("\x01\x00\xFF\x7F\x00\x80\x05", 7));
  t.files().Open("GLYPHS", FileMode::kRandom, 3, 2);
  EXPECT_EQ(t.files().GetInt16(3, 1), 1);
  EXPECT_EQ(t.files().GetInt16(3, 2), 0x7FFF);
  EXPECT_EQ(t.files().GetInt16(3, 3), -32768);
  EXPECT_EQ(t.files().GetInt16(3, 4), 5);  // a short last record
  EXPECT_EQ(t.files().GetInt16(3, 9), 0);  // past the end
  EXPECT_EQ(t.error, 0);
  t.files().GetInt16(3, 0);
  EXPECT_EQ(t.error, kBadRecordNumber);
  t.files().Close(3);
}

}  // namespace
}  // namespace platform
