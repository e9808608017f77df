// The real binaries on a pseudo-terminal: what the terminal shows, and that the
// terminal is given back on every way out.

#include <gtest/gtest.h>
#include <signal.h>
#include <stdlib.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "testsupport/pty_harness.h"
#include "testsupport/sanitizers.h"
#include "testsupport/temp_folder.h"

namespace {

using namespace std::chrono_literals;
using platform::kStandardColours;
using platform::Rgb;

constexpr auto kWait = 5s;

// A crash as a signal. The sanitizers take SIGSEGV for their own report (and
// exit code) after the terminal is given back, so those builds crash by
// SIGILL, which goes through the same path here.
#if defined(QH_ADDRESS_SANITIZER)
constexpr int kCrashSignal = SIGILL;
#else
constexpr int kCrashSignal = SIGSEGV;
#endif

using testsupport::TempFolder;

bool RowStarts(const pty::VtScreen& screen, int row, std::string_view text) {
  return screen.RowUtf8(row).rfind(text, 0) == 0;
}

bool MenuShown(const pty::VtScreen& screen) {
  return RowStarts(screen, 10, ": [ ] Distro") && screen.Char(3, 4) == U'x';
}

// `app` started by a shell that first waits for a line, so that the test
// can read the terminal's settings before `app` changes them.
struct HeldApp {
  TempFolder folder;
  pty::PtyProcess process;
  termios before{};

  explicit HeldApp(std::vector<std::string> env = {})
      : process({.argv = {"/bin/sh", "-c", "read go && exec \"$0\"", pty::BinaryPath("app")},
                 .cwd = folder.path(),
                 .env = std::move(env)}) {}

  // Starts `app` and waits for its menu.
  ::testing::AssertionResult Start() {
    auto settings = process.SlaveSettings();
    if (!settings) return ::testing::AssertionFailure() << "no terminal settings";
    before = *settings;
    process.Send("go\r");
    if (!process.WaitFor(MenuShown, kWait)) {
      return ::testing::AssertionFailure() << "no menu; output: " << process.raw_output();
    }
    return ::testing::AssertionSuccess();
  }
};

void ExpectSameSettings(const termios& before, const termios& after) {
  EXPECT_EQ(before.c_iflag, after.c_iflag);
  EXPECT_EQ(before.c_oflag, after.c_oflag);
  EXPECT_EQ(before.c_cflag, after.c_cflag);
  EXPECT_EQ(before.c_lflag, after.c_lflag);
  for (int i = 0; i < NCCS; ++i) EXPECT_EQ(before.c_cc[i], after.c_cc[i]) << "c_cc[" << i << "]";
}

TEST(AppTerminal, ShowsTheMenuAndDownMovesTheMark) {
  TempFolder folder;
  pty::PtyProcess app({.argv = {pty::BinaryPath("app")}, .cwd = folder.path(), .env = {}});
  ASSERT_TRUE(app.WaitFor(MenuShown, kWait)) << app.raw_output();
  const pty::VtScreen& screen = app.screen();
  EXPECT_NE(screen.RowUtf8(1).find("Quillharbour"), std::string::npos);
  const char* items[] = {"Ansi", "Ascii", "VGA", "Liturature", "Modding", "Coding", "Tracking", "Distro"};
  for (int i = 0; i < 8; ++i) {
    EXPECT_TRUE(RowStarts(screen, 3 + i, std::string(": [") + (i == 0 ? "x" : " ") + "] " + items[i]))
        << screen.RowUtf8(3 + i);
  }
  EXPECT_FALSE(screen.cursor_visible());
  EXPECT_FALSE(screen.alternate());

  app.ClearRawOutput();
  app.Send("\x1b[B");
  ASSERT_TRUE(app.WaitFor([](const pty::VtScreen& s) { return s.Char(4, 4) == U'x'; }, kWait));
  EXPECT_EQ(screen.Char(3, 4), U' ');
  EXPECT_LE(app.raw_output().size(), 64u) << app.raw_output();

  // The application-mode form of the arrow keys moves it back.
  app.Send("\x1bOA");
  ASSERT_TRUE(app.WaitFor([](const pty::VtScreen& s) { return s.Char(3, 4) == U'x'; }, kWait));
  EXPECT_EQ(screen.Char(4, 4), U' ');
}

TEST(AppTerminal, ColoursResolveAlikeAtEveryDepth) {
  const std::vector<std::string> envs[] = {
      {"TERM=xterm"}, {"TERM=xterm-256color"}, {"TERM=xterm-256color", "COLORTERM=truecolor"}};
  Rgb first_fg, first_bg;
  for (std::size_t i = 0; i < std::size(envs); ++i) {
    SCOPED_TRACE(envs[i].back());
    TempFolder folder;
    pty::PtyProcess app({.argv = {pty::BinaryPath("app")}, .cwd = folder.path(), .env = envs[i]});
    ASSERT_TRUE(app.WaitFor(MenuShown, kWait));
    // The mark and the heading are drawn in PC colours; every depth shows
    // them as the PC did.
    Rgb fg = app.screen().Fg(3, 4);
    Rgb bg = app.screen().Bg(3, 4);
    EXPECT_NE(std::find(kStandardColours.begin(), kStandardColours.end(), fg), kStandardColours.end());
    if (i == 0) {
      first_fg = fg;
      first_bg = bg;
    }
    EXPECT_EQ(fg, first_fg);
    EXPECT_EQ(bg, first_bg);
  }
}

TEST(AppTerminal, AnOrdinaryEndLeavesTheLastScreenAndTheTerminalAsItWas) {
  HeldApp app;
  ASSERT_TRUE(app.Start());
  app.process.Send("\x1b");  // a lone Esc: to the file-name prompt
  ASSERT_TRUE(app.process.WaitForText("Please select a filename", kWait)) << app.process.raw_output();
  app.process.Send("\r");
  ASSERT_EQ(app.process.WaitExit(kWait), 0);
  const pty::VtScreen& screen = app.process.screen();
  EXPECT_TRUE(screen.Contains("Aborted."));
  EXPECT_FALSE(screen.alternate());
  EXPECT_TRUE(screen.cursor_visible());
  // The cursor waits below what was drawn, in column 1.
  int last_drawn = 0;
  for (int row = 1; row <= screen.rows(); ++row) {
    if (screen.RowUtf8(row).find_first_not_of(' ') != std::string::npos) last_drawn = row;
  }
  EXPECT_EQ(screen.cursor_row(), std::min(last_drawn + 1, screen.rows()));
  EXPECT_EQ(screen.cursor_col(), 1);
  auto after = app.process.SlaveSettings();
  ASSERT_TRUE(after);
  ExpectSameSettings(app.before, *after);
}

TEST(AppTerminal, EverySignalGivesTheTerminalBack) {
  for (int signo : {SIGTERM, SIGINT, SIGQUIT, SIGHUP, kCrashSignal, SIGABRT, SIGUSR1, SIGXFSZ}) {
    SCOPED_TRACE(strsignal(signo));
    HeldApp app;
    ASSERT_TRUE(app.Start());
    auto raw = app.process.SlaveSettings();
    ASSERT_TRUE(raw);
    EXPECT_EQ(raw->c_lflag & (ICANON | ECHO), 0u);  // in raw mode while it runs
    app.process.Kill(signo);
    EXPECT_EQ(app.process.WaitExit(kWait), 128 + signo);
    auto after = app.process.SlaveSettings();
    ASSERT_TRUE(after);
    ExpectSameSettings(app.before, *after);
    EXPECT_TRUE(app.process.screen().cursor_visible());
  }
}

// Launchers leave signals ignored (nohup SIGHUP, a script's "&" SIGINT and
// SIGQUIT, others whatever they like): such a signal changes nothing.
TEST(AppTerminal, ASignalIgnoredAtTheStartChangesNothing) {
  for (int signo : {SIGHUP, SIGINT, SIGQUIT, SIGTERM, SIGUSR1, SIGXFSZ, SIGPWR, SIGALRM, SIGTSTP}) {
    SCOPED_TRACE(strsignal(signo));
    TempFolder folder;
    pty::PtyProcess app(
        {.argv = {pty::BinaryPath("app")}, .cwd = folder.path(), .env = {}, .ignored_signals = {signo}});
    ASSERT_TRUE(app.WaitFor(MenuShown, kWait)) << app.raw_output();
    app.ClearRawOutput();
    app.Kill(signo);
    // The key comes after the signal, which the program has seen (or not
    // been sent) by the time it can read the key.
    app.Send("\x1b[B");
    ASSERT_TRUE(app.WaitFor([](const pty::VtScreen& s) { return s.Char(4, 4) == U'x'; }, kWait))
        << app.raw_output();
    EXPECT_EQ(app.screen().Char(3, 4), U' ');
    EXPECT_FALSE(app.screen().cursor_visible());
    auto settings = app.SlaveSettings();
    ASSERT_TRUE(settings);
    EXPECT_EQ(settings->c_lflag & (ICANON | ECHO), 0u) << "still in raw mode";
    EXPECT_TRUE(app.running());
    app.Kill(SIGKILL);
  }
}

// A shell with job control between the test and the program, as in a
// terminal window: it reports the stop, waits for a line, and continues the
// program in the foreground.
struct JobShell {
  TempFolder folder;
  pty::PtyProcess process;
  termios before{};

  explicit JobShell(const std::string& binary, const std::string& first_line = "")
      : process({.argv = {"/bin/sh", "-c",
                          first_line + "read go; set -m; \"$0\"; echo \"stopped $?\"; read go; fg "
                                       ">/dev/null; echo \"ended $?\"",
                          binary},
                 .cwd = folder.path(),
                 .env = {}}) {}

  // The settings before the program starts, then the program.
  ::testing::AssertionResult Start() {
    auto settings = process.SlaveSettings();
    if (!settings) return ::testing::AssertionFailure() << "no terminal settings";
    before = *settings;
    process.Send("go\r");
    return ::testing::AssertionSuccess();
  }
  // The program: the terminal's foreground process group while it runs.
  pid_t Program() const { return ::tcgetpgrp(process.master_fd()); }
};

TEST(AppTerminal, AStopGivesTheTerminalBackAndTheContinueTakesItAgain) {
  for (int signo : {SIGTSTP, SIGTTIN, SIGTTOU}) {
    SCOPED_TRACE(strsignal(signo));
    JobShell shell(pty::BinaryPath("app"));
    ASSERT_TRUE(shell.Start());
    ASSERT_TRUE(shell.process.WaitFor(MenuShown, kWait)) << shell.process.raw_output();
    pid_t program = shell.Program();
    ASSERT_GT(program, 0);
    ::kill(program, signo);
    const std::string stopped = "stopped " + std::to_string(128 + signo);
    ASSERT_TRUE(shell.process.WaitForText(stopped, kWait)) << shell.process.raw_output();
    {
      // As after an ordinary end: the settings from before, the cursor shown,
      // the shell's line below what the program drew.
      const pty::VtScreen& screen = shell.process.screen();
      EXPECT_TRUE(screen.cursor_visible());
      EXPECT_TRUE(MenuShown(screen));
      EXPECT_TRUE(RowStarts(screen, 12, stopped)) << screen.RowUtf8(12);
      auto settings = shell.process.SlaveSettings();
      ASSERT_TRUE(settings);
      ExpectSameSettings(shell.before, *settings);
    }

    shell.process.Send("go\r");
    ASSERT_TRUE(shell.process.WaitFor(
        [&](const pty::VtScreen& s) { return MenuShown(s) && !s.Contains(stopped) && !s.cursor_visible(); },
        kWait))
        << shell.process.raw_output();
    auto settings = shell.process.SlaveSettings();
    ASSERT_TRUE(settings);
    EXPECT_EQ(settings->c_lflag & (ICANON | ECHO), 0u) << "in raw mode again";
    shell.process.Send("\x1b[B");
    ASSERT_TRUE(shell.process.WaitFor([](const pty::VtScreen& s) { return s.Char(4, 4) == U'x'; }, kWait));
    shell.process.Send("\x1b");
    ASSERT_TRUE(shell.process.WaitForText("Please select a filename", kWait));
    shell.process.Send("\r");
    EXPECT_TRUE(shell.process.WaitForText("ended 0", kWait)) << shell.process.raw_output();
    EXPECT_TRUE(shell.process.screen().Contains("Aborted."));
    auto after = shell.process.SlaveSettings();
    ASSERT_TRUE(after);
    ExpectSameSettings(shell.before, *after);
  }
}

TEST(AppTerminal, AContinueWithoutAStopChangesNothingVisible) {
  TempFolder folder;
  pty::PtyProcess app({.argv = {pty::BinaryPath("app")}, .cwd = folder.path(), .env = {}});
  ASSERT_TRUE(app.WaitFor(MenuShown, kWait)) << app.raw_output();
  std::vector<std::string> rows;
  for (int row = 1; row <= app.screen().rows(); ++row) rows.push_back(app.screen().RowUtf8(row));
  app.Kill(SIGCONT);
  app.Send("\x1b[B");
  ASSERT_TRUE(app.WaitFor([](const pty::VtScreen& s) { return s.Char(4, 4) == U'x'; }, kWait));
  const pty::VtScreen& screen = app.screen();
  for (int row = 1; row <= screen.rows(); ++row) {
    if (row == 3 || row == 4) continue;  // where the mark moved
    EXPECT_EQ(screen.RowUtf8(row), rows[static_cast<std::size_t>(row - 1)]) << "row " << row;
  }
  EXPECT_FALSE(screen.cursor_visible());
  EXPECT_FALSE(screen.alternate());
  auto settings = app.SlaveSettings();
  ASSERT_TRUE(settings);
  EXPECT_EQ(settings->c_lflag & (ICANON | ECHO), 0u);
}

TEST(AppTerminal, EndsAtOnceWhenTheTerminalHangsUp) {
  TempFolder folder;
  pty::PtyProcess app({.argv = {pty::BinaryPath("app")}, .cwd = folder.path(), .env = {}});
  ASSERT_TRUE(app.WaitFor(MenuShown, kWait));
  app.HangUp();
  auto code = app.WaitExit(1s);
  ASSERT_TRUE(code.has_value()) << "still running a second after the hang-up";
  EXPECT_EQ(*code, 128 + SIGHUP);
}

TEST(AppTerminal, ATerminalTooSmallNamesTheSizeNeededAndAResizeShowsTheScreen) {
  TempFolder folder;
  pty::PtyProcess app(
      {.argv = {pty::BinaryPath("app")}, .cwd = folder.path(), .rows = 12, .cols = 14, .env = {}});
  // Too narrow for the whole line: the size needed alone, in the middle.
  ASSERT_TRUE(app.WaitFor([](const pty::VtScreen& s) { return s.RowUtf8(6) == " 80x25 needed "; }, kWait))
      << app.raw_output();
  for (int row = 1; row <= 12; ++row) {
    if (row != 6) {
      EXPECT_EQ(app.screen().RowUtf8(row), std::string(14, ' ')) << "row " << row;
    }
  }
  EXPECT_TRUE(app.running());

  app.Resize(25, 80);
  ASSERT_TRUE(app.WaitFor(
      [](const pty::VtScreen& s) { return MenuShown(s) && RowStarts(s, 3, ": [x] Ansi       :"); }, kWait));
  // Keys work on after the resize.
  app.Send("\x1b[B");
  ASSERT_TRUE(app.WaitFor([](const pty::VtScreen& s) { return s.Char(4, 4) == U'x'; }, kWait));

  // Smaller and back at once, before the program looks: what the terminal
  // cut off meanwhile is drawn again although the size is as it was.
  app.Resize(12, 14);
  app.Resize(25, 80);
  EXPECT_TRUE(app.WaitFor(
      [](const pty::VtScreen& s) {
        return RowStarts(s, 4, ": [x] Ascii      :") && RowStarts(s, 10, ": [ ] Distro     :") &&
               RowStarts(s, 11, ":\u2219");
      },
      kWait))
      << app.screen().RowUtf8(4) << "\n"
      << app.screen().RowUtf8(11) << "\n"
      << ::testing::PrintToString(
             app.raw_output().substr(app.raw_output().size() > 600 ? app.raw_output().size() - 600 : 0));
}

// A stalled link: the terminal's queue is full and nobody reads it. A stop
// signal still ends the program at once, and its settings come back.
TEST(AppTerminal, AStopSignalEndsItWhileNobodyReads) {
  for (int signo : {SIGTERM, SIGHUP, SIGINT}) {
    SCOPED_TRACE(strsignal(signo));
    HeldApp app;
    ASSERT_TRUE(app.Start());
    app.process.PauseReading();
    app.process.FillOutputQueue();
    // A frame that cannot go out: the mark moves down.
    app.process.Send("\x1b[B");
    app.process.Drain(200ms);
    app.process.Kill(signo);
    auto code = app.process.WaitExit(3s);
    ASSERT_TRUE(code.has_value()) << "still running three seconds after the signal";
    EXPECT_EQ(*code, 128 + signo);
    auto after = app.process.SlaveSettings();
    ASSERT_TRUE(after);
    ExpectSameSettings(app.before, *after);
  }
}

// app with its standard output sent to out.txt in the folder, by a shell
// that says how it ended ("done <exit code>").
pty::Options RedirectedApp(const TempFolder& folder) {
  return {.argv = {"/bin/sh", "-c", "\"$0\" > \"$1\"; echo \"done $?\"", pty::BinaryPath("app"),
                   folder.path() + "/out.txt"},
          .cwd = folder.path(),
          .env = {}};
}

// Standard output sent to a file: the display is drawn on the controlling
// terminal, and what goes to the console device ("CONS:", through which the
// door kit echoes what is typed in a field) lands in the file.
TEST(AppTerminal, RedirectedOutputDrawsOnTheTerminalAndTheConsoleWritesTheFile) {
  TempFolder folder;
  pty::PtyProcess app(RedirectedApp(folder));
  ASSERT_TRUE(app.WaitFor(MenuShown, kWait)) << app.raw_output();
  app.Send("\r");
  ASSERT_TRUE(app.WaitForText("Ansi Application", kWait)) << app.raw_output();
  app.Send("Qz");
  auto file_holds = [&](std::string_view text) {
    for (auto until = std::chrono::steady_clock::now() + kWait; std::chrono::steady_clock::now() < until;) {
      std::string bytes;
      testsupport::ReadFileIn(folder.path(), "out.txt", bytes);
      if (bytes.find(text) != std::string::npos) return true;
      app.Drain(20ms);
    }
    return false;
  };
  EXPECT_TRUE(file_holds("Qz"));
  EXPECT_FALSE(app.screen().Contains("Qz")) << "the echo went to the display";
  app.HangUp();
  EXPECT_TRUE(app.WaitExit(kWait).has_value());
}

// The error report with standard output redirected is drawn on the
// terminal, without the line that asks for a key, and the program ends at once.
TEST(AppTerminal, RedirectedOutputShowsTheErrorReportOnTheTerminal) {
  TempFolder folder;
  std::filesystem::create_directory(folder.path() + "/APP");
  pty::PtyProcess app(RedirectedApp(folder));
  ASSERT_TRUE(app.WaitFor(MenuShown, kWait)) << app.raw_output();
  app.Send("\x1b");
  ASSERT_TRUE(app.WaitForText("Please select a filename", kWait)) << app.raw_output();
  app.Send("APP\r");
  ASSERT_TRUE(app.WaitForText("done 1", kWait)) << app.raw_output();
  EXPECT_TRUE(app.screen().Contains("Path/File access error"));
  EXPECT_FALSE(app.screen().Contains("Hit any key"));
}

// With no controlling terminal either, nothing is drawn anywhere, and the
// program runs on its keys as before.
TEST(AppWithoutATerminal, RedirectedOutputDrawsNoDisplay) {
  TempFolder folder;
  const std::string out = folder.path() + "/out.txt";
  EXPECT_EQ(pty::RunWithoutTerminal("printf '\\033\\r' | " + pty::BinaryPath("app") + " > " + out + " 2>&1"),
            0);
  std::string bytes;
  ASSERT_TRUE(testsupport::ReadFileIn(folder.path(), "out.txt", bytes));
  EXPECT_EQ(bytes.find("\x1b["), std::string::npos) << bytes;
}

TEST(AppTerminal, KeysFromAPipeAndTheEndOfInput) {
  struct Case {
    const char* name;
    const char* input;  // shell words that make standard input
    int exit_code;
    const char* shown;
  };
  const Case cases[] = {
      {"Esc and Enter from a pipe", "printf '\\033\\r' |", 0, "Aborted."},
      {"nothing to read ends as a hang-up", "</dev/null", 128 + SIGHUP, "Quillharbour"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TempFolder folder;
    std::string command = std::string(c.input) + " \"$0\"; echo \"status $?\"";
    if (std::string_view(c.input).front() == '<')
      command = "\"$0\" " + std::string(c.input) + "; echo \"status $?\"";
    pty::PtyProcess app(
        {.argv = {"/bin/sh", "-c", command, pty::BinaryPath("app")}, .cwd = folder.path(), .env = {}});
    ASSERT_TRUE(app.WaitForText("status " + std::to_string(c.exit_code), kWait)) << app.raw_output();
    EXPECT_TRUE(app.screen().Contains(c.shown));
  }
}

TEST(AppTerminal, A24RowTerminalShowsTheMenuThatLeavesRow25Empty) {
  TempFolder folder;
  pty::PtyProcess app(
      {.argv = {pty::BinaryPath("app")}, .cwd = folder.path(), .rows = 24, .cols = 80, .env = {}});
  ASSERT_TRUE(app.WaitFor(MenuShown, kWait)) << app.raw_output();
  EXPECT_EQ(app.raw_output().find("needed"), std::string::npos);
}

TEST(VerseTerminal, A25RowTerminalNamesTheSizeNeededUntilItGrows) {
  TempFolder folder;
  pty::PtyProcess verse(
      {.argv = {pty::BinaryPath("verse1")}, .cwd = folder.path(), .rows = 25, .cols = 80, .env = {}});
  const std::string line = std::string(28, ' ') + "80x30 needed, 80x25 here" + std::string(28, ' ');
  ASSERT_TRUE(verse.WaitFor([&](const pty::VtScreen& s) { return s.RowUtf8(13) == line; }, kWait))
      << verse.raw_output();
  EXPECT_TRUE(verse.running());
  verse.Resize(30, 80);
  // A page of the piece begins with its glow rule in column 1.
  EXPECT_TRUE(verse.WaitFor([](const pty::VtScreen& s) { return RowStarts(s, 1, "--"); }, kWait))
      << verse.screen().RowUtf8(1);
  EXPECT_FALSE(verse.screen().Contains("needed"));
}

// The viewer's graphics mode is the alternate screen: whatever ends it, the
// screen from before the start comes back.
TEST(VerseTerminal, TheScreenFromBeforeComesBackOnASignal) {
  for (int signo : {SIGTERM, kCrashSignal}) {
    SCOPED_TRACE(strsignal(signo));
    TempFolder folder;
    auto started = std::chrono::steady_clock::now();
    pty::PtyProcess verse(
        {.argv = {"/bin/sh", "-c", "printf 'before\\r\\n'; exec \"$0\"", pty::BinaryPath("verse1")},
         .cwd = folder.path(),
         .env = {}});
    ASSERT_TRUE(verse.WaitFor([](const pty::VtScreen& s) { return s.alternate(); }, kWait));
    ASSERT_TRUE(verse.WaitForText("Literature", kWait));
    EXPECT_FALSE(verse.screen().cursor_visible()) << "the graphics mode shows no text cursor";
    // The fade before the title card runs at the pace of the hardware, not
    // at the pace of this machine.
    EXPECT_GE(std::chrono::steady_clock::now() - started, 80ms);
    verse.Kill(signo);
    EXPECT_EQ(verse.WaitExit(kWait), 128 + signo);
    const pty::VtScreen& screen = verse.screen();
    EXPECT_FALSE(screen.alternate());
    EXPECT_TRUE(RowStarts(screen, 1, "before "));
    EXPECT_TRUE(screen.cursor_visible());
  }
}

TEST(VerseTerminal, AStopShowsTheScreenFromBeforeAndTheContinueTheViewerAgain) {
  JobShell shell(pty::BinaryPath("verse1"), "printf 'before\\r\\n'; ");
  ASSERT_TRUE(shell.Start());
  ASSERT_TRUE(shell.process.WaitFor([](const pty::VtScreen& s) { return s.alternate(); }, kWait));
  ASSERT_TRUE(shell.process.WaitForText("Literature", kWait)) << shell.process.raw_output();
  pid_t program = shell.Program();
  ASSERT_GT(program, 0);
  ::kill(program, SIGTSTP);
  ASSERT_TRUE(shell.process.WaitForText("stopped 148", kWait)) << shell.process.raw_output();
  {
    const pty::VtScreen& screen = shell.process.screen();
    EXPECT_FALSE(screen.alternate());
    EXPECT_TRUE(screen.Contains("before"));
    EXPECT_FALSE(screen.Contains("Literature"));
    EXPECT_TRUE(screen.cursor_visible());
    auto settings = shell.process.SlaveSettings();
    ASSERT_TRUE(settings);
    ExpectSameSettings(shell.before, *settings);
  }

  shell.process.Send("go\r");
  // The viewer's screen again, drawn in full: whatever it shows by now, it
  // is not blank.
  ASSERT_TRUE(shell.process.WaitFor(
      [](const pty::VtScreen& s) {
        if (!s.alternate() || s.cursor_visible()) return false;
        for (int row = 1; row <= s.rows(); ++row) {
          if (s.RowUtf8(row).find_first_not_of(' ') != std::string::npos) return true;
        }
        return false;
      },
      kWait))
      << shell.process.raw_output();
  auto settings = shell.process.SlaveSettings();
  ASSERT_TRUE(settings);
  EXPECT_EQ(settings->c_lflag & (ICANON | ECHO), 0u);
  ::kill(program, SIGTERM);
  EXPECT_TRUE(shell.process.WaitForText("ended 143", kWait)) << shell.process.raw_output();
  EXPECT_FALSE(shell.process.screen().alternate());
  EXPECT_TRUE(shell.process.screen().Contains("before"));
}

}  // namespace
