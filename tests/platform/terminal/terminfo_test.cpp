/*
 * Builds compiled terminfo entries byte by byte in memory and checks what the parser and the
 * folder search make of them. An EntrySpec describes an entry, Compile turns it into bytes, and
 * those go either straight to ParseTerminfo or into files under temporary folders for
 * FindTerminfo. The parameterized cases vary one spec at a time, while the refusal test damages
 * the bytes of an entry first shown to parse. The environment is a map handed in through a lookup,
 * so the search tests do not depend on the variables of the process.
 */
#include "platform/terminal/terminfo.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <ostream>
#include <string>
#include <vector>

#include "testsupport/temp_folder.h"

namespace {

using platform::term::FindTerminfo;
using platform::term::ParseTerminfo;
using platform::term::TerminfoFolders;

constexpr int kMagic16 = 0432;
constexpr int kMagic32 = 01036;
// Negative values mark a capability without a value; as 16-bit words, -1 is written FF FF and -2
// is written FE FF.
constexpr int kAbsent = -1;
constexpr int kCancelled = -2;

// Writes the low byte first whatever the byte order of the host. Going through the unsigned type
// keeps the right shift from dragging in sign bits, so 256 becomes 00 01.
void PutShort(std::string& out, int value) {
  auto v = static_cast<std::uint16_t>(static_cast<std::int16_t>(value));
  out.push_back(static_cast<char>(v & 0xFF));
  out.push_back(static_cast<char>(v >> 8));
}

// Four bytes, low byte first: 0x1000000 becomes 00 00 00 01, a value that PutShort would cut to
// zero.
void PutLong(std::string& out, int value) {
  auto v = static_cast<std::uint32_t>(value);
  for (int shift = 0; shift < 32; shift += 8) out.push_back(static_cast<char>((v >> shift) & 0xFF));
}

// A compiled entry as the terminfo compiler lays it out.
struct EntrySpec {
  int magic = kMagic16;
  // Held without the closing NUL, which Compile adds and counts in the header.
  std::string names = "test|a terminal for tests";
  // A count, not values: Compile writes each flag as 1. It must not be negative, since it also
  // serves as a length for append.
  int booleans = 2;
  std::vector<int> numbers;
  // Byte offsets from the start of the table, or one of the negative marks above.
  std::vector<int> string_offsets;
  std::string table;
};

// The header is six 16-bit words, 12 bytes in all, followed by names, flags, numbers, string
// offsets and the string table. The sizes are taken from the spec itself, so a test that wants a
// header at odds with its contents must alter the result.
std::string Compile(const EntrySpec& spec) {
  std::string out;
  PutShort(out, spec.magic);
  PutShort(out, static_cast<int>(spec.names.size() + 1));
  PutShort(out, spec.booleans);
  PutShort(out, static_cast<int>(spec.numbers.size()));
  PutShort(out, static_cast<int>(spec.string_offsets.size()));
  PutShort(out, static_cast<int>(spec.table.size()));
  out += spec.names;
  out.push_back('\0');
  out.append(static_cast<std::size_t>(spec.booleans), '\1');
  // The numbers must start at an even offset. Names "ab" with no flags end at 12 + 3 = 15 and get
  // one pad byte; "abc" ends at 16 and gets none.
  if (out.size() % 2 != 0) out.push_back('\0');
  // The 32-bit magic widens only the numbers; the header and the string offsets stay 16 bits wide.
  for (int n : spec.numbers) spec.magic == kMagic32 ? PutLong(out, n) : PutShort(out, n);
  for (int offset : spec.string_offsets) PutShort(out, offset);
  out += spec.table;
  return out;
}

// Numbers with max_colors (the 14th) set, the others absent.
std::vector<int> NumbersWithColours(int colours) {
  std::vector<int> numbers(15, kAbsent);
  numbers[13] = colours;
  return numbers;
}

// String offsets with cursor_address (the 11th) at the given offset.
std::vector<int> StringsWithCursor(int offset) {
  std::vector<int> offsets(12, kAbsent);
  offsets[10] = offset;
  return offsets;
}

// The NUL is appended separately because building a string from a literal stops at the first NUL,
// and the entry in the table needs its terminator.
const std::string kCupTable = std::string("\x1b[%i%p1%d;%p2%dH") + '\0';

struct ParseCase {
  const char* name;
  EntrySpec spec;
  int max_colors;
  bool cursor_address;
};

// GoogleTest finds this by argument-dependent lookup and prints the case's name in failures
// instead of a dump of the struct.
void PrintTo(const ParseCase& c, std::ostream* os) { *os << c.name; }

class ParseTerminfoCase : public ::testing::TestWithParam<ParseCase> {};

TEST_P(ParseTerminfoCase, ReadsColoursAndCursorAddress) {
  const ParseCase& c = GetParam();
  auto entry = ParseTerminfo(Compile(c.spec));
  ASSERT_TRUE(entry.has_value());
  EXPECT_EQ(entry->max_colors, c.max_colors);
  EXPECT_EQ(entry->cursor_address, c.cursor_address);
}

// Absent, cancelled and missing colours must all read as -1. Thirteen numbers end at index 12, one
// short of the colours at index 13, and their value of 80 would show up if the parser took a
// neighbour instead. Offset 9 lies beyond a one-byte table. The case names become test names, so
// they must be unique and hold only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Terminfo, ParseTerminfoCase,
    ::testing::Values(
        ParseCase{"colour_terminal",
                  {kMagic16, "xt|colour", 2, NumbersWithColours(256), StringsWithCursor(0), kCupTable},
                  256,
                  true},
        ParseCase{"numbers_of_32_bits",
                  {kMagic32, "xt|direct", 2, NumbersWithColours(0x1000000), StringsWithCursor(0), kCupTable},
                  0x1000000,
                  true},
        ParseCase{"names_and_booleans_of_odd_length_pad_to_even",
                  {kMagic16, "ab", 0, NumbersWithColours(8), StringsWithCursor(0), kCupTable},
                  8,
                  true},
        ParseCase{"even_length_has_no_pad",
                  {kMagic16, "abc", 0, NumbersWithColours(16), StringsWithCursor(0), kCupTable},
                  16,
                  true},
        ParseCase{"colours_absent",
                  {kMagic16, "vt", 2, NumbersWithColours(kAbsent), StringsWithCursor(0), kCupTable},
                  -1,
                  true},
        ParseCase{"colours_cancelled",
                  {kMagic16, "vt", 2, NumbersWithColours(kCancelled), StringsWithCursor(0), kCupTable},
                  -1,
                  true},
        ParseCase{"too_few_numbers_to_hold_colours",
                  {kMagic16, "vt", 2, std::vector<int>(13, 80), StringsWithCursor(0), kCupTable},
                  -1,
                  true},
        ParseCase{
            "no_cursor_address", {kMagic16, "dumb", 1, {80}, StringsWithCursor(kAbsent), "\a"}, -1, false},
        ParseCase{"cursor_address_cancelled",
                  {kMagic16, "dumb", 1, {80}, StringsWithCursor(kCancelled), "\a"},
                  -1,
                  false},
        ParseCase{
            "too_few_strings_to_hold_cursor_address", {kMagic16, "dumb", 1, {80}, {0, 0}, "\a"}, -1, false},
        ParseCase{"cursor_address_past_the_table",
                  {kMagic16, "odd", 1, {80}, StringsWithCursor(9), "\a"},
                  -1,
                  false}),
    [](const auto& param_info) { return std::string(param_info.param.name); });

TEST(Terminfo, RefusesWhatIsNotAnEntry) {
  const std::string good =
      Compile({kMagic16, "xt", 2, NumbersWithColours(256), StringsWithCursor(0), kCupTable});
  // Shows that the undamaged bytes parse, so each refusal of an altered copy below comes from its
  // damage.
  ASSERT_TRUE(ParseTerminfo(good));
  struct Bad {
    const char* name;
    std::string bytes;
  };
  std::string bad_magic = good;
  bad_magic[0] = 0x1B;
  std::string negative_count = good;
  // Byte 7 is the high byte of the header's fourth word, so the count 15 becomes FF0F, which is
  // -241 as a signed word.
  negative_count[7] = '\xFF';  // the count of numbers
  // Both cuts are one byte short: 11 bytes of a 12-byte header, and a string table one byte
  // smaller than its header says.
  const Bad cases[] = {
      {"empty", ""},
      {"header cut short", good.substr(0, 11)},
      {"string table cut short", good.substr(0, good.size() - 1)},
      {"another magic", bad_magic},
      {"negative count", negative_count},
      {"text", "xterm-256color|xterm with 256 colors,\n\tcolors#256,\n"},
  };
  for (const Bad& c : cases) EXPECT_FALSE(ParseTerminfo(c.bytes)) << c.name;
}

using Environment = std::map<std::string, std::string>;

// The lookup keeps a reference to the map and returns pointers into its strings, so the map must
// outlive it; pass a named variable, not a temporary. An unset name gives null, as getenv does.
platform::term::EnvironmentLookup LookupIn(const Environment& env) {
  return [&env](const char* name) -> const char* {
    auto it = env.find(name);
    return it == env.end() ? nullptr : it->second.c_str();
  };
}

TEST(Terminfo, FoldersComeInTheOrderTheyAreSearched) {
  const Environment everything = {
      {"TERMINFO", "/own"}, {"HOME", "/home/zed"}, {"TERMINFO_DIRS", "/one::/two"}};
  // The empty part between the two colons adds no folder of its own, and the system folders come
  // last.
  EXPECT_EQ(TerminfoFolders(LookupIn(everything)),
            (std::vector<std::string>{"/own", "/home/zed/.terminfo", "/one", "/two", "/etc/terminfo",
                                      "/lib/terminfo", "/usr/share/terminfo"}));
  const Environment nothing;
  EXPECT_EQ(TerminfoFolders(LookupIn(nothing)),
            (std::vector<std::string>{"/etc/terminfo", "/lib/terminfo", "/usr/share/terminfo"}));
}

TEST(Terminfo, FindsTheEntryInTheFirstFolderThatHoldsOne) {
  testsupport::TempFolder own, listed;
  auto install = [](const std::string& folder, const std::string& sub, const std::string& name,
                    const std::string& bytes) {
    std::filesystem::create_directories(folder + "/" + sub);
    testsupport::WriteFileIn(folder + "/" + sub, name, bytes);
  };
  const std::string eight =
      Compile({kMagic16, "qh", 2, NumbersWithColours(8), StringsWithCursor(0), kCupTable});
  const std::string two =
      Compile({kMagic16, "qh", 2, NumbersWithColours(2), StringsWithCursor(0), kCupTable});
  // The two copies differ in their colour count, so the 8 or 2 read back tells which folder
  // answered.
  install(own.path(), "q", "qh-first", eight);
  install(listed.path(), "q", "qh-first", two);
  // Under the first letter's number in hex, as on systems whose names ignore case.
  install(listed.path(), "71", "qh-hex", two);
  // A file that is no entry does not hide a good one further on.
  install(own.path(), "q", "qh-broken", "not an entry");
  install(listed.path(), "q", "qh-broken", eight);

  const Environment env = {{"TERMINFO", own.path()}, {"TERMINFO_DIRS", listed.path()}};
  auto lookup = LookupIn(env);
  // Asserting first stops the test here on a failed search, before the next line dereferences an
  // empty result.
  ASSERT_TRUE(FindTerminfo("qh-first", lookup));
  EXPECT_EQ(FindTerminfo("qh-first", lookup)->max_colors, 8);
  ASSERT_TRUE(FindTerminfo("qh-hex", lookup));
  EXPECT_EQ(FindTerminfo("qh-hex", lookup)->max_colors, 2);
  ASSERT_TRUE(FindTerminfo("qh-broken", lookup));
  EXPECT_EQ(FindTerminfo("qh-broken", lookup)->max_colors, 8);
  EXPECT_FALSE(FindTerminfo("qh-unknown", lookup));
  EXPECT_FALSE(FindTerminfo("", lookup));
  // A name that would walk the folders is no name of a terminal, though
  // "q/q/../qh-first" leads to an entry.
  std::filesystem::create_directories(own.path() + "/q/q");
  // The first letter picks subfolder q, so joining the name on gives q/q/../qh-first. That path
  // resolves only if q/q exists; without the folder made above, the search would fail even if such
  // names were let through.
  EXPECT_FALSE(FindTerminfo("q/../qh-first", lookup));
  EXPECT_FALSE(FindTerminfo("..", lookup));
}

}  // namespace
