// Arbitrary glyph files for OpenGlyphFile and DrawGlyphString. An input is a
// header, a text and the glyph file:
//   byte 0      text length in bits 0-4; bit 6: a handler resumes after every
//               error; bit 7: drawing in text mode (before the mode switch)
//   bytes 1-4   x and y, 16-bit, low byte first
//   byte 5      colour
//   then        the text, then the glyph file (all the rest)
// Whatever the bytes, the drawing must end, touch only the pixel plane in the
// colour given, and draw nothing in text mode.

#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <string>

#include "platform/machine.h"
#include "platform/testing/scripted_backend.h"
#include "verse/glyph_text.h"

namespace {

constexpr std::size_t kHeaderBytes = 6;
const platform::Text kFontName = "FUZZ.GLY";

std::int16_t Int16At(const std::uint8_t* bytes) {
  return static_cast<std::int16_t>(bytes[0] | (bytes[1] << 8));
}

// Every pixel is undrawn or, in the graphics mode, in the colour given. Left
// out of the coverage, which would otherwise spend most of the run here.
__attribute__((no_sanitize("coverage"))) void CheckPixels(const platform::PixelPlane& plane, bool graphics,
                                                          std::int16_t colour) {
  const auto drawn = static_cast<std::uint8_t>(colour & 15);
  for (int y = 0; y < platform::PixelPlane::kHeight; ++y) {
    for (int x = 0; x < platform::PixelPlane::kWidth; ++x) {
      const std::uint8_t pixel = plane.At(x, y);
      if (pixel != platform::PixelPlane::kNone && !(graphics && pixel == drawn)) std::abort();
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < kHeaderBytes) return 0;
  const bool resume = (data[0] & 0x40) != 0;
  const bool text_mode = (data[0] & 0x80) != 0;
  const std::size_t text_length = std::min<std::size_t>(data[0] & 0x1F, size - kHeaderBytes);
  const std::int16_t x = Int16At(data + 1);
  const std::int16_t y = Int16At(data + 3);
  const std::int16_t colour = data[5];
  const platform::Text text(reinterpret_cast<const char*>(data + kHeaderBytes), text_length);
  const std::size_t file_start = kHeaderBytes + text_length;

  // One folder for the whole run: a new one for every input costs more than
  // the drawing.
  static platform::ScriptedBackend* backend = [] {
    auto* b = new platform::ScriptedBackend;
    b->stdin_redirected = true;  // the error report waits for no key
    return b;
  }();
  {
    std::ofstream out(backend->folder() + "/" + kFontName, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data + file_start),
              static_cast<std::streamsize>(size - file_start));
  }

  platform::Machine machine(*backend, "fuzz");
  if (resume) machine.SetErrorHandler([](int) { return platform::ErrorAction::kResume; });
  bool graphics = false;
  platform::RunProgram(machine, [&](platform::Machine& m) {
    if (!text_mode) m.EnterGraphicsMode();
    graphics = m.graphics_mode();
    const std::int16_t file_number = 1;
    verse::OpenGlyphFile(m, kFontName, file_number);
    verse::DrawGlyphString(m, text, x, y, colour, file_number);
  });

  CheckPixels(machine.pixels(), graphics, colour);
  return 0;
}
