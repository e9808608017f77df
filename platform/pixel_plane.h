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

  PixelPlane() : pixels_(static_cast<std::size_t>(kWidth * kHeight), kNone) {}

  // The colour drawn at a pixel, or kNone.
  std::uint8_t At(int x, int y) const {
    return pixels_[static_cast<std::size_t>(y * kWidth + x)];
  }
  void Clear();

  // Puts what was drawn as pixels into a frame of text cells (8 x 16 pixels
  // each), with colours resolved by `colour_rgb`.
  void OverlayOnto(Frame& frame, const std::function<Rgb(int colour)>& colour_rgb) const;

 private:
  std::vector<std::uint8_t> pixels_;
  bool any_ = false;
};

}  // namespace platform
