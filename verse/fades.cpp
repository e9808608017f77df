/*
 * Fades the 256-entry VGA palette by reading each entry back from the DAC, moving its levels by at
 * most one and writing it again, so the hardware itself holds the progress between steps. FadeOut
 * has to run before FadeIn, which climbs towards the palette FadeOut saved; until then that
 * palette is all zeros and no level rises.
 */
#include "verse/fades.h"

namespace verse {
namespace {

std::uint8_t LowByte(std::int16_t value) { return static_cast<std::uint8_t>(value & 0xFF); }

}  // namespace

void Fades::WriteDacEntry(const std::int16_t& index, const ColourTriple& triple) {
  ports_.Out(platform::vga_port::kPixelMask, 0xFF);
  ports_.Out(platform::vga_port::kWriteIndex, LowByte(index));
  // After one index write the DAC takes red, green and blue in turn, so this order is fixed.
  ports_.Out(platform::vga_port::kData, LowByte(triple.red));
  ports_.Out(platform::vga_port::kData, LowByte(triple.green));
  ports_.Out(platform::vga_port::kData, LowByte(triple.blue));
}

void Fades::ReadDacEntry(const std::int16_t& index, ColourTriple& triple) {
  ports_.Out(platform::vga_port::kPixelMask, 0xFF);
  ports_.Out(platform::vga_port::kReadIndex, LowByte(index));
  triple.red = ports_.In(platform::vga_port::kData);
  triple.green = ports_.In(platform::vga_port::kData);
  triple.blue = ports_.In(platform::vga_port::kData);
}

void Fades::WaitWhileInRetrace() {
  while ((ports_.In(platform::vga_port::kInputStatus1) & platform::vga_port::kVerticalRetrace) != 0) {
  }
}

template <typename Adjust>
void Fades::Step(Adjust adjust) {
  WaitWhileInRetrace();
  for (std::int16_t j = 0; j < kEntries; ++j) {
    ReadDacEntry(j, transfer_);
    ColourTriple working = transfer_;
    for (std::size_t element = 0; element < 3; ++element) adjust(j, element, working.Level(element));
    transfer_ = working;
    WriteDacEntry(j, transfer_);
  }
}

void Fades::FadeOut() {
  for (std::int16_t i = 0; i < kEntries; ++i) {
    ReadDacEntry(i, transfer_);
    saved_palette_[static_cast<std::size_t>(i)] = transfer_;
  }
  // A level of 63 reaches 0 at step 63; the last step then leaves it alone.
  for (int step = 1; step <= kSteps; ++step) {
    Step([](std::int16_t, std::size_t, std::int16_t& level) {
      if (level > 0) --level;
    });
  }
}

void Fades::FadeIn() {
  for (int step = 1; step <= kSteps; ++step) {
    Step([this](std::int16_t j, std::size_t element, std::int16_t& level) {
      // A level captured as 20 climbs from 0 in 20 steps, then holds for the other 44.
      if (level < saved_palette_[static_cast<std::size_t>(j)].Level(element)) ++level;
    });
  }
}

}  // namespace verse
