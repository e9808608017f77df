#pragma once
// Reading the screen model as a person sees it, for every test that looks at
// the screen.

#include <string>

#include "platform/screen.h"

namespace testsupport {

// Columns from..to of a row as code page 437 bytes.
inline std::string Cells(const platform::Screen& screen, int row, int from = 1,
                         int to = platform::Screen::kCols) {
  std::string out;
  for (int col = from; col <= to; ++col) out.push_back(static_cast<char>(screen.At(row, col).ch));
  return out;
}

// A whole row without its trailing spaces.
inline std::string RowText(const platform::Screen& screen, int row) {
  std::string text = Cells(screen, row);
  std::size_t end = text.find_last_not_of(' ');
  return end == std::string::npos ? std::string() : text.substr(0, end + 1);
}

}  // namespace testsupport
