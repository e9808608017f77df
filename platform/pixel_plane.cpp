/*
 * Keeps one colour byte per pixel and turns the drawn ones into glyphs for a display made of text
 * cells. Drawing sets any_ and moves the generation only when a pixel really changes, so repeated
 * identical drawing causes no new frame. OverlayOnto reads the plane and rewrites only cells that
 * hold a drawn pixel, leaving other text alone.
 */
#include "platform/pixel_plane.h"

#include <algorithm>
#include <array>
#include <utility>

namespace platform {
namespace {

// Braille dots of a cell: 2 across by 4 down, each standing for a block of
// 4 x 4 pixels. The bit of U+2800 that shows the dot at (column, row).
constexpr int kDotWidth = PixelPlane::kCellWidth / 2;
constexpr int kDotHeight = PixelPlane::kCellHeight / 4;
constexpr std::array<std::array<char32_t, 4>, 2> kBrailleBit = {{
    {{0x01, 0x02, 0x04, 0x40}},
    {{0x08, 0x10, 0x20, 0x80}},
}};
constexpr char32_t kBrailleBlank = 0x2800;
constexpr char32_t kFullBlock = 0x2588;

}  // namespace

void PixelPlane::Clear() {
  if (!any_) return;
  pixels_.assign(pixels_.size(), kNone);
  any_ = false;
  ++generation_;
}

bool PixelPlane::DrawVerticalLine(std::int64_t x, std::int64_t y_first, std::int64_t y_second, int colour,
                                  std::uint16_t style) {
  if (y_second < y_first) std::swap(y_first, y_second);
  if (x < 0 || x >= kWidth) return false;
  const std::int64_t top = std::max<std::int64_t>(y_first, 0);
  // A line wholly above or below the plane leaves bottom less than top, so the loop does not run.
  const std::int64_t bottom = std::min<std::int64_t>(y_second, kHeight - 1);
  const auto drawn = static_cast<std::uint8_t>(colour & 15);
  bool changed = false;
  for (std::int64_t y = top; y <= bottom; ++y) {
    // The pattern is counted from the unclipped upper end, so clipping does not shift it: a line
    // from y = -3 starts at y = 0 with bit 12.
    const auto bit = static_cast<int>(15 - (y - y_first) % 16);
    if (((style >> bit) & 1) == 0) continue;
    std::uint8_t& pixel = pixels_[static_cast<std::size_t>(y * kWidth + x)];
    if (pixel != drawn) {
      pixel = drawn;
      changed = true;
    }
  }
  if (changed) {
    any_ = true;
    ++generation_;
  }
  return changed;
}

void PixelPlane::OverlayOnto(Frame& frame, const std::function<Rgb(int)>& colour_rgb) const {
  if (!any_) return;
  const int rows = std::min(frame.rows, kHeight / kCellHeight);
  const int cols = std::min(frame.cols, kWidth / kCellWidth);
  for (int row = 1; row <= rows; ++row) {
    for (int col = 1; col <= cols; ++col) {
      std::array<int, 16> uses{};
      int drawn = 0;
      char32_t dots = 0;
      for (int dy = 0; dy < kCellHeight; ++dy) {
        for (int dx = 0; dx < kCellWidth; ++dx) {
          const std::uint8_t pixel = At((col - 1) * kCellWidth + dx, (row - 1) * kCellHeight + dy);
          if (pixel == kNone) continue;
          // The index stays within 0 to 15 because drawing masks the colour and kNone was skipped
          // above.
          ++uses[pixel];
          ++drawn;
          // One pixel lights its whole dot: dx 5, dy 9 falls in column 1, row 2, which is bit
          // 0x20.
          dots |= kBrailleBit[static_cast<std::size_t>(dx / kDotWidth)]
                             [static_cast<std::size_t>(dy / kDotHeight)];
        }
      }
      if (drawn == 0) continue;
      // Ties go to the lower colour number, so a frame never flickers between two.
      const auto most = std::max_element(uses.begin(), uses.end()) - uses.begin();
      CellView& cell = frame.cells[static_cast<std::size_t>((row - 1) * frame.cols + (col - 1))];
      cell.glyph = drawn == kCellWidth * kCellHeight ? kFullBlock : kBrailleBlank + dots;
      // A cell has one foreground, so the most used colour stands for all its pixels; the text's
      // background stays.
      cell.fg = colour_rgb(static_cast<int>(most));
      cell.blink = false;
    }
  }
}

}  // namespace platform
