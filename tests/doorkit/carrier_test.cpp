/*
 * Drives the kit against a scripted line, clock and disk folder, and checks what it does when the
 * caller's carrier is gone, when a byte can't be sent and when the program ends. A test sets the
 * kit's state and the fake line's answers first, because the routines read both when called.
 * Routines that may end the program run inside rig.Run, which turns that ending into an exit code;
 * the others are called directly. What is left behind is then read from the screen rows, the
 * line's call list and counters, the open files and DEBUG.MUL.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

#include "rig.h"

namespace doorkit::testing {
namespace {

using Call = platform::FakeSerialDriver::Call;

// 21 characters long, so on an 80-column row it is centred behind 29 blanks and fills columns 30
// to 50.
const std::string kDropped = "(**CARRIER DROPPED**)";
// The two blanks at the end belong to the text. The log keeps them ahead of " Date >", which makes
// three blanks there, while Rig::Row gives the row without its trailing blanks.
const std::string kSendFailure = "Error Writing Character to Com Port.  ";

// Binary mode keeps "\r\n" as written, so line ends can be compared exactly. A file that can't be
// opened reads as "", the same as an empty one.
std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream content;
  content << in.rdbuf();
  return content.str();
}

// An empty result therefore also stands for a log that was never created.
std::string DebugLog(const Rig& rig) { return ReadFile(rig.backend.folder() + "/DEBUG.MUL"); }

// The answer -1 means the program may go on. CarrierIgnored and LocalMode each give it without a
// call to the driver. In those cases the line is set to lost, so a routine that did ask would not
// come back with -1.
TEST(CheckCarrier, WhoIsAsked) {
  const struct {
    const char* name;
    std::int16_t carrier_ignored;
    std::int16_t local_mode;
    bool lost;
    bool want_driver_asked;
  } cases[] = {
      {"fresh state asks the driver", 0, 0, false, true},
      {"ignored passes before anything", 1, -1, true, false},
      {"local mode passes without asking", 0, -1, true, false},
      {"any non-zero value counts as on", 0, 1, true, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Rig rig;
    rig.kit.state().CarrierIgnored = c.carrier_ignored;
    rig.kit.state().LocalMode = c.local_mode;
    rig.line.carrier_lost = c.lost;
    EXPECT_EQ(rig.kit.CheckCarrier(rig.kit.state().TrapCarrierLoss), -1);
    // Judged by the call list being empty or not, since the return value is -1 in all four cases
    // and can't tell them apart.
    EXPECT_EQ(!rig.line.calls.empty(), c.want_driver_asked);
  }
}

// With the trap off the call doesn't return: the message is shown, files and port are closed and
// the program ends with code 0.
TEST(CheckCarrier, LostWithTheTrapOffEndsTheProgramWithTheMessage) {
  for (const char* port_state : {"OPEN", ""}) {
    SCOPED_TRACE(port_state);
    Rig rig;
    rig.kit.state().PortState = port_state;
    rig.line.carrier_lost = true;
    platform::Screen& screen = rig.machine.screen();
    // Grey on blue is set so that the checks below can tell what the message changes: its
    // foreground becomes 12, the background stays 1, and the foreground is 7 again afterwards.
    screen.SetColour(7, 1);
    screen.Locate(5, 1);
    // Left open on purpose; the ending has to close it.
    rig.machine.files().Open("NOTES.TXT", platform::FileMode::kOutput, 1);

    const int exit_code = rig.Run([&] {
      rig.kit.CheckCarrier(rig.kit.state().TrapCarrierLoss);
      // Reached only if CheckCarrier comes back, which would let the door run on without a caller.
      ADD_FAILURE() << "returned after a dropped carrier";
    });

    EXPECT_EQ(exit_code, 0);
    // The cursor stood on row 5, yet the message is on row 6 and the cursor ends on row 7: one
    // line break comes before the message and one after it.
    EXPECT_EQ(rig.Row(5), "");
    EXPECT_EQ(rig.Row(6), std::string(29, ' ') + kDropped);
    for (int col = 30; col <= 50; ++col) {
      EXPECT_EQ(screen.At(6, col).fg, 12);
      EXPECT_EQ(screen.At(6, col).bg, 1);
    }
    EXPECT_EQ(screen.cursor_row(), 7);
    EXPECT_EQ(screen.foreground(), 7);
    EXPECT_FALSE(screen.cursor_visible());
    EXPECT_FALSE(rig.machine.files().IsOpen(1));
    EXPECT_EQ(rig.line.close_count, std::string(port_state) == "OPEN" ? 1 : 0);
    // The message is for the local screen; nothing goes to a line that has lost its caller.
    EXPECT_TRUE(rig.line.sent.empty());
  }
}

// With the trap on the loss becomes an error the program can handle. Once the handler resumes,
// CheckCarrier returns 0, which its callers must take as a sign to stop.
TEST(CheckCarrier, LostWithTheTrapOnRaises255ToAHandlerThatResumes) {
  Rig rig;
  rig.kit.state().TrapCarrierLoss = -1;
  rig.line.carrier_lost = true;
  int raised = 0;
  rig.machine.SetErrorHandler([&](int number) {
    EXPECT_EQ(number, kErrorCarrierLost);
    ++raised;
    return platform::ErrorAction::kResume;
  });

  EXPECT_EQ(rig.kit.CheckCarrier(rig.kit.state().TrapCarrierLoss), 0);
  EXPECT_EQ(raised, 1);
  EXPECT_EQ(rig.machine.last_error(), 255);
  // The message of the untrapped path must not appear, on the first row or after a line break.
  EXPECT_EQ(rig.Row(1), "");
  EXPECT_EQ(rig.Row(2), "");
}

TEST(CheckCarrier, LostWithTheTrapOnAndNoHandlerReportsTheError) {
  Rig rig;
  rig.backend.stdin_redirected = true;
  rig.kit.state().TrapCarrierLoss = -1;
  rig.line.carrier_lost = true;
  const int exit_code = rig.Run([&] { rig.kit.CheckCarrier(rig.kit.state().TrapCarrierLoss); });
  // An error without a handler ends the run with code 1, unlike the orderly 0 when the trap is
  // off.
  EXPECT_EQ(exit_code, 1);
  EXPECT_TRUE(rig.Row(1).starts_with("Unprintable error")) << rig.Row(1);
}

// Every routine that works on the caller's line gives up quietly after a
// trapped carrier loss once the program has gone on: nothing is shown, sent
// or read.
TEST(CheckCarrier, TrappedLossStopsEachRoutine) {
  const struct {
    const char* name;
    std::string keys;  // waiting on the keyboard
    std::function<void(DoorKit&)> act;
    // NewLine gives 2 because its two halves, "\r" and "\n", are printed one after the other and
    // each checks the carrier. SendString gives 2 because it checks before each of the two
    // characters of "ab". DoorPrint stops at its opening check and gives 1.
    int want_raises;
  } cases[] = {
      {"InputLine", "ab\r",
       [](DoorKit& k) {
         std::int16_t timeout_s = 5;
         std::int16_t max_length = 28;
         EXPECT_EQ(k.InputLine("", timeout_s, max_length), "");
       },
       1},
      {"WaitSeconds", "", [](DoorKit& k) { k.WaitSeconds(30); }, 1},
      {"DoorPrint", "", [](DoorKit& k) { k.DoorPrint("ab"); }, 1},
      {"PrintDirect", "", [](DoorKit& k) { k.PrintDirect("ab"); }, 1},
      {"NewLine", "", [](DoorKit& k) { k.NewLine(); }, 2},
      {"SendString", "", [](DoorKit& k) { k.SendString("ab"); }, 2},
      {"GetKey", "", [](DoorKit& k) { EXPECT_EQ(k.GetKey(), ""); }, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Rig rig;
    rig.kit.state().TrapCarrierLoss = -1;
    rig.line.carrier_lost = true;
    // A byte waits on the line so that a read would show: the list must still hold one entry at
    // the end.
    rig.line.received = {'x'};
    rig.backend.QueueKeys(c.keys);
    // A known start time makes waiting visible. Neither the 30 seconds of WaitSeconds nor the 5 of
    // InputLine may pass; one hundredth is the most allowed.
    rig.backend.SetClock(Cs(100));
    int raises = 0;
    rig.machine.SetErrorHandler([&](int) {
      ++raises;
      // Resuming sends control back into the routine, which is what puts its own giving up to the
      // test.
      return platform::ErrorAction::kResume;
    });

    c.act(rig.kit);

    EXPECT_EQ(raises, c.want_raises);
    EXPECT_LE(rig.backend.clock_cs(), Cs(100, 1)) << "gave up at once";
    EXPECT_EQ(rig.Row(1), "");
    EXPECT_EQ(rig.machine.screen().cursor_row(), 1);
    EXPECT_TRUE(rig.line.sent.empty());
    EXPECT_EQ(rig.line.received.size(), 1u);
  }
}

TEST(SendChar, CutsALongerTextToItsFirstCharacter) {
  Rig rig;
  // A variable rather than a literal, because SendChar shortens its argument in place and the
  // caller sees the change.
  Text character = "xy";
  rig.kit.SendChar(character);
  EXPECT_EQ(character, "x");
  EXPECT_EQ(rig.Sent(), "x");
}

// Not even the carrier is checked in these cases, so the call list stays empty. SendBell follows
// the same rule in local mode.
TEST(SendString, MakesNoCallForTheEmptyTextOrInLocalMode) {
  Rig rig;
  rig.kit.SendString("");
  EXPECT_TRUE(rig.line.calls.empty());
  rig.kit.state().LocalMode = -1;
  rig.kit.SendString("abc");
  rig.kit.SendBell();
  EXPECT_TRUE(rig.line.calls.empty());
}

// Two characters give four calls in strict turn, so a loss between two characters is noticed
// before the next one is sent.
TEST(SendString, ChecksTheCarrierBeforeEveryCharacter) {
  Rig rig;
  rig.kit.SendString("ab");
  EXPECT_EQ(rig.line.calls,
            (std::vector<Call>{Call::kCarrierLost, Call::kWriteByte, Call::kCarrierLost, Call::kWriteByte}));
}

TEST(SendChar, NinetyNineFailuresThenSuccessIsSent) {
  Rig rig;
  // An answer of 0 is a failed write. After the 99 scripted failures the fake accepts the byte, so
  // attempt 100 succeeds, the last one allowed.
  rig.line.write_answers.assign(99, 0);
  rig.kit.SendString("z");
  EXPECT_EQ(rig.Sent(), "z");
  EXPECT_EQ(rig.line.write_attempts, 100);
  EXPECT_EQ(DebugLog(rig), "");
}

// One failure more than the test above: attempt 100 fails too, and there is no attempt 101. The
// text goes to the screen and the log, then the door closes.
TEST(SendChar, HundredFailuresLogAndEnd) {
  for (const char* port_state : {"OPEN", "open", "OPEN ", ""}) {
    SCOPED_TRACE(port_state);
    Rig rig;
    rig.kit.state().PortState = port_state;
    // 13:05:09.45 is logged as 13:05:09; the hundredths are dropped, not rounded.
    rig.backend.SetClock(Cs(13 * 3600 + 5 * 60 + 9, 45));
    rig.line.write_answers.assign(100, 0);
    rig.machine.screen().Locate(3, 1);

    const int exit_code = rig.Run([&] {
      rig.kit.SendBell();
      ADD_FAILURE() << "returned after the send failed";
    });

    EXPECT_EQ(exit_code, 0);
    EXPECT_EQ(rig.line.write_attempts, 100);
    EXPECT_EQ(rig.kit.state().ErrorText, kSendFailure);
    EXPECT_EQ(rig.Row(3), "Error Writing Character to Com Port.");
    EXPECT_EQ(rig.machine.screen().cursor_row(), 4);
    EXPECT_EQ(DebugLog(rig), kSendFailure + " Date >12-21-2026 13:05:09\r\n");
    // The near misses "open" and "OPEN " leave the port alone: the state is compared exactly.
    EXPECT_EQ(rig.line.close_count, std::string(port_state) == "OPEN" ? 1 : 0);
    EXPECT_FALSE(rig.machine.screen().cursor_visible());
  }
}

TEST(LogErrorAndExit, AppendsToAnExistingLog) {
  Rig rig;
  { std::ofstream(rig.backend.folder() + "/DEBUG.MUL", std::ios::binary) << "earlier line\r\n"; }
  rig.kit.state().ErrorText = "Disk trouble";
  // Text and context are joined with nothing between them, so the context brings its own leading
  // blank.
  rig.kit.state().ErrorContext = " in SAVE";
  EXPECT_EQ(rig.Run([&] { rig.kit.LogErrorAndExit(); }), 0);
  EXPECT_EQ(DebugLog(rig), "earlier line\r\nDisk trouble in SAVE Date >12-21-2026 12:00:00\r\n");
}

// With every file number the program may hold in use, the log can only be
// opened once the program's own files are closed.
TEST(LogErrorAndExit, ClosesTheProgramsFilesBeforeOpeningTheLog) {
  Rig rig;
  platform::Files& files = rig.machine.files();
  for (std::int16_t number = 1; number <= platform::Files::kMaxOpen; ++number) {
    files.Open("F" + std::to_string(number) + ".TXT", platform::FileMode::kOutput, number);
  }
  // Read back after the run, this shows that closing the file kept what had been written to it.
  files.Write(1, "kept\r\n");
  rig.kit.state().ErrorText = "Disk trouble";

  EXPECT_EQ(rig.Run([&] { rig.kit.LogErrorAndExit(); }), 0);
  EXPECT_EQ(DebugLog(rig), "Disk trouble Date >12-21-2026 12:00:00\r\n");
  EXPECT_EQ(ReadFile(rig.backend.folder() + "/F1.TXT"), "kept\r\n");
  for (std::int16_t number = 1; number <= platform::Files::kMaxOpen; ++number) {
    EXPECT_FALSE(files.IsOpen(number)) << number;
  }
}

// Fewer than two characters of ErrorText select the form with the last error number and the
// context after "File >". Two or more select the text itself, followed directly by the context:
// "XY" and "ctx" give "XYctx".
TEST(LogErrorAndExit, ChoosesTheFormByTheLengthOfTheText) {
  // Eleven of these days after 12-21-2026 is 01-01-2027, so the last case covers the change of
  // year as well as the padding of 3:04:05 to 03:04:05.
  constexpr std::int64_t kDay = platform::ScriptedBackend::kCsPerDay;
  const struct {
    const char* name;
    Text error_text;
    Text error_context;
    int raised;  // 0: no error raised before
    std::int64_t clock_cs;
    std::string want;
  } cases[] = {
      {"empty text gives the number", "", "MAIN", 52, Cs(12 * 3600),
       "Error > 52 File >MAIN Date >12-21-2026 12:00:00"},
      {"one character gives the number", "X", "", 61, Cs(12 * 3600),
       "Error > 61 File > Date >12-21-2026 12:00:00"},
      {"no error yet is number 0", "", "", 0, Cs(12 * 3600), "Error > 0 File > Date >12-21-2026 12:00:00"},
      {"two characters give the message", "XY", "ctx", 52, Cs(12 * 3600), "XYctx Date >12-21-2026 12:00:00"},
      {"digits are padded", "Trouble", "", 0, 11 * kDay + Cs(3 * 3600 + 4 * 60 + 5, 99),
       "Trouble Date >01-01-2027 03:04:05"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Rig rig;
    // The last case sets the clock a little past eleven days, so the limit is put above that.
    rig.backend.SetIdleLimitCs(12 * kDay);
    rig.backend.SetClock(c.clock_cs);
    // Without a handler that resumes, RaiseError below would end the case before the log is
    // written.
    rig.machine.SetErrorHandler([](int) { return platform::ErrorAction::kResume; });
    if (c.raised != 0) rig.machine.RaiseError(c.raised);
    rig.kit.state().ErrorText = c.error_text;
    rig.kit.state().ErrorContext = c.error_context;
    EXPECT_EQ(rig.Run([&] { rig.kit.LogErrorAndExit(); }), 0);
    EXPECT_EQ(DebugLog(rig), c.want + "\r\n");
  }
}

TEST(CloseDoor, ClosesThePortOnlyWhenItSaysOpen) {
  // Everything but the first is a near miss: other case, a blank at either end, a letter short,
  // empty.
  for (const char* port_state : {"OPEN", "open", "OPEN ", " OPEN", "OPE", ""}) {
    SCOPED_TRACE(port_state);
    Rig rig;
    rig.kit.state().PortState = port_state;
    rig.machine.files().Open("NOTES.TXT", platform::FileMode::kOutput, 3);
    rig.machine.screen().Locate(4, 9);

    EXPECT_EQ(rig.Run([&] { rig.kit.CloseDoor(); }), 0);
    EXPECT_EQ(rig.line.close_count, std::string(port_state) == "OPEN" ? 1 : 0);
    EXPECT_FALSE(rig.machine.files().IsOpen(3));
    EXPECT_FALSE(rig.machine.screen().cursor_visible());
    // Closing prints nothing and doesn't move the cursor; it just hides it.
    EXPECT_EQ(rig.machine.screen().cursor_row(), 4);
    EXPECT_EQ(rig.machine.screen().cursor_col(), 9);
  }
}

}  // namespace
}  // namespace doorkit::testing
