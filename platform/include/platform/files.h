#pragma once
// The file table of the emulated PC: files opened under numbers, in the
// folder that stands for the current directory.

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "platform/text.h"

namespace platform {

// Where the file table hands on what is not its own to handle.
struct FileReports {
  // A failure as the runtime's error number and the statement it failed in.
  // The call may not return (the program ends); when it does, the failed
  // statement has done nothing more.
  std::function<void(int number, std::string_view where)> raise_error;
  // One character written to the console device "CONS:".
  std::function<void(std::uint8_t ch)> console_out;
};

enum class FileMode {
  kOutput,  // create or replace; the old file stays until the new one is complete
  kAppend,  // add to the end, creating the file when missing
  kRandom,  // read fixed-length records by number
};

class Files {
 public:
  static constexpr int kMaxNumber = 255;
  // As many files as a program may hold open at once, the console device
  // included; the next open reports "Too many files".
  static constexpr int kMaxOpen = 15;

  Files(std::string folder, FileReports reports);
  ~Files();
  Files(const Files&) = delete;
  Files& operator=(const Files&) = delete;

  // The lowest number not in use, 1 to 255.
  std::int16_t FreeFile();
  bool IsOpen(std::int16_t number) const;

  // The name "CONS:" opens the console device. Any other name must be a plain
  // file name in the folder: empty, ".", "..", or holding "/" or a control
  // character, it reports "Bad file name". Failures raise the runtime's error
  // and leave the number closed.
  void Open(std::string_view name, FileMode mode, std::int16_t number, std::int16_t record_length = 128);
  // Like Open, but the name only ever stands for a file in the folder, never
  // for a device: a name typed by a person goes here.
  void OpenPlainFile(std::string_view name, FileMode mode, std::int16_t number,
                     std::int16_t record_length = 128);
  // Writes bytes as they are, adding nothing.
  void Write(std::int16_t number, std::string_view bytes);
  // Reads a 2-byte record (low byte first) of a random-access file; a record
  // past the end of the file reads as 0.
  std::int16_t GetInt16(std::int16_t number, std::int32_t record);
  // Closing an output file puts it in place under its name.
  void Close(std::int16_t number);
  void CloseAll();

  // Tests: the next writes fail with this errno once `after_bytes` more bytes
  // have gone to files (0 fails the next write at once). An output file that
  // used up the bytes exactly fails on its close, which flushes it.
  void InjectWriteFault(int error_number, std::size_t after_bytes);

  const std::string& folder() const { return folder_; }

 private:
  struct Entry {
    bool open = false;
    bool console = false;
    FileMode mode = FileMode::kOutput;
    int fd = -1;
    std::string disk_name;  // UTF-8 name in the folder
    std::string temp_name;  // output files: where the new content grows
    std::int16_t record_length = 128;
  };

  void OpenEntry(std::string_view name, FileMode mode, std::int16_t number, std::int16_t record_length,
                 bool devices);
  Entry* Find(std::int16_t number);
  int OpenCount() const;
  void Fail(int error_number, std::string_view where);
  void FailErrno(int err, std::string_view where);
  void Abandon(Entry& entry);
  bool WriteAll(Entry& entry, std::string_view bytes, int& err);

  FileReports reports_;
  std::string folder_;
  int dir_fd_ = -1;
  std::array<Entry, kMaxNumber + 1> entries_{};
  int fault_errno_ = 0;
  std::size_t fault_after_ = 0;
};

// The runtime's error number for a failed system call on a file.
int ErrorNumberForErrno(int err);

}  // namespace platform
