/*
 * Checks how the kit reads one line of input: which keys it accepts, what it echoes to the screen
 * and the caller, and how the read ends. Keys are queued, or bytes put on the fake line, before
 * InputLine is called, since the call returns only at Enter or when the time runs out. A table of
 * key rules runs through one shared test body; the separate tests cover the default length, keys
 * left over, input from the caller and the cursor on the direct path.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <ostream>
#include <string>
#include <vector>

#include "rig.h"

namespace doorkit::testing {
namespace {

using namespace std::string_literals;
using platform::ExtendedKey;

// One read from start to end. The local echo and the caller's bytes are listed apart because they
// differ: an erased or refused key leaves no trace on the row but does in the bytes.
struct KeyRuleCase {
  const char* name;
  std::int16_t max_length;
  // Empty echoes the key itself. Otherwise the whole mask is echoed for each character, while
  // Backspace erases a single cell: with "<>", two keys show "<><>" and one Backspace leaves
  // "<><", though the text is down to one character.
  Text mask;
  std::vector<KeyText> keys;
  Text want_result;
  std::string want_row1;  // the local echo
  std::string want_sent;  // what the caller's line received
  // Enter moves the cursor to the start of the next row. A time-out adds no line break, so after
  // "abc" it stays at row 1, column 4.
  int want_cursor_row;
  int want_cursor_col;
};

class InputLineKeyRules : public ::testing::TestWithParam<KeyRuleCase> {};

// ctest lists each case by its name, the same in every build.
void PrintTo(const KeyRuleCase& c, std::ostream* os) { *os << c.name; }

// For example, a, b, Backspace, c, Enter returns "ac"; the caller gets "ab", then "\b \b" to blank
// the b, then "c\r\n". In a full field of 2 a third character is answered with the bell "\a" and
// isn't stored, but Backspace still works.
TEST_P(InputLineKeyRules, EchoesAndReturnsAsTyped) {
  const KeyRuleCase& c = GetParam();
  Rig rig;
  // Queued key by key, because an extended key is one key and not a run of characters. A list
  // without "\r" runs dry and so leads to the time-out.
  for (const KeyText& key : c.keys) rig.backend.QueueKey(key);
  std::int16_t timeout_s = 5;
  std::int16_t max_length = c.max_length;

  const Text result = rig.kit.InputLine(c.mask, timeout_s, max_length);

  EXPECT_EQ(result, c.want_result);
  EXPECT_EQ(rig.Row(1), c.want_row1);
  EXPECT_EQ(rig.Sent(), c.want_sent);
  EXPECT_EQ(rig.machine.screen().cursor_row(), c.want_cursor_row);
  EXPECT_EQ(rig.machine.screen().cursor_col(), c.want_cursor_col);
  // The length is passed by reference and may be written to; a non-zero one must come back
  // unchanged.
  EXPECT_EQ(max_length, c.max_length);
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(
    Keys, InputLineKeyRules,
    ::testing::Values(
        KeyRuleCase{"EnterFirst", 28, "", {"\r"}, "", "", "\r\n", 2, 1},
        KeyRuleCase{"BackspaceRemovesLast", 28, "", {"a", "b", "\b", "c", "\r"}, "ac", "ac",
                    "ab\b \bc\r\n", 2, 1},
        KeyRuleCase{"FullFieldRefusesMore", 2, "", {"a", "b", "x", "\r"}, "ab", "ab", "ab\a\r\n", 2, 1},
        KeyRuleCase{"FullFieldStillTakesBackspace", 2, "", {"a", "b", "x", "\b", "c", "\r"}, "ac", "ac",
                    "ab\a\b \bc\r\n", 2, 1},
        KeyRuleCase{"FullFieldRefusesExtendedKeys", 1, "", {"a", ExtendedKey(platform::scan::kLeft), "\r"},
                    "a", "a", "a\a\r\n", 2, 1},
        KeyRuleCase{"RefusedKeysRingOnly", 28, "",
                    {"\x1b", "\t", "\x03", ExtendedKey(platform::scan::kUp), ExtendedKey(platform::scan::kF1),
                     "a", "\r"},
                    "a", "a", "\a\a\a\a\aa\r\n", 2, 1},
        KeyRuleCase{"BackspaceOnEmptyDoesNothing", 28, "", {"\b", "a", "\r"}, "a", "a", "a\r\n", 2, 1},
        KeyRuleCase{"MaskEchoedForEachCharacter", 28, "*", {"a", "b", "c", "\r"}, "abc", "***", "***\r\n", 2,
                    1},
        KeyRuleCase{"LongMaskErasedOneCellAtATime", 28, "<>", {"a", "b", "\b", "\r"}, "a", "<><",
                    "<><>\b \b\r\n", 2, 1},
        KeyRuleCase{"TimeOutDropsTheText", 28, "", {"a", "b", "c"}, "", "abc", "abc", 1, 4},
        KeyRuleCase{"LineFeedIsAnOrdinaryCharacter", 28, "", {"a", "\n", "\r"}, "a\n", "a", "a\n\r\n", 3, 1},
        KeyRuleCase{"HighCharactersAccepted", 28, "", {"\x80", "\xff", "\r"}, "\x80\xff", "\x80",
                    "\x80\xff\r\n", 2, 1},
        KeyRuleCase{"CharacterZeroAloneAccepted", 28, "", {"\0"s, "\r"}, "\0"s, "\0"s, "\0\r\n"s, 2, 1}),
    [](const ::testing::TestParamInfo<KeyRuleCase>& param_info) { return std::string(param_info.param.name); });
// clang-format on

TEST(InputLine, ZeroMaximumStandsFor1024AndIsWrittenBack) {
  Rig rig;
  rig.backend.stdout_redirected = true;  // keeps a long echo off the screen model
  rig.backend.QueueKeys(std::string(1030, 'x') + "\r");
  std::int16_t timeout_s = 5;
  std::int16_t max_length = 0;

  const Text result = rig.kit.InputLine("", timeout_s, max_length);

  EXPECT_EQ(result, std::string(1024, 'x'));
  EXPECT_EQ(max_length, 1024);
  // 1030 keys less the 1024 accepted leaves 6 refused, one bell for each.
  EXPECT_EQ(std::count(rig.line.sent.begin(), rig.line.sent.end(), '\a'), 6);
}

TEST(InputLine, KeysAfterEnterStayForTheNextRead) {
  Rig rig;
  rig.backend.QueueKeys("ab\rcd");
  std::int16_t timeout_s = 5;
  std::int16_t max_length = 28;

  EXPECT_EQ(rig.kit.InputLine("", timeout_s, max_length), "ab");
  EXPECT_EQ(rig.kit.GetKey(), "c");
}

// On the caller's line too, "\r" is what ends the input; "\n" is stored and echoed like a letter.
TEST(InputLine, ReadsTheCallersLineWhenTheKeyboardIsIdle) {
  Rig rig;
  rig.line.received = {'h', 'i', '\n', '\r'};
  std::int16_t timeout_s = 5;
  std::int16_t max_length = 28;

  EXPECT_EQ(rig.kit.InputLine("", timeout_s, max_length), "hi\n");
  EXPECT_EQ(rig.Sent(), "hi\n\r\n");
}

TEST(InputLine, DirectPathShowsTheCursorUntilEnter) {
  for (const bool enter : {true, false}) {
    SCOPED_TRACE(enter ? "ended by Enter" : "ended by time-out");
    Rig rig;
    rig.kit.state().LocalDirect = -1;
    rig.machine.screen().SetCursorVisible(false);
    rig.backend.QueueKeys(enter ? "ab\r" : "ab");
    bool visible_while_typing = false;
    // Looks at the cursor whenever a byte goes to the caller. Later bytes overwrite the value, so
    // the one checked belongs to the last byte sent.
    rig.line.observer = [&](platform::FakeSerialDriver::Call call) {
      if (call == platform::FakeSerialDriver::Call::kWriteByte) {
        visible_while_typing = rig.machine.screen().cursor_visible();
      }
    };
    std::int16_t timeout_s = 2;
    std::int16_t max_length = 28;

    EXPECT_EQ(rig.kit.InputLine("", timeout_s, max_length), enter ? "ab" : "");
    EXPECT_TRUE(visible_while_typing);
    // Enter hides the cursor again; a time-out leaves it showing.
    EXPECT_EQ(rig.machine.screen().cursor_visible(), !enter);
    EXPECT_EQ(rig.Row(1), "ab");
  }
}

}  // namespace
}  // namespace doorkit::testing
