#pragma once
// The one piece of global state of the terminal back end: what the signal
// handlers need. A stop signal (SIGTERM, SIGINT, SIGQUIT, SIGHUP) is only
// noted, so that the program unwinds in order from its input pump (the next
// key read or wait, or the next frame of a fade); a second stop signal or a fatal one (a crash such as
// SIGSEGV or SIGABRT, or any other signal that ends a process, such as SIGUSR1)
// restores the terminal from the handler itself and dies of the signal as it
// would have. A suspend signal (SIGTSTP, SIGTTIN, SIGTTOU) gives the terminal
// back and stops the process as it would have; the program takes the terminal
// again when it goes on. A signal that was ignored when the program started
// stays ignored: whoever started it asked for that.

#include <termios.h>

#include <string_view>

namespace platform::term::signals {

// At most this many bytes bring the terminal back.
inline constexpr std::size_t kMaxRestoreBytes = 200;

// Installs the handlers. settings: the terminal settings to put back on
// tty_fd (null when none were changed); the restore bytes go to out_fd.
void Install(int tty_fd, const termios* settings, int out_fd);
// Puts the handlers back as they were before Install.
void Uninstall();

// The bytes that give the terminal back its state (written before the
// settings are put back). Safe to call at any time; a handler sees either
// the old or the new bytes, never a mix.
void SetRestoreBytes(std::string_view bytes);

// Writes the restore bytes and puts the settings back, once: later calls do
// nothing until the program takes the terminal again. Async-signal-safe; the
// ordinary end uses it too.
void RestoreTerminal();

// The program has the terminal again after a suspend gave it back: the next
// RestoreTerminal, or the next suspend, gives it back once more.
void TerminalTaken();

// The stop signal that arrived, 0 when none.
int StopSignal();
// Turns readable whenever a handler noted something (a stop signal, a
// resize, a continue): a wait polls it, so that a signal that comes just
// before the wait begins still ends it. DrainWake empties it before a look.
int WakeFd();
void DrainWake();
// Whether the window changed size, or the program was continued (after a
// stop of any kind, or by a SIGCONT that came alone), since the last call.
bool TakeResized();
bool TakeContinued();
// Whether the program went on after a suspend that gave the terminal back,
// since the last call: the terminal is to be taken again.
bool TakeResumed();

}  // namespace platform::term::signals
