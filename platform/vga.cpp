#include "platform/vga.h"

namespace platform {
namespace {

// The 16 colours' DAC entries through the graphics mode's attribute palette.
constexpr std::array<int, 16> kAttributeToDac = {0, 1, 2, 3, 4, 5, 20, 7, 56, 57, 58, 59, 60, 61, 62, 63};

// The gray ramp of entries 16 to 31, darkest first.
constexpr std::array<std::uint8_t, 16> kGrays = {0, 5, 8, 11, 14, 17, 20, 24, 28, 32, 36, 40, 45, 50, 56, 63};

// The colour wheel of entries 32 to 247: nine rings of 24 hues, three
// intensities (bright, medium, dark) each in three saturations (strong, pale,
// paler). A ring uses five levels, from the least to the most of a component.
constexpr std::array<std::array<std::uint8_t, 5>, 9> kWheelRings = {{
    {0, 16, 31, 47, 63},
    {31, 39, 47, 55, 63},
    {45, 49, 54, 58, 63},
    {0, 7, 14, 21, 28},
    {14, 17, 21, 24, 28},
    {20, 22, 24, 26, 28},
    {0, 4, 8, 12, 16},
    {8, 10, 12, 14, 16},
    {11, 12, 13, 15, 16},
}};

// The walk around one ring: from blue, six sides of four steps each, on
// which one component rises from the least level to the most or falls back.
struct WheelSide {
  int component;  // 0 red, 1 green, 2 blue
  bool rising;
};
constexpr std::array<WheelSide, 6> kWheelSides = {{
    {0, true},   // blue to magenta
    {2, false},  // magenta to red
    {1, true},   // red to yellow
    {0, false},  // yellow to green
    {2, true},   // green to cyan
    {1, false},  // cyan to blue
}};

// Level indices 0 to 4 of the wheel's first hue, blue; each side changes one.
constexpr std::array<int, 3> kWheelStart = {0, 0, 4};

std::uint8_t SixBits(std::uint8_t eight_bit) { return static_cast<std::uint8_t>(eight_bit >> 2); }

}  // namespace

void Vga::LoadStandardPalette() {
  dac_ = {};
  for (std::size_t i = 0; i < 16; ++i) {
    const Rgb& c = kStandardColours[i];
    dac_[i] = {SixBits(c.r), SixBits(c.g), SixBits(c.b)};
  }
  for (std::size_t i = 0; i < kGrays.size(); ++i) dac_[16 + i] = {kGrays[i], kGrays[i], kGrays[i]};
  std::size_t entry = 32;
  for (const auto& ring : kWheelRings) {
    std::array<int, 3> level = kWheelStart;
    for (const WheelSide& side : kWheelSides) {
      for (int step = 0; step < 4; ++step) {
        dac_[entry++] = {ring[static_cast<std::size_t>(level[0])], ring[static_cast<std::size_t>(level[1])],
                         ring[static_cast<std::size_t>(level[2])]};
        level[static_cast<std::size_t>(side.component)] += side.rising ? 1 : -1;
      }
    }
  }
  // Entries 248 to 255 stay black. A 16-colour mode shows its colours through
  // the attribute palette, so the switch puts each colour where that points.
  for (std::size_t i = 0; i < 16; ++i) {
    const Rgb& c = kStandardColours[i];
    dac_[static_cast<std::size_t>(kAttributeToDac[i])] = {SixBits(c.r), SixBits(c.g), SixBits(c.b)};
  }
  pixel_mask_ = 0xFF;
  read_index_ = write_index_ = 0;
  read_component_ = write_component_ = 0;
  last_index_was_read_ = false;
  ++generation_;
}

std::uint8_t Vga::In(std::uint16_t port, std::int64_t bus_ns) {
  switch (port) {
    case vga_port::kPixelMask: return pixel_mask_;
    case vga_port::kReadIndex: return last_index_was_read_ ? 0x03 : 0x00;
    case vga_port::kWriteIndex: return write_index_;
    case vga_port::kData: {
      std::uint8_t v = dac_[read_index_][static_cast<std::size_t>(read_component_)];
      if (++read_component_ == 3) {
        read_component_ = 0;
        ++read_index_;
      }
      return v;
    }
    case vga_port::kInputStatus1: return InputStatus(bus_ns);
    default: return 0xFF;
  }
}

void Vga::Out(std::uint16_t port, std::uint8_t value) {
  switch (port) {
    case vga_port::kPixelMask:
      if (pixel_mask_ != value) ++generation_;
      pixel_mask_ = value;
      break;
    case vga_port::kReadIndex:
      read_index_ = value;
      read_component_ = 0;
      last_index_was_read_ = true;
      break;
    case vga_port::kWriteIndex:
      write_index_ = value;
      write_component_ = 0;
      last_index_was_read_ = false;
      break;
    case vga_port::kData:
      // The DAC keeps only 6 bits a level and stores an entry once its blue
      // level has come.
      write_latch_[static_cast<std::size_t>(write_component_)] = value & 0x3F;
      if (++write_component_ == 3) {
        write_component_ = 0;
        if (dac_[write_index_] != write_latch_) ++generation_;
        dac_[write_index_] = write_latch_;
        ++write_index_;
      }
      break;
    default: break;
  }
}

std::uint8_t Vga::InputStatus(std::int64_t bus_ns) {
  std::int64_t within = bus_ns * kFrameRateCentiHz % kFrameScaled;
  std::int64_t clock = within * kLinesPerFrame * kClocksPerLine / kFrameScaled;
  auto line = static_cast<int>(clock / kClocksPerLine);
  auto column = static_cast<int>(clock % kClocksPerLine);
  std::uint8_t status = 0;
  if (line >= kRetraceFirstLine && line < kRetraceFirstLine + kRetraceLines)
    status |= vga_port::kVerticalRetrace;
  if (line >= kVisibleLines || column >= kVisibleClocks) status |= vga_port::kDisplayBlank;
  return status;
}

Rgb Vga::ColourRgb(int colour) const {
  int entry = kAttributeToDac[static_cast<std::size_t>(colour & 15)] & pixel_mask_;
  const DacLevels& e = dac_[static_cast<std::size_t>(entry)];
  auto widen = [](std::uint8_t level) { return static_cast<std::uint8_t>((level << 2) | (level >> 4)); };
  return Rgb{widen(e[0]), widen(e[1]), widen(e[2])};
}

DacLevels Vga::DacEntry(int index) const { return dac_[static_cast<std::size_t>(index & 255)]; }

}  // namespace platform
