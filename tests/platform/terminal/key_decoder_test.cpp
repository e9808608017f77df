/*
 * Feeds byte strings with made-up times to KeyDecoder and compares the keys that come out with
 * those of a PC keyboard. Feed appends finished keys to the caller's vector and holds back what
 * may still grow; Expire settles that when given a time at or past the deadline, and Finish does
 * so at the end of input. The clock is just the number passed in, so no test sleeps. Tables run
 * through two parameterized suites, one for single sequences whole and cut, one for series of
 * reads; the single tests cover deadlines, status reports, split UTF-8 and Finish.
 */
#include "platform/terminal/key_decoder.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

namespace {

using platform::ExtendedKey;
using platform::KeyText;
using platform::OrdinaryKey;
using platform::term::KeyDecoder;
namespace scan = platform::scan;

// Taken from the decoder, so cases just inside and just outside the wait follow a change of it.
// The value is still bound from both sides: reads at 30 ms must join an Esc at 0, and
// LoneEscWaitsForTheWaitsEnd allows at most 50.
constexpr std::int64_t kWaitMs = KeyDecoder::kEscTimeoutMs;

const KeyText kEsc = OrdinaryKey(27);
const KeyText kEnter = OrdinaryKey(13);

// Expire at 1000 lies far past the wait, so whatever Feed held back has become keys or been
// dropped before the result is compared.
std::vector<KeyText> Decode(std::string_view bytes) {
  KeyDecoder decoder;
  std::vector<KeyText> keys;
  decoder.Feed(bytes, 0, keys);
  decoder.Expire(1000, keys);
  return keys;
}

// ---------------------------------------------------------------------------
// Escape sequences: every form of every key a terminal sends for the PC's
// extended keys, with the modifiers the PC has codes for.

struct SequenceCase {
  const char* name;
  std::string bytes;
  std::uint8_t scan;
};

// GoogleTest finds this by argument lookup in the type's own namespace and prints the name in
// place of the struct's raw bytes.
void PrintTo(const SequenceCase& c, std::ostream* os) { *os << c.name; }

// The modifier after the semicolon is 1 plus a sum of Shift 1, Alt 2, Ctrl 4 and Meta 8. So 5 is
// Ctrl, and 6 is Shift with Ctrl, which gives Ctrl's code 141 for Up; 7 is Alt with Ctrl and gives
// Alt's 152. Alt wins over Ctrl and Ctrl over Shift, and Meta counts as Alt. Shift alone has codes
// of its own for Tab and the function keys, while arrows and editing keys stay plain. The rxvt
// forms of the numbered keys end in $ for Shift, ^ for Ctrl and @ for both.
const SequenceCase kSequences[] = {
    // arrows
    {"UpCsi", "\x1b[A", scan::kUp},
    {"UpSs3", "\x1bOA", scan::kUp},
    {"ShiftUpIsUp", "\x1b[1;2A", scan::kUp},
    {"CtrlUp", "\x1b[1;5A", 141},
    {"AltUp", "\x1b[1;3A", 152},
    {"CtrlWinsOverShiftUp", "\x1b[1;6A", 141},
    {"AltWinsOverCtrlUp", "\x1b[1;7A", 152},
    {"AllModifiersUpIsAlt", "\x1b[1;8A", 152},
    {"MetaUpIsAlt", "\x1b[1;9A", 152},
    {"RxvtShiftUpIsUp", "\x1b[a", scan::kUp},
    {"RxvtCtrlUp", "\x1bOa", 141},
    {"DownCsi", "\x1b[B", scan::kDown},
    {"DownSs3", "\x1bOB", scan::kDown},
    {"ShiftDownIsDown", "\x1b[1;2B", scan::kDown},
    {"CtrlDown", "\x1b[1;5B", 145},
    {"AltDown", "\x1b[1;3B", 160},
    {"RxvtShiftDownIsDown", "\x1b[b", scan::kDown},
    {"RxvtCtrlDown", "\x1bOb", 145},
    {"RightCsi", "\x1b[C", scan::kRight},
    {"RightSs3", "\x1bOC", scan::kRight},
    {"CtrlRight", "\x1b[1;5C", 116},
    {"AltRight", "\x1b[1;3C", 157},
    {"RxvtShiftRightIsRight", "\x1b[c", scan::kRight},
    {"RxvtCtrlRight", "\x1bOc", 116},
    {"LeftCsi", "\x1b[D", scan::kLeft},
    {"LeftSs3", "\x1bOD", scan::kLeft},
    {"CtrlLeft", "\x1b[1;5D", 115},
    {"AltLeft", "\x1b[1;3D", 155},
    {"RxvtShiftLeftIsLeft", "\x1b[d", scan::kLeft},
    {"RxvtCtrlLeft", "\x1bOd", 115},
    // editing keys
    {"HomeCsi", "\x1b[H", scan::kHome},
    {"HomeSs3", "\x1bOH", scan::kHome},
    {"HomeVt220", "\x1b[1~", scan::kHome},
    {"HomeRxvt", "\x1b[7~", scan::kHome},
    {"CtrlHome", "\x1b[1;5H", 119},
    {"AltHome", "\x1b[1;3H", 151},
    {"RxvtCtrlHome", "\x1b[7^", 119},
    {"RxvtShiftHomeIsHome", "\x1b[7$", scan::kHome},
    {"EndCsi", "\x1b[F", scan::kEnd},
    {"EndSs3", "\x1bOF", scan::kEnd},
    {"EndVt220", "\x1b[4~", scan::kEnd},
    {"EndRxvt", "\x1b[8~", scan::kEnd},
    {"CtrlEnd", "\x1b[1;5F", 117},
    {"AltEnd", "\x1b[1;3F", 159},
    {"RxvtCtrlEnd", "\x1b[8^", 117},
    {"Ins", "\x1b[2~", scan::kIns},
    {"RxvtShiftInsIsIns", "\x1b[2$", scan::kIns},
    {"RxvtCtrlIns", "\x1b[2^", 146},
    {"CtrlIns", "\x1b[2;5~", 146},
    {"AltIns", "\x1b[2;3~", 162},
    {"Del", "\x1b[3~", scan::kDel},
    {"ShiftDelIsDel", "\x1b[3;2~", scan::kDel},
    {"CtrlDel", "\x1b[3;5~", 147},
    {"AltDel", "\x1b[3;3~", 163},
    {"PgUp", "\x1b[5~", scan::kPgUp},
    {"CtrlPgUp", "\x1b[5;5~", 132},
    {"AltPgUp", "\x1b[5;3~", 153},
    {"RxvtCtrlPgUp", "\x1b[5^", 132},
    {"PgDn", "\x1b[6~", scan::kPgDn},
    {"CtrlPgDn", "\x1b[6;5~", 118},
    {"AltPgDn", "\x1b[6;3~", 161},
    {"RxvtCtrlShiftPgDnIsCtrl", "\x1b[6@", 118},
    // Tab with Shift, and more held with it
    {"ShiftTab", "\x1b[Z", scan::kShiftTab},
    {"ShiftTabWithParameter", "\x1b[1;2Z", scan::kShiftTab},
    {"CtrlShiftTabIsCtrlTab", "\x1b[1;6Z", 148},
    {"AltShiftTabIsAltTab", "\x1b[1;4Z", 165},
    // F1-F4 in their four forms
    {"F1Ss3", "\x1bOP", scan::kF1},
    {"F1Vt220", "\x1b[11~", scan::kF1},
    {"F1Linux", "\x1b[[A", scan::kF1},
    {"F1Csi", "\x1b[P", scan::kF1},
    {"F2Ss3", "\x1bOQ", scan::kF1 + 1},
    {"F2Vt220", "\x1b[12~", scan::kF1 + 1},
    {"F2Linux", "\x1b[[B", scan::kF1 + 1},
    {"F2Csi", "\x1b[Q", scan::kF1 + 1},
    {"F3Ss3", "\x1bOR", scan::kF1 + 2},
    {"F3Vt220", "\x1b[13~", scan::kF1 + 2},
    {"F3Linux", "\x1b[[C", scan::kF1 + 2},
    {"F3Csi", "\x1b[R", scan::kF1 + 2},
    {"F4Ss3", "\x1bOS", scan::kF1 + 3},
    {"F4Vt220", "\x1b[14~", scan::kF1 + 3},
    {"F4Linux", "\x1b[[D", scan::kF1 + 3},
    {"F4Csi", "\x1b[S", scan::kF1 + 3},
    {"F5", "\x1b[15~", scan::kF1 + 4},
    {"F5Linux", "\x1b[[E", scan::kF1 + 4},
    {"F6", "\x1b[17~", scan::kF1 + 5},
    {"F7", "\x1b[18~", scan::kF1 + 6},
    {"F8", "\x1b[19~", scan::kF1 + 7},
    {"F9", "\x1b[20~", scan::kF1 + 8},
    {"F10", "\x1b[21~", scan::kF10},
    // F1-F10 with a modifier: their own keys, not the sysop keys
    {"ShiftF1Csi", "\x1b[1;2P", scan::kShiftF1},
    {"ShiftF1Ss3", "\x1bO2P", scan::kShiftF1},
    {"ShiftF1Vt220", "\x1b[11;2~", scan::kShiftF1},
    {"ShiftF1Rxvt", "\x1b[11$", scan::kShiftF1},
    {"CtrlF1Csi", "\x1b[1;5P", scan::kCtrlF1},
    {"CtrlF1Ss3", "\x1bO5P", scan::kCtrlF1},
    {"CtrlF1Ss3WithOne", "\x1bO1;5P", scan::kCtrlF1},
    {"CtrlF1Rxvt", "\x1b[11^", scan::kCtrlF1},
    {"AltF1", "\x1b[1;3P", scan::kAltF1},
    {"ShiftF4", "\x1b[1;2S", scan::kShiftF1 + 3},
    {"ShiftF5", "\x1b[15;2~", scan::kShiftF1 + 4},
    {"CtrlF5", "\x1b[15;5~", scan::kCtrlF1 + 4},
    {"AltF5", "\x1b[15;3~", scan::kAltF1 + 4},
    {"CtrlShiftF6IsCtrl", "\x1b[17;6~", scan::kCtrlF1 + 5},
    {"ShiftF10", "\x1b[21;2~", scan::kShiftF1 + 9},
    {"CtrlF10", "\x1b[21;5~", scan::kCtrlF1 + 9},
    {"AltF10", "\x1b[21;3~", scan::kAltF1 + 9},
    // F11 and F12
    {"F11", "\x1b[23~", scan::kF11},
    {"ShiftF11", "\x1b[23;2~", 135},
    {"CtrlF11", "\x1b[23;5~", 137},
    {"AltF11", "\x1b[23;3~", 139},
    {"F12", "\x1b[24~", scan::kF12},
    {"ShiftF12", "\x1b[24;2~", 136},
    {"CtrlF12", "\x1b[24;5~", 138},
    {"AltF12", "\x1b[24;3~", 140},
};

class Sequences : public ::testing::TestWithParam<SequenceCase> {};

TEST_P(Sequences, GiveTheirPcKeyInOneRead) {
  EXPECT_EQ(Decode(GetParam().bytes), std::vector<KeyText>{ExtendedKey(GetParam().scan)});
}

// A remote link may cut a sequence anywhere; the pieces join within the wait.
TEST_P(Sequences, GiveTheirPcKeyWhenCutAcrossReads) {
  const std::string& bytes = GetParam().bytes;
  // Cuts run from 1 to one less than the size, so neither piece is empty: the 6 bytes of CtrlUp
  // give 5 runs, each with a fresh decoder.
  for (std::size_t cut = 1; cut < bytes.size(); ++cut) {
    SCOPED_TRACE("cut at " + std::to_string(cut));
    KeyDecoder decoder;
    std::vector<KeyText> keys;
    // The first piece comes at 100 and not at 0, so a deadline reckoned from zero instead of from
    // the read would already have passed.
    decoder.Feed(bytes.substr(0, cut), 100, keys);
    EXPECT_TRUE(keys.empty());
    // One millisecond before the wait ends nothing may be settled yet. A piece such as Esc and O,
    // which alone would be a key of its own, has to be held until here.
    decoder.Expire(100 + kWaitMs - 1, keys);
    decoder.Feed(bytes.substr(cut), 100 + kWaitMs - 1, keys);
    decoder.Expire(100 + 1000, keys);
    EXPECT_EQ(keys, std::vector<KeyText>{ExtendedKey(GetParam().scan)});
  }
}

INSTANTIATE_TEST_SUITE_P(KeyDecoder, Sequences, ::testing::ValuesIn(kSequences),
                         [](const auto& param_info) { return std::string(param_info.param.name); });

// ---------------------------------------------------------------------------
// Bytes read by read: each read is one Feed at its time; at the end the wait
// has long passed.

struct Read {
  std::int64_t ms;
  std::string bytes;
};

struct ReadsCase {
  const char* name;
  // True for a terminal, where an Esc and a byte in one read mean Alt with a key; false for a file
  // or a pipe, where the way reads fall tells nothing and Esc stays Esc unless a sequence follows.
  bool timed;
  std::vector<Read> reads;
  std::vector<KeyText> keys;
};

void PrintTo(const ReadsCase& c, std::ostream* os) { *os << c.name; }

// All bytes in one read from a terminal.
ReadsCase OneRead(const char* name, std::string bytes, std::vector<KeyText> keys) {
  return {name, true, {{0, std::move(bytes)}}, std::move(keys)};
}

ReadsCase Reads(const char* name, std::vector<Read> reads, std::vector<KeyText> keys) {
  return {name, true, std::move(reads), std::move(keys)};
}

// From a file or a pipe.
ReadsCase Untimed(const char* name, std::vector<Read> reads, std::vector<KeyText> keys) {
  return {name, false, std::move(reads), std::move(keys)};
}

std::vector<KeyText> DecodeReads(const ReadsCase& c) {
  KeyDecoder decoder(c.timed);
  std::vector<KeyText> keys;
  // No Expire runs between reads, so a read that comes after the deadline must itself settle the
  // waiting Esc first. EscThenBracketAAfterTheWait depends on this.
  for (const Read& read : c.reads) decoder.Feed(read.bytes, read.ms, keys);
  decoder.Expire(c.reads.back().ms + 1000, keys);
  return keys;
}

class ReadByRead : public ::testing::TestWithParam<ReadsCase> {};

// The five tables below share this one body; the first argument of each instantiation keeps their
// test names apart.
TEST_P(ReadByRead, GiveTheKeysAPcKeyboardWould) { EXPECT_EQ(DecodeReads(GetParam()), GetParam().keys); }

// A sequence without a PC key is read to its final byte and dropped whole, so Esc [99~q leaves
// just q and no digits come through as typed. An Esc inside a sequence drops what came before and
// starts over: Esc [1 and then Esc OB is Down. The 100 digits of the overlong case are swallowed
// with their ~ as well. DEL and BS both become 8, and a zero byte becomes extended key 3; it is
// built with a count because a plain literal would be empty.
const ReadsCase kOrdinary[] = {
    OneRead("Printable", "aZ ~", {OrdinaryKey('a'), OrdinaryKey('Z'), OrdinaryKey(' '), OrdinaryKey('~')}),
    OneRead("EnterIsCr", "\r", {kEnter}),
    OneRead("BackspaceAsDel", "\x7f", {OrdinaryKey(8)}),
    OneRead("BackspaceAsBs", "\x08", {OrdinaryKey(8)}),
    OneRead("ControlCharactersStay", "\x03\x09", {OrdinaryKey(3), OrdinaryKey(9)}),
    OneRead("CtrlAtAsThePcGivesIt", std::string(1, '\0'), {ExtendedKey(3)}),
    OneRead("SequencesBackToBack", "\x1b[B\x1b[B\r",
            {ExtendedKey(scan::kDown), ExtendedKey(scan::kDown), kEnter}),
    OneRead("UnknownSequenceDroppedWhole", "\x1b[99~q\x1b[1;5Gr", {OrdinaryKey('q'), OrdinaryKey('r')}),
    OneRead("MouseLikeReportDropped", "\x1b[<0;10;5Mq", {OrdinaryKey('q')}),
    OneRead("ModifierOutOfRangeDropped", "\x1b[1;17Aq", {OrdinaryKey('q')}),
    OneRead("TwoModifiersDropped", "\x1b[1;5;3Aq", {OrdinaryKey('q')}),
    OneRead("EscInsideASequenceStartsANewOne", "\x1b[1\x1bOB", {ExtendedKey(scan::kDown)}),
    OneRead("OverlongSequenceDropped", "\x1b[" + std::string(100, '1') + "~k", {OrdinaryKey('k')}),
    OneRead("UnfinishedSequenceDroppedAtTheWaitsEnd", "\x1b[1;", {}),
};
INSTANTIATE_TEST_SUITE_P(Ordinary, ReadByRead, ::testing::ValuesIn(kOrdinary),
                         [](const auto& param_info) { return std::string(param_info.param.name); });

// Code page 437 for what is typed or pasted, but never the glyph of a byte
// that is a key with a meaning of its own.
const ReadsCase kUnicode[] = {
    OneRead("AccentsAndShades", "\xc3\xa9\xe2\x96\x91\xc3\x87",
            {OrdinaryKey(130), OrdinaryKey(176), OrdinaryKey(128)}),
    OneRead("SmileIsOne", "\xe2\x98\xba", {OrdinaryKey(1)}),
    OneRead("NoBreakSpaceIs255", "\xc2\xa0", {OrdinaryKey(255)}),
    OneRead("HouseIs127", "\xe2\x8c\x82", {OrdinaryKey(127)}),
    OneRead("HeartIsNoCtrlC",
            "a\xe2\x99\xa5"
            "b",
            {OrdinaryKey('a'), OrdinaryKey('b')}),
    OneRead("InverseBulletIsNoBackspace",
            "a\xe2\x97\x98"
            "b",
            {OrdinaryKey('a'), OrdinaryKey('b')}),
    OneRead("CircleIsNoTab",
            "a\xe2\x97\x8b"
            "b",
            {OrdinaryKey('a'), OrdinaryKey('b')}),
    OneRead("NoteIsNoEnter",
            "a\xe2\x99\xaa"
            "b",
            {OrdinaryKey('a'), OrdinaryKey('b')}),
    OneRead("LeftArrowIsNoEsc",
            "a\xe2\x86\x90"
            "b",
            {OrdinaryKey('a'), OrdinaryKey('b')}),
    OneRead("GlyphsNextToTheFiveStay", "\xe2\x99\xa6\xe2\x96\xa0\xe2\x99\xab\xe2\x86\x92",
            {OrdinaryKey(4), OrdinaryKey(254), OrdinaryKey(14), OrdinaryKey(26)}),
    OneRead("UnmappableDropped",
            "a\xe2\x82\xac"
            "b",
            {OrdinaryKey('a'), OrdinaryKey('b')}),
    OneRead("EmojiDropped", "\xf0\x9f\x98\x80x", {OrdinaryKey('x')}),
    OneRead("BrokenUtf8Dropped", "\xc3x\x80\xffy", {OrdinaryKey('x'), OrdinaryKey('y')}),
    OneRead("OverlongFormDropped", "\xe0\x80\xa1z", {OrdinaryKey('z')}),
};
// In code page 437 the heart, inverse bullet, circle, note and left arrow have the codes 3, 8, 9,
// 13 and 27, which as keys mean Ctrl-C, Backspace, Tab, Enter and Esc. Dropping them keeps pasted
// text from acting as those keys, while the glyphs of 4, 14 and 26 pass. In broken UTF-8 only the
// bad bytes go: after c3 without its second byte the x is still typed. The overlong e0 80 a1 would
// spell U+0021, the exclamation mark, and is refused too.
INSTANTIATE_TEST_SUITE_P(Unicode, ReadByRead, ::testing::ValuesIn(kUnicode),
                         [](const auto& param_info) { return std::string(param_info.param.name); });

// Esc and a key in one read is what a terminal sends for Alt with the key.
const ReadsCase kAlt[] = {
    OneRead("AltQ", "\x1bq", {ExtendedKey(16)}),
    OneRead("AltP", "\x1bp", {ExtendedKey(25)}),
    OneRead("AltA",
            "\x1b"
            "a",
            {ExtendedKey(30)}),
    OneRead("AltL", "\x1bl", {ExtendedKey(38)}),
    OneRead("AltZ", "\x1bz", {ExtendedKey(44)}),
    OneRead("AltM", "\x1bm", {ExtendedKey(50)}),
    OneRead("AltShiftMIsAltM", "\x1bM", {ExtendedKey(50)}),
    OneRead("AltLetterThenKey", "\x1bxq", {ExtendedKey(45), OrdinaryKey('q')}),
    OneRead("Alt1",
            "\x1b"
            "1",
            {ExtendedKey(120)}),
    OneRead("Alt9",
            "\x1b"
            "9",
            {ExtendedKey(128)}),
    OneRead("Alt0",
            "\x1b"
            "0",
            {ExtendedKey(129)}),
    OneRead("AltMinus", "\x1b-", {ExtendedKey(130)}),
    OneRead("AltEquals", "\x1b=", {ExtendedKey(131)}),
    OneRead("AltShift1IsAlt1", "\x1b!", {ExtendedKey(120)}),
    OneRead("AltShiftEqualsIsAltEquals", "\x1b+", {ExtendedKey(131)}),
    OneRead("AltBackspaceAsDel", "\x1b\x7f", {ExtendedKey(14)}),
    OneRead("AltBackspaceAsBs", "\x1b\b", {ExtendedKey(14)}),
    OneRead("AltEnter", "\x1b\r", {ExtendedKey(28)}),
    OneRead("AltTab", "\x1b\t", {ExtendedKey(165)}),
    OneRead("AltEsc", "\x1b\x1b", {ExtendedKey(scan::kAltEsc)}),
    OneRead("AltEscThenKey", "\x1b\x1bx", {ExtendedKey(scan::kAltEsc), OrdinaryKey('x')}),
    OneRead("AltEscThenEsc", "\x1b\x1b\x1b", {ExtendedKey(scan::kAltEsc), kEsc}),
    OneRead("EscThenSequence", "\x1b\x1b[A", {kEsc, ExtendedKey(scan::kUp)}),
    OneRead("AltOpenBracketAlone", "\x1b[", {ExtendedKey(26)}),
    OneRead("AltShiftOAlone", "\x1bO", {ExtendedKey(24)}),
    OneRead("AltCloseBracket", "\x1b]", {ExtendedKey(27)}),
    OneRead("AltSemicolon", "\x1b;", {ExtendedKey(39)}),
    OneRead("AltQuote", "\x1b'", {ExtendedKey(40)}),
    OneRead("AltBackquote", "\x1b`", {ExtendedKey(41)}),
    OneRead("AltBackslash", "\x1b\\", {ExtendedKey(43)}),
    OneRead("AltComma", "\x1b,", {ExtendedKey(51)}),
    OneRead("AltPeriod", "\x1b.", {ExtendedKey(52)}),
    OneRead("AltSlash", "\x1b/", {ExtendedKey(53)}),
    OneRead("AltSpaceIsSpace", "\x1b ", {OrdinaryKey(' ')}),
    OneRead("CtrlAltAIsAltA", "\x1b\x01", {ExtendedKey(30)}),
    OneRead("CtrlAltWithNoPcCodeDropped", "\x1b\x1cq", {OrdinaryKey('q')}),
    OneRead("AltWithCharacterAboveAsciiDropped", "\x1b\xc3\xa9q", {OrdinaryKey('q')}),
    Reads("AltLetterAfterAnEarlierRead", {{0, "a"}, {20, "\x1bx"}}, {OrdinaryKey('a'), ExtendedKey(45)}),
};
// The second byte picks the key and Shift makes no difference: Esc ! gives 120 like Esc 1, and Esc
// M gives 50 like Esc m. Two Escs are Alt with Esc, but when [A follows, the second one opens the
// sequence and the result is Esc and Up. Esc [ and Esc O could begin a sequence, so they become
// Alt keys only when the wait ends. Some literals are split because a hex escape takes in each hex
// digit behind it, and an a written straight after \x1b would become part of the escape.
INSTANTIATE_TEST_SUITE_P(Alt, ReadByRead, ::testing::ValuesIn(kAlt),
                         [](const auto& param_info) { return std::string(param_info.param.name); });

// An Esc that ended its read was pressed alone, unless the next read within
// the wait goes on with a key's sequence.
const ReadsCase kEscAlone[] = {
    Reads("EscThenEnter", {{0, "\x1b"}, {30, "\r"}}, {kEsc, kEnter}),
    Reads("EscThenLetter", {{0, "\x1b"}, {30, "x"}}, {kEsc, OrdinaryKey('x')}),
    Reads("EscThenBackspace", {{0, "\x1b"}, {30, "\x7f"}}, {kEsc, OrdinaryKey(8)}),
    Reads("EscThenAccent", {{0, "\x1b"}, {30, "\xc3\xa9"}}, {kEsc, OrdinaryKey(130)}),
    Reads("EscThenEsc", {{0, "\x1b"}, {30, "\x1b"}}, {kEsc, kEsc}),
    Reads("EscThenAltLetter", {{0, "\x1b"}, {30, "\x1bx"}}, {kEsc, ExtendedKey(45)}),
    Reads("EscAfterALetterThenEnter", {{0, "x\x1b"}, {30, "\r"}}, {OrdinaryKey('x'), kEsc, kEnter}),
    Reads("EscThenTheRestOfUp", {{0, "\x1b"}, {30, "[A"}}, {ExtendedKey(scan::kUp)}),
    Reads("EscThenTheRestOfUpInTwoReads", {{0, "\x1b"}, {10, "["}, {20, "A"}}, {ExtendedKey(scan::kUp)}),
    Reads("EscThenBracketAndLetterAreTyped", {{0, "\x1b"}, {30, "[x"}},
          {kEsc, OrdinaryKey('['), OrdinaryKey('x')}),
    Reads("EscThenOAndLetterAreTyped", {{0, "\x1b"}, {30, "Ox"}}, {kEsc, OrdinaryKey('O'), OrdinaryKey('x')}),
    Reads("EscThenBracketAloneIsTyped", {{0, "\x1b"}, {30, "["}}, {kEsc, OrdinaryKey('[')}),
    Reads("EscThenBracketAndEnterAreTyped", {{0, "\x1b"}, {30, "[\r"}}, {kEsc, OrdinaryKey('['), kEnter}),
    Reads("EscThenBracketAndEscAreTyped", {{0, "\x1b"}, {30, "[\x1b"}}, {kEsc, OrdinaryKey('['), kEsc}),
    Reads("EscTwiceThenTheRestOfUp", {{0, "\x1b\x1b"}, {30, "[A"}}, {kEsc, ExtendedKey(scan::kUp)}),
    Reads("EscTwiceThenALetterIsAltEsc", {{0, "\x1b\x1b"}, {30, "x"}},
          {ExtendedKey(scan::kAltEsc), OrdinaryKey('x')}),
    // With Esc and [ in one read, what follows is the rest of a sequence.
    Reads("EscBracketThenTheRest", {{0, "\x1b["}, {30, "1;5A"}}, {ExtendedKey(141)}),
    Reads("EscBracketThenNoKeysRestDropped", {{0, "\x1b["}, {30, "99~q"}}, {OrdinaryKey('q')}),
    // After the wait nothing joins: the Esc was the key.
    Reads("EscThenEnterAfterTheWait", {{0, "\x1b"}, {kWaitMs + 10, "\r"}}, {kEsc, kEnter}),
    Reads("EscThenBracketAAfterTheWait", {{0, "\x1b"}, {kWaitMs + 5, "["}, {kWaitMs + 6, "A"}},
          {kEsc, OrdinaryKey('['), OrdinaryKey('A')}),
    Reads("EscThenPartOfUpTooLate", {{0, "\x1b"}, {30, "["}, {kWaitMs + 1, "A"}},
          {kEsc, OrdinaryKey('['), OrdinaryKey('A')}),
};
// Reads decide the meaning: Esc at 0 and [x at 30 are three typed keys, but Esc [ in one read was
// sent by a key, so its unknown rest 99~ is dropped. The wait runs from the Esc and is not renewed
// by a piece that joins it: with [ at 30 and A one millisecond past the wait, Esc, [ and A come
// out as typed.
INSTANTIATE_TEST_SUITE_P(EscAlone, ReadByRead, ::testing::ValuesIn(kEscAlone),
                         [](const auto& param_info) { return std::string(param_info.param.name); });

// From a file or a pipe an Esc before a byte that starts no sequence is the
// Esc key, wherever the reads fall.
const ReadsCase kUntimed[] = {
    Untimed("EscBeforePlainBytes", {{0, "\x1b\r\x1b[Bq\x1b"}},
            {kEsc, kEnter, ExtendedKey(scan::kDown), OrdinaryKey('q'), kEsc}),
    Untimed("EscLetterIsNoAlt", {{0, "\x1bx"}}, {kEsc, OrdinaryKey('x')}),
    Untimed("EscTwiceIsTwoEscs", {{0, "\x1b\x1b"}}, {kEsc, kEsc}),
    Untimed("EscLetterAcrossReads", {{0, "\x1b"}, {0, "x"}}, {kEsc, OrdinaryKey('x')}),
    Untimed("SequenceAcrossReads", {{0, "\x1b"}, {0, "[1;5"}, {0, "D"}}, {ExtendedKey(115)}),
    Untimed("UnknownSequenceAcrossReadsDropped", {{0, "\x1b"}, {0, "[x"}, {0, "q"}}, {OrdinaryKey('q')}),
    Untimed("EscBracketAtTheEndDropped", {{0, "\x1b["}}, {}),
};
// Without timing there is no Alt: Esc x gives Esc and x, and two Escs are two keys. Esc followed
// by [ is a sequence even across reads, so [x in the second read is dropped whole, where the timed
// decoder would give it as typed. Esc [ at the end of input is dropped as well, where a terminal's
// would be Alt with [.
INSTANTIATE_TEST_SUITE_P(Untimed, ReadByRead, ::testing::ValuesIn(kUntimed),
                         [](const auto& param_info) { return std::string(param_info.param.name); });

// ---------------------------------------------------------------------------

TEST(KeyDecoder, LoneEscWaitsForTheWaitsEnd) {
  KeyDecoder decoder;
  std::vector<KeyText> keys;
  decoder.Feed("\x1b", 100, keys);
  EXPECT_TRUE(keys.empty());
  ASSERT_TRUE(decoder.deadline_ms().has_value());
  EXPECT_LE(*decoder.deadline_ms() - 100, 50);
  // The deadline itself counts as passed: one millisecond earlier gives no key, the exact time
  // gives Esc and clears the deadline.
  decoder.Expire(*decoder.deadline_ms() - 1, keys);
  EXPECT_TRUE(keys.empty());
  decoder.Expire(*decoder.deadline_ms(), keys);
  EXPECT_EQ(keys, std::vector<KeyText>{kEsc});
  EXPECT_FALSE(decoder.deadline_ms().has_value());
}

// The key pressed after Esc comes at once; nothing waits for the Esc's time.
TEST(KeyDecoder, KeyAfterALoneEscLeavesNothingWaiting) {
  KeyDecoder decoder;
  std::vector<KeyText> keys;
  decoder.Feed("\x1b", 0, keys);
  // The Enter arrives inside the wait and cannot continue a sequence, so this Feed gives both keys
  // without an Expire.
  decoder.Feed("\r", 30, keys);
  EXPECT_EQ(keys, (std::vector<KeyText>{kEsc, kEnter}));
  EXPECT_FALSE(decoder.deadline_ms().has_value());
}

// The terminal's answer to a status request is no key, however it is cut,
// and keys typed around it are kept.
TEST(KeyDecoder, StatusReportsAreCountedAndGiveNoKey) {
  const std::vector<std::vector<std::string>> cuts = {{"\x1b[0n"},   {"\x1b", "[0n"}, {"\x1b[", "0n"},
                                                      {"a\x1b[0nb"}, {"\x1b[3n"},     {"\x1b[0n\x1b[0n"}};
  // One count for each row of cuts, in the same order; a row added there needs its count here.
  const int want_reports[] = {1, 1, 1, 1, 1, 2};
  for (std::size_t i = 0; i < cuts.size(); ++i) {
    KeyDecoder decoder;
    std::vector<KeyText> keys;
    std::int64_t ms = 0;
    // Reads come 10 ms apart, the first at 10, so the pieces of a cut report fall within the wait.
    for (const std::string& read : cuts[i]) decoder.Feed(read, ms += 10, keys);
    decoder.Expire(ms + 1000, keys);
    std::vector<KeyText> want;
    if (cuts[i].front().front() == 'a') want = {"a", "b"};
    EXPECT_EQ(keys, want) << i;
    EXPECT_EQ(decoder.TakeStatusReports(), want_reports[i]) << i;
    // Taking the count also resets it, so a second call finds zero.
    EXPECT_EQ(decoder.TakeStatusReports(), 0) << i;
  }
}

TEST(KeyDecoder, UtfEightSplitAcrossReadsDecodes) {
  KeyDecoder decoder;
  std::vector<KeyText> keys;
  decoder.Feed("\xe2\x96", 0, keys);
  // An unfinished character has no deadline, unlike an unfinished escape sequence: its last byte
  // joins even 500 ms later and completes U+2591, code 176.
  EXPECT_FALSE(decoder.deadline_ms().has_value());
  decoder.Feed("\x91", 500, keys);
  EXPECT_EQ(keys, std::vector<KeyText>{OrdinaryKey(176)});
}

TEST(KeyDecoder, FinishSettlesAPendingEsc) {
  KeyDecoder decoder;
  std::vector<KeyText> keys;
  decoder.Feed("a\x1b", 0, keys);
  // At the end of input nothing can continue the Esc, so Finish gives it as a key without being
  // told a time.
  decoder.Finish(keys);
  EXPECT_EQ(keys, (std::vector<KeyText>{OrdinaryKey('a'), kEsc}));
}

}  // namespace
