#include "verse/fades.h"

namespace verse {
namespace {

std::uint8_t LowByte(std::int16_t value) { return static_cast<std::uint8_t>(value & 0xFF); }

}  // namespace

void Fades::WriteDacEntry(const std::int16_t& index, const ColourTriple& triple) {
  ports_.Out(platform::vga_port::kPixelMask, 0xFF);
  ports_.Out(platform::vga_port::kWriteIndex, LowByte(index));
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
void Fades::Step(WorkingTriple& working, Adjust adjust) {
  WaitWhileInRetrace();
  for (std::int16_t j = 0; j < kEntries; ++j) {
    ReadDacEntry(j, transfer_);
    working = {transfer_.red, transfer_.green, transfer_.blue};
    for (std::size_t element = 0; element < working.size(); ++element) adjust(j, element, working[element]);
    transfer_ = {working[0], working[1], working[2]};
    WriteDacEntry(j, transfer_);
  }
}

void Fades::FadeOut() {
  WorkingTriple working{};
  for (std::int16_t i = 0; i < kEntries; ++i) {
    ReadDacEntry(i, transfer_);
    saved_palette_[static_cast<std::size_t>(i)] = transfer_;
  }
  for (int step = 1; step <= kSteps; ++step) {
    Step(working, [](std::int16_t, std::size_t, std::int16_t& level) {
      if (level > 0) --level;
    });
  }
}

void Fades::FadeIn() {
  WorkingTriple working{};
  for (int step = 1; step <= kSteps; ++step) {
    Step(working, [this](std::int16_t j, std::size_t element, std::int16_t& level) {
      const ColourTriple& saved = saved_palette_[static_cast<std::size_t>(j)];
      const std::int16_t target = element == 0 ? saved.red : element == 1 ? saved.green : saved.blue;
      if (level < target) ++level;
    });
  }
}

}  // namespace verse
