#pragma once
// The VGA of the graphics mode: the DAC behind ports 3C6h to 3C9h, the input
// status register 3DAh with its vertical retrace, and the attribute palette
// through which the 16 colours reach the DAC.

#include <array>
#include <cstdint>

#include "platform/colour.h"

namespace platform {

class Machine;

class Vga {
 public:
  explicit Vga(Machine& machine);

  // Loads the standard VGA palette into the DAC, as the mode switch does.
  void LoadStandardPalette();

  std::uint8_t In(std::uint16_t port);
  void Out(std::uint16_t port, std::uint8_t value);

  // The colour that a colour number 0-15 shows in the graphics mode.
  Rgb ColourRgb(int colour) const;

  // The DAC entry's levels, 0 to 63 each (tests).
  std::array<std::uint8_t, 3> DacEntry(int index) const;

  // The emulated time, in nanoseconds, that port accesses have taken.
  std::int64_t bus_ns() const { return bus_ns_; }

 private:
  Machine& machine_;
  std::array<std::array<std::uint8_t, 3>, 256> dac_{};
  std::uint8_t pixel_mask_ = 0xFF;
  std::uint8_t read_index_ = 0;
  std::uint8_t write_index_ = 0;
  int read_component_ = 0;
  int write_component_ = 0;
  std::int64_t bus_ns_ = 0;
};

}  // namespace platform
