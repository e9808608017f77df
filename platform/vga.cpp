#include "platform/vga.h"

#include "platform/machine.h"

namespace platform {

// The 16 colours' DAC entries through the graphics mode's attribute palette.
static constexpr std::array<int, 16> kAttributeToDac = {0, 1, 2, 3, 4, 5, 20, 7,
                                                       56, 57, 58, 59, 60, 61, 62, 63};

Vga::Vga(Machine& machine) : machine_(machine) {}

void Vga::LoadStandardPalette() {
  for (int i = 0; i < 16; ++i) {
    const Rgb& c = kStandardColours[static_cast<std::size_t>(i)];
    dac_[static_cast<std::size_t>(kAttributeToDac[static_cast<std::size_t>(i)])] = {
        static_cast<std::uint8_t>(c.r >> 2), static_cast<std::uint8_t>(c.g >> 2),
        static_cast<std::uint8_t>(c.b >> 2)};
  }
}

std::uint8_t Vga::In(std::uint16_t port) {
  switch (port) {
    case 0x3C6: return pixel_mask_;
    case 0x3C9: {
      std::uint8_t v = dac_[read_index_][static_cast<std::size_t>(read_component_)];
      if (++read_component_ == 3) {
        read_component_ = 0;
        ++read_index_;
      }
      return v;
    }
    default: return 0xFF;
  }
}

void Vga::Out(std::uint16_t port, std::uint8_t value) {
  switch (port) {
    case 0x3C6: pixel_mask_ = value; break;
    case 0x3C7: read_index_ = value; read_component_ = 0; break;
    case 0x3C8: write_index_ = value; write_component_ = 0; break;
    case 0x3C9:
      dac_[write_index_][static_cast<std::size_t>(write_component_)] = value & 0x3F;
      if (++write_component_ == 3) {
        write_component_ = 0;
        ++write_index_;
      }
      break;
    default: break;
  }
}

Rgb Vga::ColourRgb(int colour) const {
  const auto& e = dac_[static_cast<std::size_t>(kAttributeToDac[static_cast<std::size_t>(colour & 15)])];
  auto widen = [](std::uint8_t level) { return static_cast<std::uint8_t>((level << 2) | (level >> 4)); };
  return Rgb{widen(e[0]), widen(e[1]), widen(e[2])};
}

std::array<std::uint8_t, 3> Vga::DacEntry(int index) const {
  return dac_[static_cast<std::size_t>(index & 255)];
}

}  // namespace platform
