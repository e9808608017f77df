/*
 * Looks up a terminal's compiled terminfo entry and takes from it just the colour count and
 * whether a cursor-addressing string is present. FindTerminfo builds candidate paths from the
 * folders TerminfoFolders gives, ReadSmallFile loads a candidate whole, and ParseTerminfo checks
 * its section sizes before reading inside it. A candidate that can't be read or parsed is passed
 * over, so the first good entry wins.
 */
#include "platform/terminal/terminfo.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cstdint>

namespace platform::term {
namespace {

constexpr int kMagic16 = 0432;   // numbers of 16 bits
constexpr int kMagic32 = 01036;  // numbers of 32 bits
constexpr std::size_t kHeaderBytes = 12;
// The places of the two abilities in their sections, fixed by the format.
constexpr std::size_t kMaxColors = 13;
constexpr std::size_t kCursorAddress = 10;
// Entries are a few kilobytes; anything far larger is not one.
constexpr off_t kMaxEntryBytes = 1 << 16;

constexpr std::array<const char*, 3> kSystemFolders = {"/etc/terminfo", "/lib/terminfo",
                                                       "/usr/share/terminfo"};

// Going through unsigned char keeps 0xFF at 255 rather than -1, which would fill the higher bits
// when bytes are joined. The index is unchecked, so callers must test the size first.
std::uint32_t Byte(std::string_view bytes, std::size_t at) { return static_cast<unsigned char>(bytes[at]); }

// A little-endian signed short; the format's numbers and offsets are that.
int Short(std::string_view bytes, std::size_t at) {
  // The cast to 16 signed bits turns 0xFFFF into -1, which the parser's tests for negative values
  // rely on.
  return static_cast<std::int16_t>(static_cast<std::uint16_t>(Byte(bytes, at) | (Byte(bytes, at + 1) << 8)));
}

int Long(std::string_view bytes, std::size_t at) {
  std::uint32_t value = Byte(bytes, at) | (Byte(bytes, at + 1) << 8) | (Byte(bytes, at + 2) << 16) |
                        (Byte(bytes, at + 3) << 24);
  return static_cast<std::int32_t>(value);
}

std::optional<std::string> ReadSmallFile(const std::string& path) {
  int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return std::nullopt;
  std::optional<std::string> bytes;
  struct stat info {};
  // Testing the open descriptor ties the size and type to the very file being read; folders and
  // devices are turned away.
  if (::fstat(fd, &info) == 0 && S_ISREG(info.st_mode) && info.st_size <= kMaxEntryBytes) {
    std::string buffer(static_cast<std::size_t>(info.st_size), '\0');
    std::size_t got = 0;
    // One read may return less than asked, so this goes on until the buffer is full. A file that
    // ends early gives nullopt, not a partial entry.
    while (got < buffer.size()) {
      ssize_t n = ::read(fd, buffer.data() + got, buffer.size() - got);
      if (n <= 0) break;
      got += static_cast<std::size_t>(n);
    }
    if (got == buffer.size()) bytes = std::move(buffer);
  }
  ::close(fd);
  return bytes;
}

}  // namespace

std::optional<TerminfoEntry> ParseTerminfo(std::string_view bytes) {
  if (bytes.size() < kHeaderBytes) return std::nullopt;
  int magic = Short(bytes, 0);
  std::size_t number_bytes = magic == kMagic16 ? 2 : magic == kMagic32 ? 4 : 0;
  if (number_bytes == 0) return std::nullopt;
  int names = Short(bytes, 2), booleans = Short(bytes, 4), numbers = Short(bytes, 6);
  int strings = Short(bytes, 8), table = Short(bytes, 10);
  if (names < 0 || booleans < 0 || numbers < 0 || strings < 0 || table < 0) return std::nullopt;

  // With 5 name bytes and 2 booleans the sum is 12 + 5 + 2 = 19, padded to 20. Each count is at
  // most 32767, so these sums can't overflow.
  std::size_t at = kHeaderBytes + static_cast<std::size_t>(names) + static_cast<std::size_t>(booleans);
  at += at % 2;  // the numbers begin on an even byte
  const std::size_t numbers_at = at;
  at += static_cast<std::size_t>(numbers) * number_bytes;
  const std::size_t strings_at = at;
  at += static_cast<std::size_t>(strings) * 2;
  at += static_cast<std::size_t>(table);
  // Past this test every section lies within the bytes, so the reads below need only compare their
  // index with the section's count.
  if (at > bytes.size()) return std::nullopt;

  TerminfoEntry entry;
  if (static_cast<std::size_t>(numbers) > kMaxColors) {
    std::size_t place = numbers_at + kMaxColors * number_bytes;
    int colours = number_bytes == 2 ? Short(bytes, place) : Long(bytes, place);
    // Negative: absent or cancelled.
    entry.max_colors = colours < 0 ? -1 : colours;
  }
  if (static_cast<std::size_t>(strings) > kCursorAddress) {
    int offset = Short(bytes, strings_at + kCursorAddress * 2);
    entry.cursor_address = offset >= 0 && offset < table;
  }
  return entry;
}

std::vector<std::string> TerminfoFolders(const EnvironmentLookup& env) {
  std::vector<std::string> folders;
  auto add = [&folders](std::string_view folder) {
    if (!folder.empty()) folders.emplace_back(folder);
  };
  if (const char* own = env("TERMINFO")) add(own);
  // An empty HOME would otherwise give /.terminfo at the root.
  if (const char* home = env("HOME"); home != nullptr && *home != '\0') add(std::string(home) + "/.terminfo");
  if (const char* list = env("TERMINFO_DIRS")) {
    // An empty element stands for the system's folders, which come last anyway.
    std::string_view rest = list;
    for (std::size_t colon; (colon = rest.find(':')) != std::string_view::npos;
         rest.remove_prefix(colon + 1)) {
      add(rest.substr(0, colon));
    }
    add(rest);
  }
  for (const char* folder : kSystemFolders) add(folder);
  return folders;
}

std::optional<TerminfoEntry> FindTerminfo(std::string_view term, const EnvironmentLookup& env) {
  // The name becomes part of a path, so a slash or a name such as .. could lead out of the
  // terminfo folders.
  if (term.empty() || term.front() == '.' || term.find('/') != std::string_view::npos) return std::nullopt;
  // Entries sit under their first letter, or under its number in hex on
  // systems whose file names ignore case.
  const char first = term.front();
  const char hex_digits[] = "0123456789abcdef";
  // For xterm, x is 0x78, so the subfolders tried are x and then 78.
  const std::string hex = {hex_digits[(static_cast<unsigned char>(first) >> 4) & 15],
                           hex_digits[static_cast<unsigned char>(first) & 15]};
  for (const std::string& folder : TerminfoFolders(env)) {
    for (const std::string& sub : {std::string(1, first), hex}) {
      auto bytes = ReadSmallFile(folder + "/" + sub + "/" + std::string(term));
      if (!bytes) continue;
      if (auto entry = ParseTerminfo(*bytes)) return entry;
    }
  }
  return std::nullopt;
}

}  // namespace platform::term
