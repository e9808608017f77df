#pragma once
// The palette fades: the whole DAC down to black and back up in 64 steps of
// at most one level, each step paced by the vertical retrace.

#include <array>
#include <cstddef>
#include <cstdint>

#include "platform/io_ports.h"
#include "platform/vga.h"

namespace verse {

// DAC levels of one entry, 0 (dark) to 63 (full).
struct ColourTriple {
  std::int16_t red = 0;
  std::int16_t green = 0;
  std::int16_t blue = 0;
  bool operator==(const ColourTriple&) const = default;

  // The level of element 0 (red), 1 (green) or 2 (blue), as a fade walks them.
  std::int16_t& Level(std::size_t element) { return element == 0 ? red : element == 1 ? green : blue; }
  std::int16_t Level(std::size_t element) const { return element == 0 ? red : element == 1 ? green : blue; }
};

using Palette = std::array<ColourTriple, 256>;

// Owns the palette state of the program: the transfer triple through which
// every DAC access of the fades goes, and the palette captured by FadeOut.
class Fades {
 public:
  static constexpr int kSteps = 64;
  static constexpr int kEntries = 256;

  explicit Fades(platform::IoPorts& ports) : ports_(ports) {}

  void WriteDacEntry(const std::int16_t& index, const ColourTriple& triple);
  void ReadDacEntry(const std::int16_t& index, ColourTriple& triple);

  // Captures the palette and takes every level to 0.
  void FadeOut();
  // Brings every level back up to the captured one; lowers none.
  void FadeIn();

  const Palette& SavedPalette() const { return saved_palette_; }
  const ColourTriple& TransferTriple() const { return transfer_; }

 private:
  void WaitWhileInRetrace();
  // One step of a fade: every entry read into the transfer triple, copied
  // out, moved by `adjust` in the copy, copied back and written.
  template <typename Adjust>
  void Step(Adjust adjust);

  platform::IoPorts& ports_;
  ColourTriple transfer_;
  Palette saved_palette_{};
};

}  // namespace verse
