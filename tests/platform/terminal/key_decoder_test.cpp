#include "platform/terminal/key_decoder.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using platform::ExtendedKey;
using platform::KeyText;
using platform::OrdinaryKey;
using platform::term::KeyDecoder;
namespace scan = platform::scan;

std::vector<KeyText> Decode(std::string_view bytes) {
  KeyDecoder decoder;
  std::vector<KeyText> keys;
  decoder.Feed(bytes, 0, keys);
  decoder.Expire(1000, keys);
  return keys;
}

struct SequenceCase {
  const char* bytes;
  std::uint8_t scan;
};

// Every form of every key a terminal sends for the PC's extended keys.
const SequenceCase kSequences[] = {
    {"\x1b[A", scan::kUp},       {"\x1bOA", scan::kUp},       {"\x1b[1;5A", scan::kUp},
    {"\x1b[a", scan::kUp},       {"\x1bOa", scan::kUp},       {"\x1b[B", scan::kDown},
    {"\x1bOB", scan::kDown},     {"\x1b[1;2B", scan::kDown},  {"\x1b[C", scan::kRight},
    {"\x1bOC", scan::kRight},    {"\x1b[D", scan::kLeft},     {"\x1bOD", scan::kLeft},
    {"\x1b[H", scan::kHome},     {"\x1bOH", scan::kHome},     {"\x1b[1~", scan::kHome},
    {"\x1b[7~", scan::kHome},    {"\x1b[F", scan::kEnd},      {"\x1bOF", scan::kEnd},
    {"\x1b[4~", scan::kEnd},     {"\x1b[8~", scan::kEnd},     {"\x1b[2~", scan::kIns},
    {"\x1b[2$", scan::kIns},     {"\x1b[2^", scan::kIns},     {"\x1b[3~", scan::kDel},
    {"\x1b[3;5~", scan::kDel},   {"\x1b[5~", scan::kPgUp},    {"\x1b[6~", scan::kPgDn},
    {"\x1b[6;3~", scan::kPgDn},  {"\x1bOP", 59},              {"\x1b[11~", 59},
    {"\x1b[[A", 59},             {"\x1b[1;2P", 59},           {"\x1bO5P", 59},
    {"\x1bOQ", 60},              {"\x1b[12~", 60},            {"\x1b[[B", 60},
    {"\x1bOR", 61},              {"\x1b[13~", 61},            {"\x1bOS", 62},
    {"\x1b[14~", 62},            {"\x1b[15~", 63},            {"\x1b[[E", 63},
    {"\x1b[17~", 64},            {"\x1b[18~", 65},            {"\x1b[19~", 66},
    {"\x1b[20~", 67},            {"\x1b[21~", 68},            {"\x1b[23~", scan::kF11},
    {"\x1b[24~", scan::kF12},    {"\x1b[24;5~", scan::kF12},  {"\x1b[11^", 59},
};

TEST(KeyDecoder, EverySequenceGivesItsScanCode) {
  for (const auto& c : kSequences) {
    SCOPED_TRACE(testing::PrintToString(std::string(c.bytes)));
    EXPECT_EQ(Decode(c.bytes), std::vector<KeyText>{ExtendedKey(c.scan)});
  }
}

TEST(KeyDecoder, SequenceSplitAcrossReadsDecodes) {
  for (const auto& c : kSequences) {
    std::string bytes = c.bytes;
    for (std::size_t cut = 1; cut < bytes.size(); ++cut) {
      SCOPED_TRACE(testing::PrintToString(bytes) + " cut at " + std::to_string(cut));
      KeyDecoder decoder;
      std::vector<KeyText> keys;
      decoder.Feed(bytes.substr(0, cut), 100, keys);
      EXPECT_TRUE(keys.empty());
      decoder.Expire(100 + KeyDecoder::kEscTimeoutMs - 1, keys);
      decoder.Feed(bytes.substr(cut), 100 + KeyDecoder::kEscTimeoutMs - 1, keys);
      EXPECT_EQ(keys, std::vector<KeyText>{ExtendedKey(c.scan)});
    }
  }
}

TEST(KeyDecoder, LoneEscWaitsForTheTimeout) {
  KeyDecoder decoder;
  std::vector<KeyText> keys;
  decoder.Feed("\x1b", 100, keys);
  EXPECT_TRUE(keys.empty());
  ASSERT_TRUE(decoder.deadline_ms().has_value());
  EXPECT_LE(*decoder.deadline_ms() - 100, 50);
  decoder.Expire(*decoder.deadline_ms() - 1, keys);
  EXPECT_TRUE(keys.empty());
  decoder.Expire(*decoder.deadline_ms(), keys);
  EXPECT_EQ(keys, std::vector<KeyText>{OrdinaryKey(27)});
  EXPECT_FALSE(decoder.deadline_ms().has_value());
}

TEST(KeyDecoder, EscThenAKeyAfterTheTimeoutAreTwoKeys) {
  KeyDecoder decoder;
  std::vector<KeyText> keys;
  decoder.Feed("\x1b", 0, keys);
  decoder.Feed("[", KeyDecoder::kEscTimeoutMs + 5, keys);
  decoder.Feed("A", KeyDecoder::kEscTimeoutMs + 6, keys);
  EXPECT_EQ(keys, (std::vector<KeyText>{OrdinaryKey(27), OrdinaryKey('['), OrdinaryKey('A')}));
}

struct BytesCase {
  const char* name;
  std::string bytes;
  std::vector<KeyText> keys;
};

TEST(KeyDecoder, OrdinaryKeysAndWhatIsDropped) {
  const BytesCase cases[] = {
      {"printable", "aZ ~", {OrdinaryKey('a'), OrdinaryKey('Z'), OrdinaryKey(' '), OrdinaryKey('~')}},
      {"Enter is CR", "\r", {OrdinaryKey(13)}},
      {"Backspace as DEL", "\x7f", {OrdinaryKey(8)}},
      {"Backspace as BS", "\x08", {OrdinaryKey(8)}},
      {"control characters stay", "\x03\x09", {OrdinaryKey(3), OrdinaryKey(9)}},
      {"Ctrl-@ as the PC gives it", std::string(1, '\0'), {ExtendedKey(3)}},
      {"UTF-8 to code page 437", "\xc3\xa9\xe2\x96\x91\xc3\x87", {OrdinaryKey(130), OrdinaryKey(176), OrdinaryKey(128)}},
      {"no-break space is 255", "\xc2\xa0", {OrdinaryKey(255)}},
      {"unmappable character dropped", "a\xe2\x82\xac" "b", {OrdinaryKey('a'), OrdinaryKey('b')}},
      {"emoji dropped", "\xf0\x9f\x98\x80x", {OrdinaryKey('x')}},
      {"broken UTF-8 dropped", "\xc3x\x80\xffy", {OrdinaryKey('x'), OrdinaryKey('y')}},
      {"overlong form dropped", "\xe0\x80\xa1z", {OrdinaryKey('z')}},
      {"unknown sequence dropped whole", "\x1b[99~q\x1b[Zr", {OrdinaryKey('q'), OrdinaryKey('r')}},
      {"Alt with a key dropped", "\x1bxq", {OrdinaryKey('q')}},
      {"mouse-like report dropped", "\x1b[<0;10;5Mq", {OrdinaryKey('q')}},
      {"Esc twice", "\x1b\x1b[A", {OrdinaryKey(27), ExtendedKey(scan::kUp)}},
      {"sequences back to back", "\x1b[B\x1b[B\r", {ExtendedKey(scan::kDown), ExtendedKey(scan::kDown), OrdinaryKey(13)}},
      {"an Esc inside a sequence starts a new one", "\x1b[1\x1bOB", {ExtendedKey(scan::kDown)}},
      {"overlong sequence dropped", "\x1b[" + std::string(100, '1') + "~k", {OrdinaryKey('k')}},
      {"unfinished sequence dropped at the timeout", "\x1b[1;", {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(Decode(c.bytes), c.keys);
  }
}

TEST(KeyDecoder, UtfEightSplitAcrossReadsDecodes) {
  KeyDecoder decoder;
  std::vector<KeyText> keys;
  decoder.Feed("\xe2\x96", 0, keys);
  EXPECT_FALSE(decoder.deadline_ms().has_value());
  decoder.Feed("\x91", 500, keys);
  EXPECT_EQ(keys, std::vector<KeyText>{OrdinaryKey(176)});
}

TEST(KeyDecoder, FinishSettlesAPendingEsc) {
  KeyDecoder decoder;
  std::vector<KeyText> keys;
  decoder.Feed("a\x1b", 0, keys);
  decoder.Finish(keys);
  EXPECT_EQ(keys, (std::vector<KeyText>{OrdinaryKey('a'), OrdinaryKey(27)}));
}

}  // namespace

namespace {

TEST(KeyDecoder, InputFromAFileTakesEscBeforeAPlainByteAsTheEscKey) {
  KeyDecoder decoder(/*timed=*/false);
  std::vector<KeyText> keys;
  decoder.Feed("\x1b\r\x1b[Bq\x1b", 0, keys);
  decoder.Finish(keys);
  EXPECT_EQ(keys, (std::vector<KeyText>{OrdinaryKey(27), OrdinaryKey(13), ExtendedKey(scan::kDown),
                                        OrdinaryKey('q'), OrdinaryKey(27)}));
}

}  // namespace
