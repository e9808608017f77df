#pragma once
// What the emulated PC needs of the world outside it. Two back ends: the real
// terminal, and a scripted one that tests drive.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "platform/frame.h"
#include "platform/keyboard.h"

namespace platform {

struct CivilTime {
  int year = 1970, month = 1, day = 1;
  int hour = 0, minute = 0, second = 0;
  int centisecond = 0;
};

class Backend {
 public:
  virtual ~Backend() = default;

  // The input pump: the one door through which the program's end comes from
  // outside. Both calls throw ProgramEnd when a signal asks the program to
  // stop or the terminal has gone away (once the keys that came before are
  // read); no other call of a back end unwinds.
  //
  // Moves every key that has arrived into keys, without waiting.
  virtual void PumpInput(KeyQueue& keys) = 0;
  // Blocks until a key has arrived (then moves the keys into keys), or max_ms
  // has passed (no limit when empty), or wake_fd (when not -1) turns
  // readable. Returns at once when keys holds a key.
  virtual void WaitForInput(KeyQueue& keys, std::optional<std::int64_t> max_ms, int wake_fd) = 0;

  // Shows a frame; called only when something visible changed. Once a
  // signal has asked the program to stop, shows nothing more.
  virtual void Present(const Frame& frame) = 0;

  // The local date and time of day.
  virtual CivilTime Now() = 0;

  // Whether standard input / output are redirected away from the terminal.
  virtual bool StdinRedirected() const = 0;
  virtual bool StdoutRedirected() const = 0;
  // Bytes of the console device when standard output is redirected.
  virtual void WriteStdout(std::string_view bytes) = 0;

  virtual void Beep() = 0;

  // The graphics mode: false when this display cannot show it.
  virtual bool EnterGraphicsMode() = 0;
  virtual void LeaveGraphicsMode() = 0;

  // The emulated machine's own time (the bus and frame clock) has reached
  // bus_ns since the start; a real back end holds the program back so that
  // this time does not run ahead of the wall clock.
  virtual void SyncBusTime(std::int64_t bus_ns) = 0;

  // The error report's text, once more after the display is given back, for
  // back ends whose display does not stay (the alternate screen) or was never
  // shown. Called at most once, just before the program ends.
  virtual void ReportAfterEnd(std::string_view report) = 0;

  // The folder that stands for the current directory of the emulated PC.
  virtual std::string WorkingDirectory() const = 0;
};

}  // namespace platform
