#pragma once
// Glyph files made by the tests and the fuzz seeds: a font described glyph by
// glyph, laid out as the records the drawing reads.

#include <cstdint>
#include <fstream>
#include <map>
#include <string>
#include <vector>

namespace glyph_test {

struct GlyphFont {
  std::int16_t bands = 1;
  std::int16_t space_advance = 0;
  std::int16_t glyph_gap = 0;
  // The column words of each glyph, column by column, top band first. Codes
  // from 33 up to the highest one named get a table entry; the others have no
  // columns.
  std::map<std::uint8_t, std::vector<std::uint16_t>> glyphs;

  // Records from record 1 on.
  std::vector<std::uint16_t> Records() const {
    int last = 33;
    for (const auto& [code, words] : glyphs) last = code > last ? code : last;
    const int entries = last - 33 + 2;  // the entry after the last code ends the table
    std::vector<std::uint16_t> records = {static_cast<std::uint16_t>(bands),
                                          static_cast<std::uint16_t>(space_advance),
                                          static_cast<std::uint16_t>(glyph_gap)};
    std::vector<std::uint16_t> columns;
    int next_start = 4 + entries;
    for (int code = 33; code <= last; ++code) {
      records.push_back(static_cast<std::uint16_t>(next_start));
      auto it = glyphs.find(static_cast<std::uint8_t>(code));
      if (it == glyphs.end()) continue;
      columns.insert(columns.end(), it->second.begin(), it->second.end());
      next_start += static_cast<int>(it->second.size());
    }
    records.push_back(static_cast<std::uint16_t>(next_start));
    records.insert(records.end(), columns.begin(), columns.end());
    return records;
  }
};

// Record n at bytes 2(n-1) and 2(n-1)+1, low byte first.
inline std::string RecordBytes(const std::vector<std::uint16_t>& records) {
  std::string bytes;
  for (std::uint16_t r : records) {
    bytes.push_back(static_cast<char>(r & 0xFF));
    bytes.push_back(static_cast<char>(r >> 8));
  }
  return bytes;
}

inline void WriteFile(const std::string& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

}  // namespace glyph_test
