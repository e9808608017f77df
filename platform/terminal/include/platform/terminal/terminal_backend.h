#pragma once
// The real terminal as the back end of the emulated PC: raw keyboard input,
// the display drawn by diffing frames, the wall clock, and every change to
// the terminal undone on the way out.

#include <termios.h>

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/backend.h"
#include "platform/bus_pacer.h"
#include "platform/terminal/day_clock.h"
#include "platform/terminal/key_decoder.h"
#include "platform/terminal/renderer.h"

namespace platform::term {

class TerminalBackend final : public Backend {
 public:
  // Reads from in_fd and draws on out_fd (standard input and output).
  TerminalBackend(int in_fd = 0, int out_fd = 1);
  ~TerminalBackend() override;
  TerminalBackend(const TerminalBackend&) = delete;
  TerminalBackend& operator=(const TerminalBackend&) = delete;

  // Gives the terminal back as it was, then prints the report kept for after
  // the end. Idempotent.
  void Restore();

  // Backend
  void PumpInput(KeyQueue& keys) override;
  void WaitForInput(KeyQueue& keys, std::optional<std::int64_t> max_ms, int wake_fd) override;
  void Present(const Frame& frame) override;
  CivilTime Now() override;
  bool StdinRedirected() const override { return !stdin_tty_; }
  bool StdoutRedirected() const override { return !stdout_tty_; }
  void WriteStdout(std::string_view bytes) override;
  void Beep() override;
  bool EnterGraphicsMode() override;
  void LeaveGraphicsMode() override;
  void SyncBusTime(std::int64_t bus_ns) override;
  void ReportAfterEnd(std::string_view report) override;
  std::string WorkingDirectory() const override;

 private:
  using Clock = std::chrono::steady_clock;

  // Throws ProgramEnd for a stop signal or a terminal that has gone away;
  // takes care of a resize or a continue after a stop. Called only from the
  // input pump (PumpInput, WaitForInput), the one door of the unwinding.
  void CheckEvents();
  void ApplyTerminalSize();
  void Redraw();
  // Reads what input is there without waiting; true when any byte came.
  bool ReadInput();
  // Settles a lone Esc whose time has come and hands the decoded keys on;
  // throws ProgramEnd once input has ended and no key is left to read.
  void Deliver(KeyQueue& keys);
  // Display output that the terminal has not taken yet, and the attempt to
  // hand it more; a wait wakes for the room to do so.
  bool OutputPending() const { return false; }
  void FlushOutput() {}
  // Writes all of bytes to fd; false when the other side has gone away.
  bool WriteAll(int fd, std::string_view bytes);
  void WriteTerminal(std::string_view bytes);
  void UpdateRestoreBytes();
  std::string RestoreBytes() const;
  std::int64_t NowMs() const;
  static std::int64_t MonotonicNs();

  int in_fd_;
  int out_fd_;
  bool stdin_tty_;
  bool stdout_tty_;
  bool colours_known_;  // TERM names a terminal that shows colours
  termios saved_{};
  bool raw_ = false;
  termios raw_settings_{};

  KeyDecoder decoder_;
  std::vector<KeyText> decoded_;
  Renderer renderer_;
  bool alternate_ = false;
  bool wrote_ = false;          // anything at all went to the terminal
  bool normal_drawn_ = false;   // a frame is on the normal screen
  bool skip_blank_ = true;      // a blank text frame would only wipe what the terminal shows
  bool input_ended_ = false;
  bool output_gone_ = false;
  bool restored_ = false;
  std::string report_;

  BusPacer pacer_;
  DayClock day_clock_;
};

}  // namespace platform::term
