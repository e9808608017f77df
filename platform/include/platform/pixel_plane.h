#pragma once
// The pixels of the graphics mode that were drawn as pixels (not as text).

#include <cstdint>
#include <functional>
#include <vector>

#include "platform/colour.h"
#include "platform/frame.h"

namespace platform {

class PixelPlane {
 public:
  static constexpr int kWidth = 640;
  static constexpr int kHeight = 480;
  static constexpr std::uint8_t kNone = 0xFF;
  // A text cell of the graphics mode covers this many pixels.
  static constexpr int kCellWidth = 8;
  static constexpr int kCellHeight = 16;

  PixelPlane() : pixels_(static_cast<std::size_t>(kWidth * kHeight), kNone) {}

  // The colour drawn at a pixel, or kNone; kNone also off the screen.
  std::uint8_t At(int x, int y) const {
    if (x < 0 || x >= kWidth || y < 0 || y >= kHeight) return kNone;
    return pixels_[static_cast<std::size_t>(y * kWidth + x)];
  }
  void Clear();

  // A vertical line from (x, y_first) to (x, y_second), in `colour` (0-15;
  // higher bits are dropped, as the hardware keeps four planes). `style` is
  // the line-style mask: the first (top) pixel takes bit 15, each next pixel
  // the next lower bit, repeating every 16 pixels; only pixels of 1 bits are
  // set, the others keep what they show. Each pixel keeps the bit of its place
  // on the whole line even where the screen's edge cuts the line off. Returns
  // whether any pixel changed.
  bool DrawVerticalLine(std::int64_t x, std::int64_t y_first, std::int64_t y_second, int colour,
                        std::uint16_t style);

  // Puts what was drawn as pixels into a frame of text cells (8 x 16 pixels
  // each), with colours resolved by `colour_rgb`: a cell with drawn pixels
  // shows them as Braille dots (or a full block when all are drawn) in the
  // colour most of them have, over the cell's background.
  void OverlayOnto(Frame& frame, const std::function<Rgb(int colour)>& colour_rgb) const;

  // Changes with every pixel that changes, so the display knows to show it.
  std::uint64_t generation() const { return generation_; }

 private:
  std::vector<std::uint8_t> pixels_;
  bool any_ = false;
  std::uint64_t generation_ = 0;
};

}  // namespace platform
