/*
 * Turns frames into plain lines of text: rows are compared with those of the frame before, and
 * everything from the first changed row down to the last row with text goes out again, below what
 * was already printed.
 */
#include "platform/terminal/line_renderer.h"

#include "platform/cp437.h"

namespace platform::term {
namespace {

bool IsBlank(char32_t glyph) { return glyph == U' ' || glyph == U'\u00A0'; }

std::string RowText(const Frame& frame, int row) {
  int last = frame.cols;
  while (last >= 1 && IsBlank(frame.At(row, last).glyph)) --last;
  std::string text;
  for (int col = 1; col <= last; ++col) AppendUtf8(text, frame.At(row, col).glyph);
  return text;
}

}  // namespace

std::string LineRenderer::Render(const Frame& frame) {
  std::vector<std::string> rows;
  rows.reserve(static_cast<std::size_t>(frame.rows));
  for (int row = 1; row <= frame.rows; ++row) rows.push_back(RowText(frame, row));

  std::size_t last = rows.size();
  while (last > 0 && rows[last - 1].empty()) --last;
  std::size_t first = 0;
  while (first < last && first < shown_.size() && rows[first] == shown_[first]) ++first;
  // Rows past the old ones were blank before.
  while (first < last && first >= shown_.size() && rows[first].empty()) ++first;

  std::string out;
  for (std::size_t row = first; row < last; ++row) {
    out += rows[row];
    out += "\r\n";
  }
  // Blank rows are kept too: text that vanishes from the end prints nothing, but is printed again
  // when it comes back.
  shown_ = std::move(rows);
  return out;
}

}  // namespace platform::term
