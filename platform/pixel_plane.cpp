#include "platform/pixel_plane.h"

namespace platform {

void PixelPlane::Clear() {
  if (!any_) return;
  pixels_.assign(pixels_.size(), kNone);
  any_ = false;
}

void PixelPlane::OverlayOnto(Frame&, const std::function<Rgb(int)>&) const {}

}  // namespace platform
