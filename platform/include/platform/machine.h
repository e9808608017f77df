#pragma once
// The emulated PC: display, keyboard, clock, files, VGA, serial driver and
// the runtime's error handling, over one back end.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "platform/backend.h"
#include "platform/bus.h"
#include "platform/errors.h"
#include "platform/files.h"
#include "platform/frame.h"
#include "platform/keyboard.h"
#include "platform/pixel_plane.h"
#include "platform/screen.h"
#include "platform/serial.h"
#include "platform/text.h"
#include "platform/vga.h"

namespace platform {

// The machine owns its devices and wires them: the devices never reach back
// into it. Includes run one way, from here down to the devices.
class Machine {
 public:
  // How long a wait for a key may last at most while a serial driver that
  // cannot wake it is installed: a hundredth, the step of the clock, so that
  // the driver's bytes come as soon as a polling program would have seen them.
  static constexpr std::int32_t kPortPollCs = 1;

  Machine(Backend& backend, std::string program_name);
  ~Machine();
  Machine(const Machine&) = delete;
  Machine& operator=(const Machine&) = delete;

  Backend& backend() { return backend_; }
  Screen& screen() { return screen_; }
  const Screen& screen() const { return screen_; }
  Files& files() { return files_; }
  // The ports, as a program reaches them: through the bus, which charges
  // each access its time and keeps the frame clock.
  Bus& bus() { return bus_; }
  const Bus& bus() const { return bus_; }
  const Vga& vga() const { return vga_; }
  PixelPlane& pixels() { return *pixels_; }
  const PixelPlane& pixels() const { return *pixels_; }
  const std::string& program_name() const { return program_name_; }

  // The serial driver; the "no port open" driver unless a program installs one.
  SerialDriver& serial() { return *serial_; }
  void SetSerialDriver(SerialDriver* driver) { serial_ = driver ? driver : &no_port_; }

  // The input pump: ReadKey, WaitForKey and PumpInput, which the bus also
  // runs at each new frame of the display. It is the one place where the
  // program unwinds (ProgramEnd) for a stop signal or a terminal that went
  // away; otherwise only End and an error that no handler takes end it.
  //
  // A key read that does not wait: the key text, empty when none is waiting.
  // Shows what changed on the screen first.
  KeyText ReadKey();
  // Blocks until a key is in the keyboard buffer or max_cs hundredths have
  // passed (no limit when empty); takes none. Shows what changed first. A
  // program that waits calls this and then reads again by its own rules.
  void WaitForKey(std::optional<std::int32_t> max_cs = std::nullopt);
  // Moves typed keys into the keyboard buffer without taking any.
  void PumpInput();
  KeyQueue& keyboard() { return keys_; }

  // The time of day in hundredths of a second since midnight.
  std::int32_t TimeOfDayCs();
  CivilTime Now() { return backend_.Now(); }

  // One character to the console device: the screen at the cursor, or
  // standard output when that is redirected.
  void ConsoleOut(std::uint8_t ch);

  // The graphics mode (640 x 480 in 16 colours, 80 x 30 text cells). Raises
  // "Illegal function call" on a display that cannot show it.
  void EnterGraphicsMode();
  bool graphics_mode() const { return graphics_; }
  // Gives the display back in the mode it had at the start.
  void RestoreDisplayMode();

  // A raised error reaches the installed handler, which may resume (the call
  // returns) or not; without a handler the program ends with the error report.
  using ErrorHandler = std::function<ErrorAction(int number)>;
  void SetErrorHandler(ErrorHandler handler) { handler_ = std::move(handler); }
  void RaiseError(int number, std::string_view where = {});
  // The most recent error raised, 0 when none.
  int last_error() const { return last_error_; }
  // The message and where it failed, then, unless standard input or output
  // is redirected, "Hit any key to return to system" and a wait for a key.
  [[noreturn]] void ErrorReport(int number, std::string_view where);

  // Ends the program: unwinds to main with the exit code.
  [[noreturn]] void End(int exit_code);

  Frame ComposeFrame() const;
  // Shows the screen if anything on it changed (the cells, the pixels, the
  // DAC) since it was last shown.
  void PresentIfChanged();

 private:
  // A new frame of the display is due on the bus clock.
  void OnNewFrame();
  std::uint64_t DisplayGeneration() const;

  Backend& backend_;
  std::string program_name_;
  Screen screen_;
  KeyQueue keys_;
  Files files_;
  Vga vga_;
  Bus bus_;
  std::unique_ptr<PixelPlane> pixels_;
  NoPortDriver no_port_;
  SerialDriver* serial_ = &no_port_;
  ErrorHandler handler_;
  int last_error_ = 0;
  bool graphics_ = false;
  std::uint64_t shown_generation_ = ~0ull;
};

// Runs a program's body on a machine and returns its exit code: 0 for an
// ordinary end, 1 after an error report.
int RunProgram(Machine& machine, const std::function<void(Machine&)>& body);

}  // namespace platform
