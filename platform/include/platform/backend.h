#pragma once
// What the emulated PC needs of the world outside it. Two back ends: the real
// terminal, and a scripted one that tests drive.

#include <cstdint>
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

  // Moves every key that has arrived into keys. When none is waiting the back
  // end may block for up to wait_ms first, so that a polling program idles.
  // Throws ProgramEnd when the terminal has gone away or a signal asks to stop.
  virtual void PumpInput(KeyQueue& keys, int wait_ms) = 0;

  // Shows a frame; called only when something visible changed. Throws
  // ProgramEnd, as PumpInput does, for a signal that asked to stop meanwhile.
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
