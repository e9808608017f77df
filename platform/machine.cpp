/*
 * Joins the screen, pixel plane, VGA, files, key queue and serial port into one PC that runs over
 * a backend. Output moves generation counts, and PresentIfChanged composes a frame only when their
 * sum differs from the one last shown. That check runs before a key is read or waited for, on a
 * new bus frame and when the program ends. Errors and End leave the program body by throwing
 * ProgramEnd, which RunProgram turns into an exit code before it restores the text mode.
 */
#include "platform/machine.h"

#include <algorithm>

#include "platform/cp437.h"

namespace platform {

// The callbacks given to the files, the bus and the screen capture this, so the machine must stay
// at its address while they can run.
Machine::Machine(Backend& backend, std::string program_name)
    : backend_(backend),
      program_name_(std::move(program_name)),
      files_(backend.WorkingDirectory(),
             FileReports{[this](int number, std::string_view where) { RaiseError(number, where); },
                         [this](std::uint8_t ch) { ConsoleOut(ch); }}),
      bus_(vga_, [this] { OnNewFrame(); }),
      pixels_(std::make_unique<PixelPlane>()) {
  screen_.SetBellHandler([this] { backend_.Beep(); });
  screen_.SetClearHandler([this] {
    if (graphics_) pixels_->Clear();
  });
}

Machine::~Machine() = default;

KeyText Machine::ReadKey() {
  PresentIfChanged();
  backend_.PumpInput(keys_);
  return keys_.Pop();
}

void Machine::WaitForKey(std::optional<std::int32_t> max_cs) {
  PresentIfChanged();
  if (!keys_.empty() || (max_cs && *max_cs <= 0)) return;
  int wake_fd = -1;
  if (serial_ != &no_port_) {
    wake_fd = serial_->WaitFd();
    // A port without a descriptor cannot wake the backend, so the wait is cut to kPortPollCs at
    // most. The method can therefore return with no key, and callers loop around it.
    if (wake_fd < 0) max_cs = max_cs ? std::min(*max_cs, kPortPollCs) : kPortPollCs;
  }
  std::optional<std::int64_t> max_ms;
  if (max_cs) max_ms = std::int64_t{*max_cs} * 10;
  backend_.WaitForInput(keys_, max_ms, wake_fd);
}

void Machine::PumpInput() { backend_.PumpInput(keys_); }

void Machine::OnNewFrame() {
  // The frame is shown once the wall clock has come to its time, not before,
  // so that each frame stands for its period: shown first and held after, a
  // frame that follows a wait would be replaced at once by the next.
  backend_.SyncBusTime(bus_.bus_ns());
  PresentIfChanged();
  PumpInput();
}

std::int32_t Machine::TimeOfDayCs() {
  CivilTime t = backend_.Now();
  // Centiseconds since midnight: 23:59:59.99 gives 86,399 * 100 + 99 = 8,639,999.
  return ((t.hour * 60 + t.minute) * 60 + t.second) * 100 + t.centisecond;
}

void Machine::ConsoleOut(std::uint8_t ch) {
  if (ch == 255) return;  // the console service cannot write it
  if (backend_.StdoutRedirected()) {
    backend_.WriteStdout(std::string_view(reinterpret_cast<const char*>(&ch), 1));
  } else {
    screen_.ConsoleWrite(ch);
  }
}

void Machine::EnterGraphicsMode() {
  // RaiseError comes back here only if the handler resumes; the machine then stays in text mode,
  // with screen and palette untouched.
  if (!backend_.EnterGraphicsMode()) return RaiseError(kIllegalFunctionCall, "SCREEN 12");
  graphics_ = true;
  screen_.SetMode(30, 30);
  pixels_->Clear();
  vga_.LoadStandardPalette();
}

void Machine::RestoreDisplayMode() {
  if (!graphics_) return;
  graphics_ = false;
  backend_.LeaveGraphicsMode();
  screen_.SetMode(25, 24);
  // No real count gets this high in practice, so the next PresentIfChanged draws the text screen
  // whatever the sum is.
  shown_generation_ = ~0ull;
}

void Machine::RaiseError(int number, std::string_view where) {
  last_error_ = number;
  // Only kResume returns to the caller; otherwise ErrorReport ends the program by throwing.
  if (handler_ && handler_(number) == ErrorAction::kResume) return;
  ErrorReport(number, where);
}

void Machine::ErrorReport(int number, std::string_view where) {
  std::string report(ErrorMessage(number));
  report += " in module ";
  report += program_name_;
  if (!where.empty()) {
    report += " at ";
    report += where;
  }
  if (screen_.cursor_col() != 1) screen_.NewLine();
  screen_.PrintLine(report);
  if (!backend_.StdinRedirected() && !backend_.StdoutRedirected()) {
    screen_.PrintLine("Hit any key to return to system");
    while (ReadKey().empty()) WaitForKey();
  }
  PresentIfChanged();
  backend_.ReportAfterEnd(report);
  throw ProgramEnd{1};
}

void Machine::End(int exit_code) {
  PresentIfChanged();
  throw ProgramEnd{exit_code};
}

Frame Machine::ComposeFrame() const {
  Frame frame;
  frame.rows = screen_.rows();
  frame.cols = Screen::kCols;
  frame.graphics = graphics_;
  frame.cursor_row = screen_.cursor_row();
  frame.cursor_col = screen_.cursor_col();
  // The graphics mode has no hardware cursor: nothing marks the text cursor.
  frame.cursor_visible = screen_.cursor_visible() && !graphics_;
  frame.cells.reserve(static_cast<std::size_t>(frame.rows * frame.cols));
  auto resolve = [this](int colour) -> Rgb {
    return graphics_ ? vga_.ColourRgb(colour) : kStandardColours[static_cast<std::size_t>(colour & 15)];
  };
  for (int row = 1; row <= frame.rows; ++row) {
    for (int col = 1; col <= frame.cols; ++col) {
      const Cell& cell = screen_.At(row, col);
      // Bit 4 of the foreground is the blink flag, not part of the colour: fg 20 is colour 4,
      // blinking.
      frame.cells.push_back(CellView{Cp437ToUnicode(cell.ch), resolve(cell.fg & 15), resolve(cell.bg & 7),
                                     (cell.fg & 16) != 0});
    }
  }
  // The overlay replaces glyphs of cells already in the frame, so it must follow the text loop.
  if (graphics_) pixels_->OverlayOnto(frame, resolve);
  return frame;
}

std::uint64_t Machine::DisplayGeneration() const {
  // Each count only grows, so the sum changes whenever one of them does.
  return screen_.generation() + pixels_->generation() + vga_.generation();
}

void Machine::PresentIfChanged() {
  const std::uint64_t generation = DisplayGeneration();
  if (generation == shown_generation_) return;
  shown_generation_ = generation;
  backend_.Present(ComposeFrame());
}

int RunProgram(Machine& machine, const std::function<void(Machine&)>& body) {
  int exit_code = 0;
  try {
    body(machine);
    // Closing stays inside the try, so a ProgramEnd raised by a file error here still becomes the
    // exit code.
    machine.files().CloseAll();
    machine.PresentIfChanged();
  } catch (const ProgramEnd& end) {
    exit_code = end.exit_code;
  }
  machine.RestoreDisplayMode();
  machine.PresentIfChanged();
  return exit_code;
}

}  // namespace platform
