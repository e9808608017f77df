#pragma once
// The VGA of the graphics mode: the DAC behind ports 3C6h to 3C9h, the input
// status register 3DAh with its vertical retrace, and the attribute palette
// through which the 16 colours reach the DAC.

#include <array>
#include <cstdint>

#include "platform/colour.h"

namespace platform {

class Machine;

// Byte-wide I/O ports as a program reaches the hardware. The VGA is the one
// device behind them; tests put a recording fake in its place.
class IoPorts {
 public:
  virtual ~IoPorts() = default;
  virtual std::uint8_t In(std::uint16_t port) = 0;
  virtual void Out(std::uint16_t port, std::uint8_t value) = 0;
};

namespace vga_port {
inline constexpr std::uint16_t kPixelMask = 0x3C6;
inline constexpr std::uint16_t kReadIndex = 0x3C7;  // reads back the DAC state
inline constexpr std::uint16_t kWriteIndex = 0x3C8;
inline constexpr std::uint16_t kData = 0x3C9;
inline constexpr std::uint16_t kInputStatus1 = 0x3DA;
inline constexpr std::uint8_t kVerticalRetrace = 0x08;  // bit 3 of 3DAh
inline constexpr std::uint8_t kDisplayBlank = 0x01;     // bit 0 of 3DAh
}  // namespace vga_port

class Vga final : public IoPorts {
 public:
  // What one access costs on the period's ISA bus.
  static constexpr std::int64_t kReadNs = 1000;
  static constexpr std::int64_t kWriteNs = 750;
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

  explicit Vga(Machine& machine);

  // Loads the standard VGA palette into the DAC and resets the DAC's index
  // state and pixel mask, as the mode switch does.
  void LoadStandardPalette();

  std::uint8_t In(std::uint16_t port) override;
  void Out(std::uint16_t port, std::uint8_t value) override;

  // The colour that a colour number 0-15 shows in the graphics mode.
  Rgb ColourRgb(int colour) const;

  // The DAC entry's levels, 0 to 63 each (tests).
  std::array<std::uint8_t, 3> DacEntry(int index) const;

  // The emulated time, in nanoseconds, that port accesses have taken.
  std::int64_t bus_ns() const { return bus_ns_; }

 private:
  using Levels = std::array<std::uint8_t, 3>;

  // Moves the bus clock on; at each new frame the display is shown, typed
  // keys are taken in and the back end may hold the clock to the wall clock.
  void Spend(std::int64_t ns);
  std::uint8_t InputStatus() const;

  Machine& machine_;
  std::array<Levels, 256> dac_{};
  std::uint8_t pixel_mask_ = 0xFF;
  std::uint8_t read_index_ = 0;
  std::uint8_t write_index_ = 0;
  int read_component_ = 0;
  int write_component_ = 0;
  Levels write_latch_{};
  bool last_index_was_read_ = false;
  std::int64_t bus_ns_ = 0;
  std::int64_t frame_ = 0;
};

}  // namespace platform
