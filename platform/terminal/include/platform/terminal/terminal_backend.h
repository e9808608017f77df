#pragma once
// The real terminal as the back end of the emulated PC: raw keyboard input,
// the display drawn by diffing frames, the wall clock, and every change to
// the terminal undone on the way out. The display has a descriptor of its
// own that never blocks: a terminal that does not keep up gets the newest
// frame when it takes more, and never holds the program.

#include <poll.h>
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
#include "platform/terminal/line_renderer.h"
#include "platform/terminal/output_queue.h"
#include "platform/terminal/renderer.h"

namespace platform::term {

class TerminalBackend final : public Backend {
 public:
  // Reads from in_fd and draws on out_fd (standard input and output); when
  // out_fd is no terminal, draws on the controlling terminal if there is
  // one, and the console device writes to out_fd.
  TerminalBackend(int in_fd = 0, int out_fd = 1);
  ~TerminalBackend() override;
  TerminalBackend(const TerminalBackend&) = delete;
  TerminalBackend& operator=(const TerminalBackend&) = delete;

  // Sends what is left of the display, gives the terminal back as it was,
  // then prints the report kept for after the end; each with a bounded wait
  // for a terminal that takes nothing. Idempotent.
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
  // After a suspend gave the terminal back: raw mode, the alternate screen
  // if it was up, and a screen to be drawn in full. False when there was none.
  bool TakeTerminalAgain();
  void ApplyTerminalSize();
  void Redraw();
  // Reads what input is there without waiting; true when any byte came.
  bool ReadInput();
  // Settles a lone Esc whose time has come and hands the decoded keys on;
  // throws ProgramEnd once input has ended and no key is left to read.
  void Deliver(KeyQueue& keys);
  // Writes all of bytes to a blocking fd; false when the other side has gone
  // away, or a stop signal cut the write short.
  bool WriteAll(int fd, std::string_view bytes);

  // Bytes or a frame wait for the display to take them.
  bool OutputPending() const;
  // Writes what the display takes now; once the bytes are out, renders the
  // frame kept back against what the terminal was last sent.
  void FlushOutput();
  // Bytes that go after any frame kept back (a bell, a change of screen);
  // the mark that tells when they went.
  std::uint64_t WriteTerminal(std::string_view bytes);
  // A part of bytes to the display: what OutputQueue's writer returns.
  std::int64_t WriteSome(std::string_view bytes);
  // Sends what waits, frame kept back included, for up to wait_ms; a
  // program asked to stop sends only the rest of what the terminal got a
  // part of. What is left then is given up.
  void FinishOutput(int wait_ms);
  // Reads input for up to wait_ms until the answer to a status request comes.
  void TakeLateAnswer(int wait_ms);
  // Sleeps, sending output meanwhile as the display takes it.
  void PauseFor(std::int64_t ns);
  std::string RenderFrame(const Frame& frame);
  void UpdateRestoreBytes();
  std::string RestoreBytes() const;
  std::int64_t NowMs() const;
  static std::int64_t MonotonicNs();

  int in_fd_;
  int out_fd_;
  bool stdin_tty_;
  bool stdout_tty_;
  int display_fd_ = -1;         // -1: there is no terminal to draw on
  bool own_display_ = false;    // display_fd_ was opened here, non-blocking
  bool colours_known_ = false;  // the terminal shows at least 8 colours
  bool plain_ = false;          // it cannot move its cursor: plain lines only
  termios saved_{};
  bool raw_ = false;
  termios raw_settings_{};

  KeyDecoder decoder_;
  std::vector<KeyText> decoded_;
  Renderer renderer_;
  LineRenderer lines_;
  OutputQueue output_;
  std::uint64_t leave_mark_ = 0;  // where the bytes that leave the alternate screen end
  bool alternate_ = false;
  bool wrote_ = false;         // anything at all went to the terminal
  bool normal_drawn_ = false;  // a frame is on the normal screen
  bool skip_blank_ = true;     // a blank text frame would only wipe what the terminal shows
  bool input_ended_ = false;
  std::uint64_t answers_ = 0;  // status reports the terminal sent
  bool output_gone_ = false;
  bool restored_ = false;
  std::string report_;

  BusPacer pacer_;
  DayClock day_clock_;
};

}  // namespace platform::term
