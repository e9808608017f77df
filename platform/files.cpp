#include "platform/files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <random>

#include "platform/cp437.h"
#include "platform/errors.h"
#include "platform/fd_io.h"

namespace platform {
namespace {

bool IsConsoleName(std::string_view name) {
  if (name.size() != 5) return false;
  const char* want = "CONS:";
  for (std::size_t i = 0; i < 5; ++i) {
    char c = name[i];
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    if (c != want[i]) return false;
  }
  return true;
}

bool IsPlainFileName(std::string_view name) {
  if (name.empty() || name == "." || name == "..") return false;
  for (char c : name) {
    if (c == '/' || Byte(c) < 32) return false;
  }
  return true;
}

std::string Statement(std::string_view verb, std::int16_t number) {
  return std::string(verb) + " #" + std::to_string(number);
}

}  // namespace

int ErrorNumberForErrno(int err) {
  switch (err) {
    case ENOSPC:
    case EDQUOT:
    case EFBIG: return kDiskFull;
    case EROFS:
    case ETXTBSY:
    case EBUSY: return kPermissionDenied;
    case EACCES:
    case EPERM:
    case EISDIR:
    case EEXIST:
    case ELOOP: return kPathFileAccessError;
    case EMFILE:
    case ENFILE:
    case EMLINK: return kTooManyFiles;
    case ENAMETOOLONG:
    case EINVAL:
    case EILSEQ: return kBadFileName;
    case ENOENT:
    case ENOTDIR: return kPathNotFound;
    case ENXIO:
    case ENODEV: return kDeviceUnavailable;
    case ENOMEDIUM: return kDiskNotReady;
    case EMEDIUMTYPE: return kDiskMediaError;
    default: return kDeviceIoError;
  }
}

Files::Files(std::string folder, FileReports reports)
    : reports_(std::move(reports)), folder_(std::move(folder)) {
  dir_fd_ = ::open(folder_.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
}

Files::~Files() {
  for (auto& entry : entries_) {
    if (!entry.open) continue;
    // A program that ends without closing an output file (a hang-up, say)
    // never completed it: the old file stays as it was.
    if (entry.mode == FileMode::kOutput) {
      Abandon(entry);
    } else if (entry.fd >= 0) {
      ::close(entry.fd);
    }
  }
  if (dir_fd_ >= 0) ::close(dir_fd_);
}

Files::Entry* Files::Find(std::int16_t number) {
  if (number < 1 || number > kMaxNumber) return nullptr;
  Entry& entry = entries_[static_cast<std::size_t>(number)];
  return entry.open ? &entry : nullptr;
}

bool Files::IsOpen(std::int16_t number) const {
  return number >= 1 && number <= kMaxNumber && entries_[static_cast<std::size_t>(number)].open;
}

int Files::OpenCount() const {
  int count = 0;
  for (const auto& entry : entries_) count += entry.open ? 1 : 0;
  return count;
}

std::int16_t Files::FreeFile() {
  for (int n = 1; n <= kMaxNumber; ++n) {
    if (!entries_[static_cast<std::size_t>(n)].open) return static_cast<std::int16_t>(n);
  }
  Fail(kTooManyFiles, "FREEFILE");
  return 0;
}

void Files::Fail(int error_number, std::string_view where) { reports_.raise_error(error_number, where); }

void Files::FailErrno(int err, std::string_view where) { Fail(ErrorNumberForErrno(err), where); }

void Files::Open(std::string_view name, FileMode mode, std::int16_t number, std::int16_t record_length) {
  OpenEntry(name, mode, number, record_length, true);
}

void Files::OpenPlainFile(std::string_view name, FileMode mode, std::int16_t number,
                          std::int16_t record_length) {
  OpenEntry(name, mode, number, record_length, false);
}

void Files::OpenEntry(std::string_view name, FileMode mode, std::int16_t number, std::int16_t record_length,
                      bool devices) {
  const std::string where = Statement("OPEN", number);
  if (number < 1 || number > kMaxNumber) return Fail(kBadFileNameOrNumber, where);
  if (IsOpen(number)) return Fail(kFileAlreadyOpen, where);
  if (OpenCount() >= kMaxOpen) return Fail(kTooManyFiles, where);
  Entry entry;
  entry.mode = mode;
  entry.record_length = record_length;
  if (devices && IsConsoleName(name)) {
    if (mode == FileMode::kRandom) return Fail(kBadFileMode, where);
    entry.console = true;
    entry.open = true;
    entries_[static_cast<std::size_t>(number)] = entry;
    return;
  }
  if (!IsPlainFileName(name)) return Fail(kBadFileName, where);
  if (mode == FileMode::kRandom && record_length < 1) return Fail(kBadRecordNumber, where);
  if (dir_fd_ < 0) return Fail(kPathNotFound, where);
  entry.disk_name = Cp437NameToUtf8(name);

  if (mode == FileMode::kOutput) {
    struct stat st {};
    bool replaces_file = false;
    if (::fstatat(dir_fd_, entry.disk_name.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0) {
      // A symbolic link of that name is replaced by the new file, so only a
      // real file is checked for being writable. A file without any write
      // bit is read-only as the old system knew it, also for root, whom
      // faccessat never refuses.
      // Only a file or a link takes a new file's place: a FIFO, a device
      // node or a socket of that name stays what it is.
      if (!S_ISREG(st.st_mode) && !S_ISLNK(st.st_mode)) return Fail(kPathFileAccessError, where);
      if (S_ISREG(st.st_mode)) {
        if ((st.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0) return Fail(kPathFileAccessError, where);
        if (::faccessat(dir_fd_, entry.disk_name.c_str(), W_OK, AT_EACCESS) != 0) {
          return FailErrno(errno == EROFS ? EROFS : EACCES, where);
        }
        replaces_file = true;
      }
    } else if (errno != ENOENT) {
      return FailErrno(errno, where);
    }
    std::random_device random;
    for (int attempt = 0; attempt < 100; ++attempt) {
      std::string temp = "." + entry.disk_name + "." + std::to_string(random() % 1000000) + ".new";
      int fd = ::openat(dir_fd_, temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
      if (fd >= 0) {
        entry.fd = fd;
        entry.temp_name = std::move(temp);
        break;
      }
      if (errno != EEXIST) return FailErrno(errno, where);
    }
    if (entry.fd < 0) return Fail(kPathFileAccessError, where);
    // Writing over a file in place would keep its permissions; the new file
    // that takes its name keeps them too, so a private file stays private.
    if (replaces_file && ::fchmod(entry.fd, st.st_mode & 0777) != 0) {
      const int err = errno;
      Abandon(entry);
      return FailErrno(err, where);
    }
  } else if (mode == FileMode::kAppend) {
    entry.fd = ::openat(dir_fd_, entry.disk_name.c_str(),
                        O_WRONLY | O_APPEND | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0666);
    if (entry.fd < 0) return FailErrno(errno, where);
  } else {
    entry.fd = ::openat(dir_fd_, entry.disk_name.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    if (entry.fd < 0) return Fail(errno == ENOENT ? kFileNotFound : ErrorNumberForErrno(errno), where);
    struct stat st {};
    if (::fstat(entry.fd, &st) != 0 || !S_ISREG(st.st_mode)) {
      ::close(entry.fd);
      return Fail(kPathFileAccessError, where);
    }
  }
  entry.open = true;
  entries_[static_cast<std::size_t>(number)] = std::move(entry);
}

bool Files::WriteAll(Entry& entry, std::string_view bytes, int& err) {
  // An injected fault lets through the bytes it still allows, then fails.
  const bool faulty = fault_errno_ != 0;
  const std::string_view allowed = faulty ? bytes.substr(0, std::min(bytes.size(), fault_after_)) : bytes;
  const WriteOutcome outcome = platform::WriteAll(entry.fd, allowed);
  if (faulty) fault_after_ -= outcome.written;
  if (!outcome.complete()) {
    err = outcome.error;
    return false;
  }
  if (allowed.size() < bytes.size()) {
    err = fault_errno_;
    return false;
  }
  return true;
}

void Files::Write(std::int16_t number, std::string_view bytes) {
  const std::string where = Statement("PRINT", number);
  Entry* entry = Find(number);
  if (entry == nullptr) return Fail(kBadFileNameOrNumber, where);
  if (entry->mode == FileMode::kRandom) return Fail(kBadFileMode, where);
  if (entry->console) {
    for (char c : bytes) reports_.console_out(Byte(c));
    return;
  }
  int err = 0;
  if (!WriteAll(*entry, bytes, err)) {
    // A file whose writing failed never takes the place of the old one.
    if (entry->mode == FileMode::kOutput) Abandon(*entry);
    FailErrno(err, where);
  }
}

std::int16_t Files::GetInt16(std::int16_t number, std::int32_t record) {
  const std::string where = Statement("GET", number);
  Entry* entry = Find(number);
  if (entry == nullptr) {
    Fail(kBadFileNameOrNumber, where);
    return 0;
  }
  if (entry->mode != FileMode::kRandom) {
    Fail(kBadFileMode, where);
    return 0;
  }
  if (record < 1) {
    Fail(kBadRecordNumber, where);
    return 0;
  }
  unsigned char bytes[2] = {0, 0};
  off_t offset = static_cast<off_t>(record - 1) * entry->record_length;
  ssize_t n = ::pread(entry->fd, bytes, 2, offset);
  if (n < 0) {
    FailErrno(errno, where);
    return 0;
  }
  return static_cast<std::int16_t>(bytes[0] | (bytes[1] << 8));
}

void Files::Abandon(Entry& entry) {
  if (entry.fd >= 0) ::close(entry.fd);
  if (!entry.temp_name.empty() && dir_fd_ >= 0) ::unlinkat(dir_fd_, entry.temp_name.c_str(), 0);
  entry = Entry{};
}

void Files::Close(std::int16_t number) {
  const std::string where = Statement("CLOSE", number);
  Entry* entry = Find(number);
  if (entry == nullptr) return;  // closing a number that is not open does nothing
  if (entry->console) {
    *entry = Entry{};
    return;
  }
  if (entry->mode != FileMode::kOutput) {
    int rc = ::close(entry->fd);
    *entry = Entry{};
    if (rc != 0 && errno != EINTR) FailErrno(errno, where);
    return;
  }
  // The data reach the disk before the new file takes the name, so a failure
  // at any point leaves the old file whole. An injected fault whose bytes
  // are used up fails here, as a close that writes the last data would.
  int err = 0;
  if (fault_errno_ != 0 && fault_after_ == 0) {
    err = fault_errno_;
  } else if (::fsync(entry->fd) != 0 && errno != EINVAL) {
    err = errno;
  }
  // Closed whatever the flush said: a failed flush must not cost a handle.
  if (::close(entry->fd) != 0 && err == 0 && errno != EINTR) err = errno;
  entry->fd = -1;
  if (err == 0 && ::renameat(dir_fd_, entry->temp_name.c_str(), dir_fd_, entry->disk_name.c_str()) != 0) {
    err = errno;
  }
  if (err != 0) {
    Abandon(*entry);
    return FailErrno(err, where);
  }
  *entry = Entry{};
}

void Files::CloseAll() {
  for (int n = 1; n <= kMaxNumber; ++n) {
    if (entries_[static_cast<std::size_t>(n)].open) Close(static_cast<std::int16_t>(n));
  }
}

void Files::InjectWriteFault(int error_number, std::size_t after_bytes) {
  fault_errno_ = error_number;
  fault_after_ = after_bytes;
}

}  // namespace platform
