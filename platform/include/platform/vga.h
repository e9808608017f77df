#pragma once
// The VGA of the graphics mode: the DAC behind ports 3C6h to 3C9h, the input
// status register 3DAh with its vertical retrace, and the attribute palette
// through which the 16 colours reach the DAC. A plain device: it keeps only
// its own state, and learns the time from the bus that reaches it.

#include <array>
#include <cstdint>

#include "platform/colour.h"

namespace platform {

namespace vga_port {
inline constexpr std::uint16_t kPixelMask = 0x3C6;
inline constexpr std::uint16_t kReadIndex = 0x3C7;  // reads back the DAC state
inline constexpr std::uint16_t kWriteIndex = 0x3C8;
inline constexpr std::uint16_t kData = 0x3C9;
inline constexpr std::uint16_t kInputStatus1 = 0x3DA;
inline constexpr std::uint8_t kVerticalRetrace = 0x08;  // bit 3 of 3DAh
inline constexpr std::uint8_t kDisplayBlank = 0x01;     // bit 0 of 3DAh
}  // namespace vga_port

class Vga {
 public:
  // The 640 x 480 timing: 800 pixel clocks a line, 525 lines a frame, at
  // 59.94 frames a second; the frame clock counts in units of 1/5994 ns so
  // that the period of 10^11 / 5994 ns stays exact.
  static constexpr std::int64_t kFrameRateCentiHz = 5994;
  static constexpr std::int64_t kFrameScaled = 100'000'000'000;  // one frame in those units
  static constexpr int kLinesPerFrame = 525;
  static constexpr int kClocksPerLine = 800;
  static constexpr int kVisibleLines = 480;
  static constexpr int kVisibleClocks = 640;
  static constexpr int kRetraceFirstLine = 490;  // after the 10-line front porch
  static constexpr int kRetraceLines = 2;

  // The number of the frame that the display scans at `ns` of bus time.
  static constexpr std::int64_t FrameAt(std::int64_t ns) { return ns * kFrameRateCentiHz / kFrameScaled; }

  // Loads the standard VGA palette into the DAC and resets the DAC's index
  // state and pixel mask, as the mode switch does.
  void LoadStandardPalette();

  // A port access; the input status register tells where the scan is at
  // `bus_ns`. Ports that are not the VGA's read as FFh and take no writes.
  std::uint8_t In(std::uint16_t port, std::int64_t bus_ns);
  void Out(std::uint16_t port, std::uint8_t value);

  // The colour that a colour number 0-15 shows in the graphics mode.
  Rgb ColourRgb(int colour) const;

  // The DAC entry's levels, 0 to 63 each.
  DacLevels DacEntry(int index) const;

  // Changes with every change of what the DAC shows (an entry, the mask).
  std::uint64_t generation() const { return generation_; }

 private:
  static std::uint8_t InputStatus(std::int64_t bus_ns);

  std::array<DacLevels, 256> dac_{};
  std::uint8_t pixel_mask_ = 0xFF;
  std::uint8_t read_index_ = 0;
  std::uint8_t write_index_ = 0;
  int read_component_ = 0;
  int write_component_ = 0;
  DacLevels write_latch_{};
  bool last_index_was_read_ = false;
  std::uint64_t generation_ = 0;
};

}  // namespace platform
