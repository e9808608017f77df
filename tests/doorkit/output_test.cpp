/*
 * Checks in what order the kit's output reaches the local side and the caller, where it checks the
 * carrier, and how colour codes and erasing work. There are two local paths: the console path
 * writes to the console device, the direct path to the display. A Recorder takes the place of the
 * serial driver, passes calls on to the rig's line and notes local changes between them, so both
 * sides land in one list. The order tables compare that list; the remaining tests look at the
 * screen and the sent bytes directly.
 */
#include <gtest/gtest.h>

#include <initializer_list>
#include <ostream>
#include <string>
#include <vector>

#include "rig.h"

namespace doorkit::testing {
namespace {

// Puts what the kit does locally and what it sends to the caller into one
// list, in the order it happened. Local output is noticed at the next byte
// sent (and at the end), which is enough to tell which side came first.
// Events: "L:" bytes of the console device (standard output redirected),
// "C:" a new current colour and "S:" row 1 and the cursor of the display,
// "R:" bytes sent to the caller. Runs of one kind are merged. With
// `note_checks`, "?" stands for each carrier check, in its place.
class Recorder final : public platform::SerialDriver {
 public:
  // Takes over as the machine's driver, so it has to exist before the output under test and stay
  // alive during it. The screen is noted at once so that its starting state isn't reported as an
  // event.
  explicit Recorder(Rig& rig, bool note_checks = false) : rig_(rig), note_checks_(note_checks) {
    rig_.machine.SetSerialDriver(this);
    screen_ = ScreenNow();
  }

  // Flushes first, as local output that follows the last byte sent has had no later call to reveal
  // it, such as a colour taken after its sequence went out.
  std::vector<std::string> Events() {
    Flush();
    return events_;
  }

  std::int16_t CarrierLost() override {
    if (note_checks_) {
      // Local output made before the check must stand before its "?". Without note_checks nothing
      // is flushed here, and that output is picked up at the next byte.
      Flush();
      // Pushed directly, not through Add, so checks in a row stay separate and a check splits the
      // bytes around it into single "R:" entries.
      events_.push_back("?");
    }
    return rig_.line.CarrierLost();
  }
  std::int16_t DataWaiting() override { return rig_.line.DataWaiting(); }
  std::uint8_t ReadByte() override { return rig_.line.ReadByte(); }
  void ClosePort() override { rig_.line.ClosePort(); }
  std::int16_t WriteByte(std::uint8_t byte) override {
    // Has to come before the byte is passed on and noted, or output that was shown first would be
    // listed after it.
    Flush();
    const std::int16_t answer = rig_.line.WriteByte(byte);
    // An answer of 0 is a failed write: the caller got nothing, so nothing is noted.
    if (answer != 0) Add("R:", std::string(1, static_cast<char>(byte)));
    return answer;
  }

 private:
  // For example "ab@1,3": row 1 holds "ab" and the cursor is at row 1, column 3. Text on other
  // rows shows up only through the cursor.
  std::string ScreenNow() const {
    const platform::Screen& screen = rig_.machine.screen();
    return rig_.Row(1) + "@" + std::to_string(screen.cursor_row()) + "," +
           std::to_string(screen.cursor_col());
  }

  // Reports what changed since the last call, in the fixed order console, colour, screen. If
  // several of them changed between two bytes, the list can't tell which was first.
  void Flush() {
    const std::string& out = rig_.backend.stdout_bytes;
    if (out.size() > console_seen_) {
      // The console bytes only grow, so the count already seen marks where the new part starts.
      Add("L:", out.substr(console_seen_));
      console_seen_ = out.size();
    }
    const platform::Screen& screen = rig_.machine.screen();
    const std::string colour =
        std::to_string(screen.foreground()) + "/" + std::to_string(screen.background());
    if (colour != colour_) {
      events_.push_back("C:" + colour);
      colour_ = colour;
    }
    const std::string now = ScreenNow();
    if (now != screen_) {
      events_.push_back("S:" + now);
      screen_ = now;
    }
  }

  // Lets a run such as "a" then "b" read "R:ab". An entry of another kind in between starts a new
  // one, which is how the tables show the two sides taking turns.
  void Add(const std::string& kind, const std::string& bytes) {
    if (!events_.empty() && events_.back().starts_with(kind)) {
      events_.back() += bytes;
    } else {
      events_.push_back(kind + bytes);
    }
  }

  Rig& rig_;
  bool note_checks_;
  std::size_t console_seen_ = 0;
  // The display's starting colours, grey on black, so that the first flush reports no colour
  // change.
  std::string colour_ = "7/0";
  std::string screen_;
  std::vector<std::string> events_;
};

using Events = std::vector<std::string>;

struct OrderCase {
  const char* name;
  bool direct;
  bool ansi;
  std::function<void(DoorKit&)> act;
  Events want;
};

// Runs one case on a fresh rig. The state is set before the action because it selects the path and
// whether colour sequences are produced.
Events Record(const OrderCase& c, bool note_checks) {
  Rig rig;
  // Puts the console device's output into stdout_bytes, where the recorder looks for its "L:"
  // events.
  rig.backend.stdout_redirected = true;
  rig.kit.state().LocalDirect = c.direct ? -1 : 0;
  rig.kit.state().AnsiEnabled = c.ansi ? -1 : 0;
  Recorder recorder(rig, note_checks);
  c.act(rig.kit);
  return recorder.Events();
}

class OutputOrder : public ::testing::TestWithParam<OrderCase> {};

// ctest lists each case by its name, the same in every build.
void PrintTo(const OrderCase& c, std::ostream* os) { *os << c.name; }

// On the console path the text is cut at colour codes, and each piece is finished on both sides
// before the next starts: "ab", code D, "cd" gives three pairs of "L:" and "R:".
TEST_P(OutputOrder, LocalSideFirstThenTheCaller) { EXPECT_EQ(Record(GetParam(), false), GetParam().want); }

void Print(DoorKit& kit, const Text& text) { kit.DoorPrint(text); }

// clang-format off
INSTANTIATE_TEST_SUITE_P(
    ConsolePath, OutputOrder,
    ::testing::Values(
        OrderCase{"TwoCharacters", false, false, [](DoorKit& k) { Print(k, "ab"); }, {"L:ab", "R:ab"}},
        OrderCase{"ColourCodeWithAnsi", false, true, [](DoorKit& k) { Print(k, "\x03" "1hi"); },
                  {"L:\x1b[0;1;36;40m", "R:\x1b[0;1;36;40m", "L:hi", "R:hi"}},
        OrderCase{"ColourCodeBetweenRuns", false, true, [](DoorKit& k) { Print(k, "ab\x03" "Dcd"); },
                  {"L:ab", "R:ab", "L:\x1b[0;37;44m", "R:\x1b[0;37;44m", "L:cd", "R:cd"}},
        OrderCase{"ColourCodeWithoutAnsi", false, false, [](DoorKit& k) { Print(k, "\x03" "1hi"); },
                  {"L:hi", "R:hi"}},
        OrderCase{"TrailingEtx", false, true, [](DoorKit& k) { Print(k, "ab\x03"); }, {"L:ab", "R:ab"}},
        OrderCase{"EtxAsCodeCharacter", false, true, [](DoorKit& k) { Print(k, "\x03\x03x"); },
                  {"L:\x1b[0m", "R:\x1b[0m", "L:x", "R:x"}},
        OrderCase{"Character255OnlyToTheCaller", false, false, [](DoorKit& k) { Print(k, "a\xff" "b"); },
                  {"L:ab", "R:a\xff" "b"}},
        OrderCase{"NewLine", false, false, [](DoorKit& k) { k.NewLine(); }, {"L:\r", "R:\r", "L:\n", "R:\n"}},
        OrderCase{"EraseBackTwice", false, false, [](DoorKit& k) { k.EraseBack(2); },
                  {"L:\b \b", "R:\b \b", "L:\b \b", "R:\b \b"}},
        OrderCase{"EraseBackNothing", false, false,
                  [](DoorKit& k) {
                    // Zero and negative counts both leave the list empty: no local output and no
                    // byte.
                    k.EraseBack(0);
                    k.EraseBack(-1);
                  },
                  {}}),
    [](const ::testing::TestParamInfo<OrderCase>& param_info) { return std::string(param_info.param.name); });
// clang-format on

// clang-format off
INSTANTIATE_TEST_SUITE_P(
    DirectPath, OutputOrder,
    ::testing::Values(
        OrderCase{"TwoCharacters", true, false, [](DoorKit& k) { Print(k, "ab"); }, {"S:ab@1,3", "R:ab"}},
        // The colour's sequence goes to the caller before the display takes the colour.
        OrderCase{"ColourCodeWithAnsi", true, true, [](DoorKit& k) { Print(k, "a\x03" "Db"); },
                  {"S:a@1,2", "R:a\x1b[0;37;44m", "C:7/1", "S:ab@1,3", "R:b"}},
        OrderCase{"ColourCodeWithoutAnsi", true, false, [](DoorKit& k) { Print(k, "a\x03" "Db"); },
                  {"S:a@1,2", "R:a", "S:ab@1,3", "R:b"}},
        OrderCase{"NewLine", true, false, [](DoorKit& k) { k.NewLine(); }, {"S:@2,1", "R:\r\n"}},
        OrderCase{"EraseBack", true, false,
                  [](DoorKit& k) {
                    // Gives the erase something to remove: the cursor goes to column 3 with "ab"
                    // and back to 2 when the b is blanked.
                    Print(k, "ab");
                    k.EraseBack(1);
                  },
                  {"S:ab@1,3", "R:ab", "S:a@1,2", "R:\b \b"}}),
    [](const ::testing::TestParamInfo<OrderCase>& param_info) { return std::string(param_info.param.name); });
// clang-format on

// Each byte sent to the caller, after the carrier check that goes with it.
Events Checked(const std::string& bytes) {
  // "ab" becomes "?", "R:a", "?", "R:b".
  Events events;
  for (char byte : bytes) {
    events.push_back("?");
    events.push_back("R:" + std::string(1, byte));
  }
  return events;
}

// Joins the parts of an expected list: {"?", "L:ab"} with Checked("ab") gives six entries, one
// check for the whole text and then one for each character sent.
Events Cat(std::initializer_list<Events> parts) {
  Events all;
  for (const Events& part : parts) all.insert(all.end(), part.begin(), part.end());
  return all;
}

class CarrierChecks : public ::testing::TestWithParam<OrderCase> {};

// The same comparison with the checks noted. The paths differ: on the console path NewLine and
// EraseBack check before they show anything, on the direct path they show first and check just for
// the bytes they send.
TEST_P(CarrierChecks, StandWhereEachPathMakesThem) { EXPECT_EQ(Record(GetParam(), true), GetParam().want); }

// clang-format off
INSTANTIATE_TEST_SUITE_P(
    ConsolePath, CarrierChecks,
    ::testing::Values(
        OrderCase{"OnceAtTheStartThenPerCharacterSent", false, false, [](DoorKit& k) { Print(k, "ab"); },
                  Cat({{"?", "L:ab"}, Checked("ab")})},
        OrderCase{"EmptyText", false, false, [](DoorKit& k) { Print(k, ""); }, {"?"}},
        // The colour's sequence is printed by a nested call with its own check.
        OrderCase{"ColourCode", false, true, [](DoorKit& k) { Print(k, "\x03" "0x"); },
                  Cat({{"?", "?", "L:\x1b[0m"}, Checked("\x1b[0m"), {"L:x"}, Checked("x")})},
        OrderCase{"NewLineChecksForEachHalf", false, false, [](DoorKit& k) { k.NewLine(); },
                  Cat({{"?", "L:\r"}, Checked("\r"), {"?", "L:\n"}, Checked("\n")})},
        OrderCase{"EraseBack", false, false, [](DoorKit& k) { k.EraseBack(1); },
                  Cat({{"?", "L:\b \b"}, Checked("\b \b")})},
        OrderCase{"EraseBackNothingNotEvenACheck", false, false,
                  [](DoorKit& k) {
                    // Unlike an empty text, which still costs one check, an erase of nothing makes
                    // none.
                    k.EraseBack(0);
                    k.EraseBack(-1);
                  },
                  {}}),
    [](const ::testing::TestParamInfo<OrderCase>& param_info) { return std::string(param_info.param.name); });
// clang-format on

// clang-format off
INSTANTIATE_TEST_SUITE_P(
    DirectPath, CarrierChecks,
    ::testing::Values(
        OrderCase{"OnceAtTheStartThenPerCharacterSent", true, false, [](DoorKit& k) { Print(k, "ab"); },
                  Cat({{"?", "S:ab@1,3"}, Checked("ab")})},
        OrderCase{"ColourCodeHasNoCheckOfItsOwn", true, true, [](DoorKit& k) { Print(k, "\x03" "U"); },
                  Cat({{"?"}, Checked("\x1b[0;7m"), {"C:0/7"}})},
        OrderCase{"NewLineShowsBeforeAnyCheck", true, false, [](DoorKit& k) { k.NewLine(); },
                  Cat({{"S:@2,1"}, Checked("\r\n")})},
        OrderCase{"EraseBackShowsBeforeAnyCheck", true, false,
                  [](DoorKit& k) {
                    // The text makes its own opening check; the erase after it adds none before
                    // the screen changes.
                    Print(k, "ab");
                    k.EraseBack(1);
                  },
                  Cat({{"?", "S:ab@1,3"}, Checked("ab"), {"S:a@1,2"}, Checked("\b \b")})}),
    [](const ::testing::TestParamInfo<OrderCase>& param_info) { return std::string(param_info.param.name); });
// clang-format on

struct CodeCase {
  // The character that follows "\x03" in a text. Those without a colour of their own, such as 'a'
  // or '/', give plain grey on black and the body "0".
  char code;
  // 16 is added for blinking: code Z is 30, bright yellow 14 plus 16, and its body "0;1;5;33;40"
  // has 1 for bright and 5 for blinking.
  int foreground;
  int background;
  // What stands between "\x1b[" and "m". It begins with 0, which resets earlier attributes, so a
  // colour doesn't depend on the one before it. Its colour digits follow the ANSI order, not the
  // screen's: blue is 1 on the screen but 44 as a background.
  std::string body;
};

class CodeCharacters : public ::testing::TestWithParam<CodeCase> {};

// ctest lists each case by its values, the same in every build.
void PrintTo(const CodeCase& c, std::ostream* os) {
  *os << "code " << static_cast<int>(static_cast<unsigned char>(c.code));
}

// The caller gets the same sequence on both paths. Locally the direct path sets the display's
// colours, while the console path prints the sequence itself.
TEST_P(CodeCharacters, DecodeToTheirColour) {
  const CodeCase& c = GetParam();
  for (const bool direct : {false, true}) {
    SCOPED_TRACE(direct ? "direct path" : "console path");
    Rig rig;
    rig.backend.stdout_redirected = true;
    rig.kit.state().AnsiEnabled = -1;
    rig.kit.state().LocalDirect = direct ? -1 : 0;
    // Built from two separate characters, so codes such as "\x03" and "\xff" go in as they are.
    rig.kit.DoorPrint(Text{'\x03', c.code});
    EXPECT_EQ(rig.Sent(), "\x1b[" + c.body + "m");
    if (direct) {
      EXPECT_EQ(rig.machine.screen().foreground(), c.foreground);
      EXPECT_EQ(rig.machine.screen().background(), c.background);
    } else {
      EXPECT_EQ(rig.backend.stdout_bytes, "\x1b[" + c.body + "m");
    }
  }
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(
    Table, CodeCharacters,
    ::testing::Values(CodeCase{'0', 7, 0, "0"}, CodeCase{'1', 11, 0, "0;1;36;40"},
                      CodeCase{'3', 5, 0, "0;35;40"}, CodeCase{':', 5, 0, "0;35;40"},
                      CodeCase{'6', 28, 0, "0;1;5;31;40"}, CodeCase{'9', 10, 0, "0;1;32;40"},
                      CodeCase{'@', 10, 0, "0;1;32;40"}, CodeCase{'A', 14, 1, "0;1;33;44"},
                      CodeCase{'D', 7, 1, "0;37;44"}, CodeCase{'I', 0, 3, "0;30;46"},
                      CodeCase{'U', 0, 7, "0;7"}, CodeCase{'X', 15, 7, "0;1;37;47"},
                      CodeCase{'Y', 23, 0, "0;5;37;40"}, CodeCase{'Z', 30, 0, "0;1;5;33;40"},
                      CodeCase{'[', 31, 0, "0;1;5;37;40"}, CodeCase{'\\', 7, 0, "0"},
                      CodeCase{'a', 7, 0, "0"}, CodeCase{'z', 7, 0, "0"}, CodeCase{'/', 7, 0, "0"},
                      CodeCase{'\x03', 7, 0, "0"}, CodeCase{'\xff', 7, 0, "0"}));
// clang-format on

TEST(ConsolePath, WritesAtTheCursorKeepingCellColoursAndAddingNoBreaks) {
  Rig rig;
  platform::Screen& screen = rig.machine.screen();
  screen.SetColour(14, 1);
  screen.Locate(3, 76);
  screen.Print("     ");  // five yellow-on-blue cells, columns 76 to 80
  // Makes the current colour differ from that of the cells, so the checks can tell which of the
  // two the text took.
  screen.SetColour(7, 0);
  screen.Locate(3, 76);
  rig.kit.DoorPrint(
      "abc\xff"
      "defg");

  // Five letters fill columns 76 to 80 and the other two wrap to row 4, leaving the cursor in
  // column 3. Character 255 takes up no column here, though the caller receives it. No line break
  // is sent for the wrap.
  EXPECT_EQ(rig.Row(3).substr(75), "abcde");
  EXPECT_EQ(rig.Row(4), "fg");
  EXPECT_EQ(screen.At(3, 76).fg, 14);
  EXPECT_EQ(screen.At(3, 76).bg, 1);
  EXPECT_EQ(screen.cursor_row(), 4);
  EXPECT_EQ(screen.cursor_col(), 3);
  EXPECT_EQ(rig.Sent(),
            "abc\xff"
            "defg");
  EXPECT_FALSE(rig.machine.files().IsOpen(1)) << "the console device is closed after each write";
}

// An echo that ends in column 80 leaves the cursor waiting there to wrap; a
// Backspace then takes column 80, the next one column 79, and the next echo
// lands on the erased cell.
TEST(DirectPath, EraseBackAfterAnEchoIntoTheLastColumn) {
  Rig rig;
  rig.kit.state().LocalDirect = -1;
  platform::Screen& screen = rig.machine.screen();
  const std::string before(76, ' ');
  // From column 77 the four letters end exactly in column 80.
  screen.Locate(3, 77);
  rig.kit.DoorPrint("abcd");

  rig.kit.EraseBack(1);
  EXPECT_EQ(rig.Row(3), before + "abc");
  // Column 80 and not 79: the waiting cursor still counts as standing after the d, so stepping
  // back once brings it onto the d's own cell.
  EXPECT_EQ(screen.cursor_col(), 80);
  rig.kit.DoorPrint("x");
  EXPECT_EQ(rig.Row(3), before + "abcx");
  EXPECT_EQ(rig.Row(4), "");

  // The x has put the cursor in the waiting state again, so the two steps take columns 80 and 79.
  rig.kit.EraseBack(2);
  EXPECT_EQ(rig.Row(3), before + "ab");
  EXPECT_EQ(screen.cursor_col(), 79);
  rig.kit.DoorPrint("yz");
  EXPECT_EQ(rig.Row(3), before + "abyz");
  EXPECT_EQ(rig.Row(4), "");
  EXPECT_EQ(screen.cursor_row(), 3);

  // Four steps clear columns 80 down to 77, the whole text and nothing to its left.
  rig.kit.EraseBack(4);
  EXPECT_EQ(rig.Row(3), "");
  EXPECT_EQ(screen.cursor_col(), 77);
  // One "\b \b" for each erased character, 1 + 2 + 4 = 7 in all; the waiting cursor changes
  // nothing in what the caller is sent.
  EXPECT_EQ(rig.Sent(), "abcd\b \bx\b \b\b \byz\b \b\b \b\b \b\b \b");
}

TEST(DirectPath, EraseBackInTheFirstColumnStaysInItsCell) {
  Rig rig;
  rig.kit.state().LocalDirect = -1;
  platform::Screen& screen = rig.machine.screen();
  screen.Locate(2, 1);
  screen.Print("q");
  screen.Locate(2, 1);
  // There is no cell to the left, so the q under the cursor is blanked and the cursor neither
  // moves nor goes up a row. The caller is sent the usual three bytes all the same.
  rig.kit.EraseBack(1);
  EXPECT_EQ(rig.Row(2), "");
  EXPECT_EQ(screen.cursor_row(), 2);
  EXPECT_EQ(screen.cursor_col(), 1);
  EXPECT_EQ(rig.Sent(), "\b \b");
}

}  // namespace
}  // namespace doorkit::testing
