// The console device "CONS:" and how programs reach it.

#include <gtest/gtest.h>

#include <string>

#include "platform/machine.h"
#include "platform/testing/scripted_backend.h"
#include "testsupport/screen_text.h"

namespace platform {
namespace {

// One run of bytes from a given start. The text is read from the start row even when the cursor
// ends on another, so a line feed must leave that row as it was.
struct ConsoleCase {
  const char* name;
  int start_row, start_col;
  std::string bytes;
  const char* row_text;  // the start row afterwards, trimmed
  int end_row, end_col;
};

using testsupport::RowText;

TEST(ConsoleDevice, ControlCharacters) {
  // BS only moves the cursor, so "ab\b" still shows both letters; erasing takes a space written
  // over the letter and a second BS. The literal with \xff is split because b is a hex digit and
  // would join the escape.
  const ConsoleCase cases[] = {
      {"plain", 1, 1, "abc", "abc", 1, 4},
      {"BS moves left", 1, 1, "ab\b", "ab", 1, 2},
      {"BS stops at column 1", 1, 1, "\b\bx", "x", 1, 2},
      {"BS space BS erases", 1, 1, "ab\b \b", "a", 1, 2},
      {"CR to column 1", 1, 1, "abc\rX", "Xbc", 1, 2},
      {"LF keeps the column", 1, 1, "ab\n", "ab", 2, 3},
      {"CR LF", 1, 1, "ab\r\n", "ab", 2, 1},
      {"255 is skipped", 1, 1,
       "a\xff"
       "b",
       "ab", 1, 3},
      {"BEL shows nothing", 1, 1, "a\ab", "ab", 1, 3},
  };
  for (const ConsoleCase& c : cases) {
    Screen s;
    s.Locate(c.start_row, c.start_col);
    for (char ch : c.bytes) s.ConsoleWrite(static_cast<std::uint8_t>(ch));
    EXPECT_EQ(RowText(s, c.start_row), c.row_text) << c.name;
    EXPECT_EQ(s.cursor_row(), c.end_row) << c.name;
    EXPECT_EQ(s.cursor_col(), c.end_col) << c.name;
  }
}

// Column 80 is filled before the wrap, so b stays on row 3 and c opens row 4. An extra break at
// the wrap would put c on row 5 instead, which the checks on that row and on the cursor rule out.
TEST(ConsoleDevice, CarriesOnToTheNextRowAfterColumn80WithNoBreakOfItsOwn) {
  Screen s;
  s.Locate(3, 79);
  for (char ch : std::string("abc")) s.ConsoleWrite(static_cast<std::uint8_t>(ch));
  EXPECT_EQ(s.At(3, 79).ch, 'a');
  EXPECT_EQ(s.At(3, 80).ch, 'b');
  EXPECT_EQ(s.At(4, 1).ch, 'c');
  EXPECT_EQ(s.At(5, 1).ch, ' ');
  EXPECT_EQ(s.cursor_row(), 4);
  EXPECT_EQ(s.cursor_col(), 2);
}

TEST(ConsoleDevice, KeepsEachCellsColour) {
  Screen s;
  s.SetColour(3);
  s.Print("    ");
  // Colour 8 is set after the spaces were printed in 3. Console output replaces the character
  // alone, so the cells must still read 3 and not the current colour.
  s.SetColour(8);
  s.Locate(1, 1);
  s.ConsoleWrite('h');
  s.ConsoleWrite('i');
  EXPECT_EQ(s.At(1, 1).ch, 'h');
  EXPECT_EQ(s.At(1, 1).fg, 3);
  EXPECT_EQ(s.At(1, 2).fg, 3);
}

TEST(ConsoleDevice, LineFeedOnTheLastRowScrollsTheScreen) {
  Screen s;
  s.Locate(1, 1);
  s.Print("top");
  s.Locate(25, 1);
  // The z goes in on row 25 and is found on row 24 after the scroll, while "top" is pushed off row
  // 1. The cursor stays on the last row.
  s.ConsoleWrite('z');
  s.ConsoleWrite('\n');
  EXPECT_EQ(s.cursor_row(), 25);
  EXPECT_EQ(s.At(24, 1).ch, 'z');
  EXPECT_EQ(s.At(1, 1).ch, ' ');
}

TEST(ConsoleDevice, BellReachesTheBackEnd) {
  ScriptedBackend backend;
  Machine machine(backend, "test");
  machine.ConsoleOut(7);
  EXPECT_EQ(backend.beeps, 1);
}

TEST(ConsoleDevice, RedirectedOutputGoesToStandardOutput) {
  ScriptedBackend backend;
  backend.stdout_redirected = true;
  Machine machine(backend, "test");
  auto n = machine.files().FreeFile();
  machine.files().Open("CONS:", FileMode::kOutput, n);
  // Redirected output keeps CR and LF as they are but still drops byte 255, and nothing of it is
  // drawn on the screen.
  machine.files().Write(n, "hi\r\n\xff!");
  machine.files().Close(n);
  EXPECT_EQ(backend.stdout_bytes, "hi\r\n!");
  EXPECT_EQ(machine.screen().At(1, 1).ch, ' ');
}

TEST(ConsoleDevice, OpenedUnderTheLowestFreeNumber) {
  ScriptedBackend backend;
  Machine machine(backend, "test");
  Files& files = machine.files();
  // FreeFile only reports a number and does not reserve it; Open is what takes it. Closing 1 makes
  // it the lowest free number again although 2 is still open.
  EXPECT_EQ(files.FreeFile(), 1);
  files.Open("CONS:", FileMode::kOutput, 1);
  files.Open("cons:", FileMode::kOutput, 2);
  EXPECT_EQ(files.FreeFile(), 3);
  files.Close(1);
  EXPECT_EQ(files.FreeFile(), 1);
  files.CloseAll();
  EXPECT_FALSE(files.IsOpen(2));
}

TEST(ErrorReport, MessageWhereAndTheKeyWait) {
  ScriptedBackend backend;
  Machine machine(backend, "app");
  // The key must be queued before the run, because the wait for it happens inside RunProgram. No
  // pending keys afterwards shows that the report consumed it.
  backend.QueueKeys("q");
  int code = RunProgram(machine, [](Machine& m) { m.RaiseError(kDiskFull, "PRINT #1"); });
  EXPECT_EQ(code, 1);
  EXPECT_EQ(RowText(machine.screen(), 1), "Disk full in module app at PRINT #1");
  EXPECT_EQ(RowText(machine.screen(), 2), "Hit any key to return to system");
  EXPECT_EQ(backend.pending_keys(), 0u);
}

TEST(ErrorReport, TheKeyWaitBlocksUntilTheKeyComes) {
  ScriptedBackend backend;
  Machine machine(backend, "app");
  // The key comes 6000 hundredths, one minute, into the wait. One wait and at most two polls, one
  // before it and one that finds the key, show that the program sleeps rather than loops.
  backend.QueueKeyAfter(6000, "q");
  EXPECT_EQ(RunProgram(machine, [](Machine& m) { m.RaiseError(kDiskFull, "PRINT #1"); }), 1);
  EXPECT_EQ(backend.pending_keys(), 0u);
  EXPECT_EQ(backend.waits, 1);
  EXPECT_LE(backend.polls, 2);
  // The report stood on the display all the while.
  EXPECT_EQ(backend.presents, 1);
}

TEST(ErrorReport, NoKeyWaitWhenRedirected) {
  // The first pass redirects only the input and the second only the output; either one is enough
  // to skip the wait, so no key is queued. Error 253 has no message of its own, and without a
  // place the report ends after the module name.
  for (bool in : {true, false}) {
    ScriptedBackend backend;
    backend.stdin_redirected = in;
    backend.stdout_redirected = !in;
    Machine machine(backend, "app");
    int code = RunProgram(machine, [](Machine& m) { m.RaiseError(253); });
    EXPECT_EQ(code, 1);
    EXPECT_EQ(backend.report_after_end, "Unprintable error in module app");
  }
}

TEST(ErrorReport, AHandlerMayResume) {
  ScriptedBackend backend;
  Machine machine(backend, "app");
  int seen = 0;
  // With kResume, RaiseError returns to the program, which goes on to End(0), so the exit code is
  // 0 and not the 1 of an unhandled error. The number stays readable as last_error after the
  // resume.
  machine.SetErrorHandler([&](int number) {
    seen = number;
    return ErrorAction::kResume;
  });
  int code = RunProgram(machine, [](Machine& m) {
    m.RaiseError(255);
    m.End(0);
  });
  EXPECT_EQ(code, 0);
  EXPECT_EQ(seen, 255);
  EXPECT_EQ(machine.last_error(), 255);
}

}  // namespace
}  // namespace platform
