#pragma once
// The pixels of the graphics mode that were drawn as pixels (not as text).

#include <cstdint>
#include <vector>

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
  void Clear() { pixels_.assign(pixels_.size(), kNone); }

 protected:
  std::vector<std::uint8_t> pixels_;
};

}  // namespace platform
