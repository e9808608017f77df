// Whole runs of `app` on the scripted back end, typed key by key: from the
// menu through the pages and the file-name prompt to the file on disk and the
// last screen, and the ways a run can fail.

#include "app/application_door.h"

#include <grp.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

#include "app/application_form.h"
#include "app/closing_screens.h"
#include "app_test_support.h"

namespace app {
namespace {

using testing::Colours;
using testing::DoorRun;
using testing::RowText;
using testing::Typist;

// A file with no category pages and no answers: 243 bytes of banner, then the general block. Its
// heading line takes 29 bytes, three label lines take 17 each and the line with a single space
// takes 3, counting CR and LF, so 243 + 29 + 51 + 3 = 326.
constexpr std::size_t kEmptyFileBytes = 326;

// The block of a category as the file holds it.
const char* const kAnsiBlockHeading = ".,[ Ansi Information ],.";

// The file ends its lines with CR and LF, so expected text built here also checks the line ends
// and the blank that follows an empty label.
std::string Line(std::string_view text) { return std::string(text) + "\r\n"; }

bool Contains(const std::string& haystack, std::string_view needle) {
  return haystack.find(needle) != std::string::npos;
}

// Opens the page of the category's menu item from a freshly drawn menu.
void Open(Typist& type, Category category) { type.Down(static_cast<int>(Index(category))).Keys("\r"); }

// The shortest run that writes a file. It pins the file's size and last lines, then the final
// screen by text, colour and cursor position.
TEST(ApplicationDoor, EscAtOnceWritesBannerAndGeneralBlockAndShowsTheClosingInstructions) {
  DoorRun run;
  // Keys are queued before the run starts: Esc leaves the menu, and the rest answers the file-name
  // prompt.
  run.type.Keys("\x1b").Answer("EMPTY");
  EXPECT_EQ(run.Run(), 0);
  // A missing file becomes an empty string here, so the size check below fails with a message
  // instead of reading an empty optional.
  const std::string file = run.ReadFile("EMPTY").value_or("");
  EXPECT_EQ(file.size(), kEmptyFileBytes);
  EXPECT_TRUE(file.ends_with(Line("Alias        : ") + Line("Real Name    : ") + Line("Email Address: ") +
                             Line(" ")));

  const platform::Screen& screen = run.machine.screen();
  const std::string address(SubmissionAddress());
  const std::vector<std::string> rows = {
      "Now do the following:",
      "  1) Put some of your work into a .ZIP file with the gnereated app file.",
      "  2) Email the .ZIP file to " + address,
      "                            or",
      "     DCC send it to _[vorn]_ on EFNet irc in the channel #quillharbour",
      "",
      "We will email back to you wether you are accepted or not to let you know your",
      "current status.",
  };
  // Screen rows count from 1 and the vector from 0, so rows[0] is compared with row 1.
  for (std::size_t i = 0; i < rows.size(); ++i) {
    EXPECT_EQ(RowText(screen, static_cast<int>(i + 1)), rows[i]) << "row " << i + 1;
  }
  // Blank rows below the text show that nothing of the menu or the prompt was left standing.
  for (int row = 9; row <= 24; ++row) EXPECT_EQ(RowText(screen, row), "") << row;
  // Every written cell of every row: white step numbers, yellow address and nick.
  auto grey = [](std::size_t n) { return std::string(n, '7'); };
  // One digit per cell, as Colours returns them: 7 is grey, f white and e yellow. In the address
  // row two blanks, the step number and 25 more cells make the 28 characters before the address.
  const std::vector<std::string> colours = {
      grey(21),
      "77f" + grey(69),
      "77f" + grey(25) + std::string(address.size(), 'e'),
      grey(30),
      grey(20) + std::string(8, 'e') + grey(42),
      "",
      grey(77),
      grey(15),
  };
  for (std::size_t i = 0; i < colours.size(); ++i) {
    const int row = static_cast<int>(i + 1);
    EXPECT_EQ(Colours(screen, row, 1, static_cast<int>(colours[i].size())), colours[i]) << "row " << row;
    // The colour check covers as many cells as its string is long, so the lengths must agree or
    // the end of a row would go unchecked.
    EXPECT_EQ(colours[i].size(), rows[i].size()) << "row " << row;
  }
  // The program ends right after the last line: nothing is waited for.
  EXPECT_EQ(screen.cursor_row(), 9);
  // Eight rows were printed and the last one was ended too, which puts the cursor at the start of
  // row 9.
  EXPECT_EQ(screen.cursor_col(), 1);
}

// Compares with the build's macro instead of SubmissionAddress(), so a wrong value from that
// function cannot agree with itself.
TEST(ApplicationDoor, ClosingInstructionsNameTheAddressTheBuildWasGiven) {
  DoorRun run;
  run.type.Keys("\x1b").Answer("EMPTY");
  EXPECT_EQ(run.Run(), 0);
  EXPECT_EQ(RowText(run.machine.screen(), 3),
            std::string("  2) Email the .ZIP file to ") + QH_CONFIGURED_ADDRESS);
}

// The text before the address is 28 characters, so 51 more end at column 79. The rows below must
// stay where they are, without an extra line from the long row.
TEST(ApplicationDoor, ClosingInstructionsKeepTheirRowsForALongAddress) {
  DoorRun run;
  const std::string address(51, 'a');
  // The closing screen is run as a program of its own, without menu or prompt, because the address
  // is a parameter here and no key is needed.
  EXPECT_EQ(
      platform::RunProgram(run.machine, [&](platform::Machine& m) { ShowClosingInstructions(m, address); }),
      0);
  EXPECT_EQ(RowText(run.machine.screen(), 3), "  2) Email the .ZIP file to " + address);
  EXPECT_EQ(RowText(run.machine.screen(), 4), "                            or");
  EXPECT_EQ(RowText(run.machine.screen(), 8), "current status.");
}

// The prompt is gone by the time the run ends, so its look is checked from a hook that the back
// end calls while the program polls for keys.
TEST(ApplicationDoor, PromptIsAShadedHeadingWithTheInputAtColumn48) {
  DoorRun look;
  look.type.Keys("\x1b");
  // Limits the checks to the first poll that finds the prompt, and is tested after the run so that
  // a prompt that never appeared fails the test.
  bool seen = false;
  look.backend.SetPollHook([&] {
    const platform::Screen& screen = look.machine.screen();
    if (!seen && RowText(screen, 1).starts_with("Please")) {
      seen = true;
      EXPECT_EQ(RowText(screen, 1), "Please select a filename for your information:");
      // The heading has 46 characters and column 47 is the gap before the input, so 2 + 45 colours
      // cover the cells up to the cursor at column 48.
      EXPECT_EQ(Colours(screen, 1, 1, 47), "b3" + std::string(45, '8'));
      EXPECT_EQ(screen.cursor_row(), 1);
      EXPECT_EQ(screen.cursor_col(), 48);
      EXPECT_FALSE(screen.cursor_visible());
    }
  });
  // The first digit comes 53 hundredths of a second after Esc, the usual gap of 3 plus 50, which
  // leaves time for a poll with the input still empty. Nine digits follow, one more than the name
  // may have.
  look.type.Wait(50).Keys("123456789\r");
  EXPECT_EQ(look.Run(), 0);
  EXPECT_TRUE(seen);
  // A ninth character is refused.
  EXPECT_TRUE(look.ReadFile("12345678").has_value());
  EXPECT_EQ(RowText(look.machine.screen(), 1), "Now do the following:");
}

// Fills in the pages in an order other than the file's, and checks that names and address are
// asked once and that each answer lands under its own label.
TEST(ApplicationDoor, AWholeApplicationAcrossAllEightPages) {
  DoorRun run;
  Typist& type = run.type;
  // Distro first: alias, real name, its four rows and the e-mail address.
  Open(type, Category::kDistro);
  // Seven answers in the order of the page's rows. AfterPage delays the next key beyond the
  // closing pause, since a key typed during the pause would be lost.
  type.Answer("Zed")
      .Answer("Zed Quill")
      .Answer("Harbour BBS")
      .Answer("555-0100")
      .Answer("Coast")
      .Answer("Homebrew")
      .Answer("zed@example.net")
      .AfterPage();
  // Then every other page, which asks only its own rows.
  Open(type, Category::kAnsi);
  // Alias, real name and address already have answers, so the first key typed here goes to the
  // years row.
  type.Answer("10").Answer("4").AfterPage();
  Open(type, Category::kAscii);
  type.Answer("9").Answer("3").AfterPage();
  Open(type, Category::kVga);
  type.Answer("8").Answer("2").AfterPage();
  Open(type, Category::kLiterature);
  type.Answer("7").Answer("1").AfterPage();
  Open(type, Category::kModding);
  type.Answer("Door kits").Answer("An evening").Answer("5").AfterPage();
  Open(type, Category::kCoding);
  type.Answer("C++, asm").Answer("A week").Answer("6").AfterPage();
  Open(type, Category::kTracking);
  type.Answer("Tracker").Answer("Two days").Answer("3").AfterPage();
  type.Keys("\x1b").Answer("ZED.APP");
  EXPECT_EQ(run.Run(), 0);

  // The blocks stand in menu order, so Distro comes last although its page was filled in first.
  // Labels are padded within a block to put the colons in one column.
  const std::string want_tail =
      Line(".,[ General information ],.") + Line("Alias        : Zed") + Line("Real Name    : Zed Quill") +
      Line("Email Address: zed@example.net") + Line(" ") + Line(kAnsiBlockHeading) +
      Line("Years Drawing Ansi: 10") + Line("Pieces Per Month  : 4") + Line(" ") +
      Line(".,[ Ascii Information ],.") + Line("Years Drawing Ascii: 9") + Line("Pieces Per Month   : 3") +
      Line(" ") + Line(".,[ VGA Information ],.") + Line("Years Drawing VGA: 8") +
      Line("Pieces Per Month : 2") + Line(" ") + Line(".,[ Liturature Information ],.") +
      Line("Years Writing Lit: 7") + Line("Pieces Per Month : 1") + Line(" ") +
      Line(".,[ Modding Information ],.") + Line("BBS Programs Modded: Door kits") +
      Line("Time Mod Takes     : An evening") + Line("Pieces Per Month   : 5") + Line(" ") +
      Line(".,[ Coding Information ],.") + Line("Languages Used  : C++, asm") +
      Line("Time Per Program: A week") + Line("Pieces Per Month: 6") + Line(" ") +
      Line(".,[ Tracking Information ],.") + Line("Programs Used   : Tracker") +
      Line("Time Per Track  : Two days") + Line("Pieces Per Month: 3") + Line(" ") +
      Line(".,[ Distro Information ],.") + Line("Board Name    : Harbour BBS") +
      Line("Board Number  : 555-0100") + Line("Board Location: Coast") + Line("Board Software: Homebrew") +
      Line(" ");
  const std::string file = run.ReadFile("ZED.APP").value_or("");
  // The banner is 243 bytes long. Without this stop a shorter or missing file would make substr
  // throw.
  ASSERT_GT(file.size(), 243u);
  EXPECT_EQ(file.substr(243), want_tail);
  EXPECT_EQ(RowText(run.machine.screen(), 8), "current status.");
  EXPECT_FALSE(run.machine.screen().cursor_visible());
}

// The category blocks add 73, 76, 70, 77, 101, 91, 93 and 103 bytes with empty answers, in menu
// order. That is 684, and 326 + 684 = 1010.
TEST(ApplicationDoor, AllEightPagesWithEveryAnswerEmptyMake1010Bytes) {
  DoorRun run;
  for (const CategoryInfo& info : kCategories) {
    // Open counts its Down keys from Ansi, so it relies on the menu having come back with the mark
    // there after the page before.
    Open(run.type, info.category);
    // Alias and real name stay empty, so every page asks them again; only the
    // first page asks the e-mail address.
    std::size_t asked = 2 + (info.category == Category::kAnsi ? 1 : 0);
    // Distro is tested first because it also lies above kModding in the order and would otherwise
    // count as three rows. Ansi thus asks 2 + 1 + 2 = 5 questions, Ascii 4, Modding 5 and Distro
    // 6.
    asked += info.category == Category::kDistro ? 4 : info.category >= Category::kModding ? 3 : 2;
    // The count must be exact: one Enter too few leaves the page open, and one too many falls into
    // the pause.
    for (std::size_t i = 0; i < asked; ++i) run.type.Keys("\r");
    run.type.AfterPage();
  }
  run.type.Keys("\x1b").Answer("EMPTY8");
  EXPECT_EQ(run.Run(), 0);
  const std::string file = run.ReadFile("EMPTY8").value_or("");
  EXPECT_EQ(file.size(), 1010u);
  EXPECT_EQ(RowText(run.machine.screen(), 1), "Now do the following:");
}

// Finishing a page again replaces its answers as a whole; it neither adds a second block nor keeps
// an old answer where the new one is empty.
TEST(ApplicationDoor, APageFinishedTwiceGivesOneBlockWithTheLaterAnswers) {
  DoorRun run;
  Open(run.type, Category::kAnsi);
  run.type.Answer("Zed").Answer("ZQ").Answer("10").Answer("4").Answer("").AfterPage();
  Open(run.type, Category::kAnsi);
  // The alias and real name are set and the address was asked before, so these two answers are the
  // years, now empty instead of 10, and the pieces.
  run.type.Answer("").Answer("7").AfterPage();
  run.type.Keys("\x1b").Answer("TWICE");
  EXPECT_EQ(run.Run(), 0);
  const std::string file = run.ReadFile("TWICE").value_or("");
  // The answers Zed and ZQ lengthen the general block by 3 + 2 = 5 bytes. Comparing everything
  // from there to the end of the file also rules out a second block.
  EXPECT_EQ(file.substr(kEmptyFileBytes + 5), Line(kAnsiBlockHeading) + Line("Years Drawing Ansi: ") +
                                                  Line("Pieces Per Month  : 7") + Line(" "));
}

// The file follows the order of the categories, not the order in which their pages were finished.
TEST(ApplicationDoor, DistroBeforeAnsiStillWritesAnsiFirst) {
  DoorRun run;
  Open(run.type, Category::kDistro);
  run.type.Answer("Z").Answer("Q").Answer("b").Answer("n").Answer("l").Answer("s").Answer("e").AfterPage();
  Open(run.type, Category::kAnsi);
  run.type.Answer("1").Answer("2").AfterPage();
  run.type.Keys("\x1b").Answer("ORDER");
  EXPECT_EQ(run.Run(), 0);
  const std::string file = run.ReadFile("ORDER").value_or("");
  const std::size_t ansi = file.find(kAnsiBlockHeading);
  const std::size_t distro = file.find(".,[ Distro Information ],.");
  // Both blocks must be found first, since npos is the largest value and would let the comparison
  // pass with Distro missing.
  ASSERT_NE(ansi, std::string::npos);
  ASSERT_NE(distro, std::string::npos);
  EXPECT_LT(ansi, distro);
  EXPECT_TRUE(file.ends_with(Line("Board Software: s") + Line(" ")));
}

// Answers are kept as raw bytes: no conversion to UTF-8, and no control character dropped or acted
// upon.
TEST(ApplicationDoor, HighAndControlCharactersOfAnswersReachTheFileUnchanged) {
  DoorRun run;
  std::string high;
  // Steps of 5 from 128 reach 253, which samples the upper half of the character set in 26
  // characters, short enough for one answer.
  for (int c = 128; c <= 255; c += 5) high.push_back(static_cast<char>(c));  // 26 characters
  // Byte 7F counts as text at this level, where Backspace arrives as \b. Backspace, Enter and Esc
  // are left out because they would edit or end the answer.
  const std::string controls = "\x01\x07\x0A\x1A\x7F";
  Open(run.type, Category::kAnsi);
  // The address is the last row of the page, so FF belongs to it and the two answers before it are
  // years and pieces.
  run.type.Answer(high).Answer(controls).Answer("\xFD\xFE").Answer("\x80").Answer("\xFF").AfterPage();
  run.type.Keys("\x1b").Answer("HIGH");
  EXPECT_EQ(run.Run(), 0);
  const std::string file = run.ReadFile("HIGH").value_or("");
  // Searching for the complete line, label to line end, would also notice a byte lost or added at
  // either end of the answer.
  EXPECT_TRUE(Contains(file, Line("Alias        : " + high)));
  EXPECT_TRUE(Contains(file, Line("Real Name    : " + controls)));
  EXPECT_TRUE(Contains(file, Line("Email Address: \xFF")));
  EXPECT_TRUE(Contains(file, Line("Years Drawing Ansi: \xFD\xFE")));
  EXPECT_TRUE(Contains(file, Line("Pieces Per Month  : \x80")));
}

TEST(ApplicationDoor, KeysDuringThePauseAreLostAndTheMenuComesBackWithTheMarkOnAnsi) {
  DoorRun run;
  Open(run.type, Category::kDistro);
  run.type.Answer("Z").Answer("Q").Answer("").Answer("").Answer("").Answer("").Answer("");
  // Typed during the pause: Down and Enter would open the Ascii page.
  run.type.Wait(10).Down().Keys("\r");
  // Counted from the stray Enter, so Esc arrives 203 hundredths of a second after it, when the
  // pause is over and the menu can take it.
  run.type.AfterPage();
  bool menu_seen = false;
  run.backend.SetPollHook([&] {
    const platform::Screen& screen = run.machine.screen();
    if (!menu_seen && run.backend.pending_keys() == 1 && RowText(screen, 1) == "   Quillharbour") {
      menu_seen = true;
      EXPECT_EQ(RowText(screen, 3), ": [x] Ansi       :");
      EXPECT_EQ(RowText(screen, 10), ": [ ] Distro     :");
      EXPECT_FALSE(screen.cursor_visible());
    }
  });
  run.type.Keys("\x1b");
  run.type.Answer("PAUSE");
  EXPECT_EQ(run.Run(), 0);
  const std::string file = run.ReadFile("PAUSE").value_or("");
  // An Ascii block would mean that the stray Down and Enter were kept and opened that page once
  // the menu was back.
  EXPECT_FALSE(Contains(file, ".,[ Ascii Information ],."));
  EXPECT_TRUE(Contains(file, ".,[ Distro Information ],."));
}

// Giving no name is a normal way out: exit code 0, one grey line and an untouched folder.
TEST(ApplicationDoor, AnEmptyNameAbortsAndWritesNothing) {
  struct Case {
    const char* name;
    std::string typed;
    std::int64_t quiet_cs;  // quiet time after the typed keys
  };
  const Case cases[] = {
      {"Enter on an empty line", "\r", 0},
      {"time-out with nothing typed", "", 180100},
      {"time-out after a typed name", "KEEP", 180100},
      {"Backspace back to empty", "K\b\r", 0},
  };
  for (const Case& c : cases) {
    DoorRun run;
    // The file bears the name typed in one of the cases, so a run that used the name after all
    // would change its content and be noticed.
    run.WriteFile("KEEP", "old content");
    run.type.Keys("\x1b").Keys(c.typed).Wait(c.quiet_cs);
    EXPECT_EQ(run.Run(), 0) << c.name;
    const platform::Screen& screen = run.machine.screen();
    EXPECT_EQ(RowText(screen, 1), "Aborted.") << c.name;
    EXPECT_EQ(Colours(screen, 1, 1, 8), "88888888") << c.name;
    EXPECT_EQ(RowText(screen, 2), "") << c.name;
    // The cursor stands below the message, so that line was ended.
    EXPECT_EQ(screen.cursor_row(), 2) << c.name;
    EXPECT_EQ(run.Listing(), "KEEP") << c.name;
    EXPECT_EQ(run.ReadFile("KEEP"), "old content") << c.name;
  }
}

// The name is taken without trimming, added extension or change of case. The one conversion is
// from code page 437 to UTF-8: byte 82 becomes C3 A9 and byte E1 becomes C3 9F.
TEST(ApplicationDoor, NamesAreUsedAsTyped) {
  struct Case {
    const char* name;
    std::string typed;      // code page 437
    std::string disk_name;  // UTF-8
  };
  const Case cases[] = {
      {"dot and extension", "zed.app", "zed.app"},
      {"spaces only", "  ", "  "},
      {"letter case kept", "MiXeD", "MiXeD"},
      {"code page 437 letters become UTF-8", "caf\x82\xE1", "caf\xC3\xA9\xC3\x9F"},
      {"a device name is a file here", "CONS:", "CONS:"},
      {"a leading dot", ".hidden", ".hidden"},
  };
  for (const Case& c : cases) {
    DoorRun run;
    run.type.Keys("\x1b").Answer(c.typed);
    EXPECT_EQ(run.Run(), 0) << c.name;
    // The listing must equal the name, which also shows that no second file, such as one under the
    // unconverted name, was made.
    EXPECT_EQ(run.Listing(), c.disk_name) << c.name;
    EXPECT_EQ(run.ReadFile(c.disk_name).value_or("").size(), kEmptyFileBytes) << c.name;
  }
}

TEST(ApplicationDoor, AnExistingFileIsReplacedEntirely) {
  DoorRun run;
  // Much longer than the 326 bytes written over it, so writing in place without cutting the file
  // would leave old bytes at the end.
  run.WriteFile("OLD", std::string(5000, 'o'));
  run.type.Keys("\x1b").Answer("OLD");
  EXPECT_EQ(run.Run(), 0);
  const std::string file = run.ReadFile("OLD").value_or("");
  EXPECT_EQ(file.size(), kEmptyFileBytes);
  // The heading of the general block has an o of its own, so the second search starts at byte 300,
  // in the padding of the Real Name line. The labels from there on contain none.
  EXPECT_FALSE(Contains(file, "o\r") || file.find('o', 300) != std::string::npos);
  EXPECT_EQ(run.Listing(), "OLD");
}

// The new file takes the place of the link itself, whether the link's target exists or not;
// writing through it would change or create a file outside the folder.
TEST(ApplicationDoor, ASymbolicLinkOfThatNameIsReplacedNotFollowed) {
  DoorRun run;
  platform::ScriptedBackend elsewhere;  // another folder, outside the current one
  const std::filesystem::path target = std::filesystem::path(elsewhere.folder()) / "victim";
  // The temporary stream closes at the end of the statement, so the text is in the file before any
  // run starts.
  std::ofstream(target, std::ios::binary) << "precious";
  std::filesystem::create_symlink(target, run.PathOf("LINK"));
  // Following this link would create its missing target, which the last check looks for.
  std::filesystem::create_symlink(std::filesystem::path(elsewhere.folder()) / "absent", run.PathOf("DANGLE"));
  for (const char* name : {"LINK", "DANGLE"}) {
    DoorRun again;
    // Copies the link rather than what it points to, so each name gets a run in a folder of its
    // own with the same target.
    std::filesystem::copy_symlink(run.PathOf(name), again.PathOf(name));
    again.type.Keys("\x1b").Answer(name);
    EXPECT_EQ(again.Run(), 0) << name;
    EXPECT_FALSE(std::filesystem::is_symlink(again.PathOf(name))) << name;
    EXPECT_EQ(again.ReadFile(name).value_or("").size(), kEmptyFileBytes) << name;
  }
  std::ifstream in(target, std::ios::binary);
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "precious");
  EXPECT_FALSE(std::filesystem::exists(std::filesystem::path(elsewhere.folder()) / "absent"));
}

// A run that ends in the error report: the report on the screen, exit code 1,
// and the closing instructions never shown.
struct Failure {
  const char* name;
  std::string typed;    // the file name
  std::string message;  // of the error report
};

// Does the run itself, so the caller must queue the keys, set up the folder and inject faults
// beforehand, including a key to dismiss the report when it waits for one.
void ExpectErrorReport(DoorRun& run, const Failure& f) {
  EXPECT_EQ(run.Run(), 1) << f.name;
  const platform::Screen& screen = run.machine.screen();
  // The prompt still on row 1 shows that the closing instructions, which begin on that row, were
  // not drawn.
  EXPECT_TRUE(RowText(screen, 1).starts_with("Please select a filename")) << f.name;
  // The report stands below the prompt, where the echo of the name left the cursor.
  int report_row = 2;
  // The row depends on where the echoed name left the cursor, so it is searched for. With no
  // report the loop stops at row 24 and the checks below fail.
  while (report_row < 24 && RowText(screen, report_row).find(" in module app") == std::string::npos) {
    ++report_row;
  }
  const std::string report = RowText(screen, report_row);
  // The same cause may surface when the file is opened, written or closed, so the three statements
  // are accepted alike and only the message is fixed.
  EXPECT_TRUE(report.starts_with(f.message + " in module app at OPEN #1") ||
              report.starts_with(f.message + " in module app at PRINT #1") ||
              report.starts_with(f.message + " in module app at CLOSE #1"))
      << f.name << ": " << report;
  EXPECT_EQ(RowText(screen, report_row + 1), "Hit any key to return to system") << f.name;
  // The back end also receives the report for output after the program's end, so it outlasts the
  // program's screen.
  EXPECT_TRUE(run.backend.report_after_end.starts_with(f.message)) << f.name;
}

TEST(ApplicationDoor, NamesThatTryToLeaveTheFolderAreBadFileNames) {
  // Serves to learn the folder above a run's folder, where the name with two dots would put its
  // file.
  platform::ScriptedBackend parent_probe;
  const std::filesystem::path parent = std::filesystem::path(parent_probe.folder()).parent_path();
  // The names stay within the prompt's eight characters; a ninth would be refused and a different
  // name tested. The path ../qhZ9k uses exactly eight.
  const Failure cases[] = {
      {"parent folder", "../qhZ9k", "Bad file name"},
      {"absolute path", "/tmp/qhZ", "Bad file name"},
      {"sub folder", "sub/x", "Bad file name"},
      {"a dot", ".", "Bad file name"},
      {"two dots", "..", "Bad file name"},
      {"a control character", "a\x01z", "Bad file name"},
      {"a line feed", "a\nz", "Bad file name"},
  };
  for (const Failure& f : cases) {
    DoorRun run;
    // With the folder present, sub/x would be a valid path, so the refusal must come from the name
    // and not from a missing folder.
    std::filesystem::create_directory(run.PathOf("sub"));
    // The space after the short wait answers the report's request for a key.
    run.type.Keys("\x1b").Answer(f.typed).Wait(10).Keys(" ");
    ExpectErrorReport(run, f);
    EXPECT_EQ(run.Listing(), "sub") << f.name;
    EXPECT_TRUE(std::filesystem::is_empty(run.PathOf("sub"))) << f.name;
  }
  EXPECT_FALSE(std::filesystem::exists(parent / "qhZ9k"));
  EXPECT_FALSE(std::filesystem::exists("/tmp/qhZ"));
}

// Each cause has to give its own message, and the entry that had the name before must survive the
// failure.
TEST(ApplicationDoor, FailuresOfTheFileNameTheirCauseAndLeaveTheOldFile) {
  struct Case {
    Failure failure;
    int fault_errno;  // injected in the file layer; 0 for none
    std::size_t fault_after;
    bool folder_of_that_name;
    bool read_only_file;
  };
  // ENOSPC and EDQUOT both read as a full disk. A read-only file gives an access error, while a
  // read-only file system gives Permission denied. The fault positions run from 0 to the file's
  // full 326 bytes, so a failure at the very end is included.
  const Case cases[] = {
      {{"a folder of that name", "APP", "Path/File access error"}, 0, 0, true, false},
      {{"a read-only file", "APP", "Path/File access error"}, 0, 0, false, true},
      {{"no space left mid-line", "APP", "Disk full"}, ENOSPC, 100, false, false},
      {{"no space left at once", "APP", "Disk full"}, ENOSPC, 0, false, false},
      {{"quota exceeded", "APP", "Disk full"}, EDQUOT, 300, false, false},
      {{"no space left for the last data, on the close", "APP", "Disk full"},
       ENOSPC,
       kEmptyFileBytes,
       false,
       false},
      {{"read-only file system", "APP", "Permission denied"}, EROFS, 0, false, false},
      {{"no free handle", "APP", "Too many files"}, EMFILE, 0, false, false},
      {{"a fault of the medium", "APP", "Device I/O error"}, EIO, 250, false, false},
  };
  for (const Case& c : cases) {
    DoorRun run;
    if (c.folder_of_that_name) {
      std::filesystem::create_directory(run.PathOf("APP"));
      // A file inside shows afterwards that the folder was not emptied or replaced.
      run.WriteFile("APP/inside", "kept");
    } else {
      // An older file stands ready in the remaining cases, so a write that damaged it before
      // failing would show.
      run.WriteFile("APP", "the old application");
    }
    if (c.read_only_file) ::chmod(run.PathOf("APP").c_str(), 0444);
    if (c.fault_errno != 0) run.machine.files().InjectWriteFault(c.fault_errno, c.fault_after);
    run.type.Keys("\x1b").Answer(c.failure.typed).Wait(10).Keys(" ");
    ExpectErrorReport(run, c.failure);
    // Nothing half-written is left behind, and what was there stays.
    EXPECT_EQ(run.Listing(), "APP") << c.failure.name;
    if (c.folder_of_that_name) {
      EXPECT_EQ(run.ReadFile("APP/inside"), "kept") << c.failure.name;
    } else {
      EXPECT_EQ(run.ReadFile("APP"), "the old application") << c.failure.name;
    }
  }
}

// The counterpart without an older file: 200 lies inside the 326 bytes, and the part already
// written must not stay under any name.
TEST(ApplicationDoor, AFailedWriteOfANewFileLeavesNoFile) {
  DoorRun run;
  run.machine.files().InjectWriteFault(ENOSPC, 200);
  run.type.Keys("\x1b").Answer("NEW").Wait(10).Keys(" ");
  ExpectErrorReport(run, {"disk full", "NEW", "Disk full"});
  EXPECT_EQ(run.Listing(), "");
}

// Root may write into any folder, so as root the body runs in a child that
// has given up root; its failures fail the test here. False when root could
// not be given up.
bool WithoutRoot(const std::function<void()>& body) {
  // Permission bits already bind an ordinary user, so the body can run in this process and report
  // its failures directly.
  if (::geteuid() != 0) {
    body();
    return true;
  }
  std::fflush(stdout);  // or the child would print what is still buffered a second time
  const pid_t child = ::fork();
  if (child < 0) return false;
  // The child works on a copy of the test's memory. What the body changes there is lost to the
  // parent, which learns the outcome from the exit status and the folder on disk.
  if (child == 0) {
    const uid_t nobody = 65534;
    // The order matters: the groups must go while the process is still root, since after setuid it
    // may no longer change them.
    const bool dropped = ::setgroups(0, nullptr) == 0 && ::setgid(nobody) == 0 && ::setuid(nobody) == 0;
    if (dropped) body();
    // _exit skips the usual flushing, so without this the messages of failed checks would be lost.
    std::fflush(stdout);
    ::_exit(!dropped ? 2 : ::testing::Test::HasFailure() ? 1 : 0);
  }
  int status = 0;
  // Status 2 is the child's mark for root not given up. Status 1, a failed body, passes on to the
  // check below.
  if (::waitpid(child, &status, 0) != child || !WIFEXITED(status) || WEXITSTATUS(status) == 2) {
    return false;
  }
  EXPECT_EQ(WEXITSTATUS(status), 0) << "the run without root failed; its messages stand above";
  return true;
}

TEST(ApplicationDoor, AFolderThatMayNotBeWrittenGivesAccessError) {
  DoorRun run;
  ::chmod(run.backend.folder().c_str(), 0555);
  // Queued before the body runs, so a forked child has the keys in its copy of the back end.
  run.type.Keys("\x1b").Answer("APP").Wait(10).Keys(" ");
  const bool ran = WithoutRoot([&] {
    ExpectErrorReport(run, {"read-only folder", "APP", "Path/File access error"});
  });
  ::chmod(run.backend.folder().c_str(), 0755);
  // The skip leaves the test at once, which is why the folder's mode is restored before it.
  if (!ran) GTEST_SKIP() << "root could not be given up";
  EXPECT_EQ(run.Listing(), "");
}

// With output redirected the report must not stop for a key, or an unattended run would hang.
TEST(ApplicationDoor, ErrorReportWithRedirectedOutputWaitsForNoKey) {
  DoorRun run;
  run.backend.stdout_redirected = true;
  std::filesystem::create_directory(run.PathOf("APP"));
  // No key is queued for the report, unlike in the other failure tests.
  run.type.Keys("\x1b").Answer("APP");
  EXPECT_EQ(run.Run(), 1);
  EXPECT_TRUE(run.backend.report_after_end.starts_with("Path/File access error"));
}

}  // namespace
}  // namespace app
