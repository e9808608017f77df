#pragma once
// Numbered errors of the emulated PC's runtime and their messages.

#include <cstdint>
#include <string_view>

namespace platform {

// The runtime's error numbers; a number without a message of its own (such as
// the door kit's 253 and 255) reports as "Unprintable error".
enum ErrorNumber : std::int16_t {
  kIllegalFunctionCall = 5,
  kDeviceFault = 25,
  kBadFileNameOrNumber = 52,
  kFileNotFound = 53,
  kBadFileMode = 54,
  kFileAlreadyOpen = 55,
  kDeviceIoError = 57,
  kDiskFull = 61,
  kBadRecordNumber = 63,
  kBadFileName = 64,
  kTooManyFiles = 67,
  kDeviceUnavailable = 68,
  kPermissionDenied = 70,
  kDiskNotReady = 71,
  kDiskMediaError = 72,
  kPathFileAccessError = 75,
  kPathNotFound = 76,
};

std::string_view ErrorMessage(int number);

// What a raised error does once a handler has seen it.
enum class ErrorAction { kResume, kReport };

// Thrown to end the program; main catches it and returns the exit code.
struct ProgramEnd {
  int exit_code = 0;
};

}  // namespace platform
