#pragma once
// Frames held against what a terminal shows of them: the renderer's bytes
// fed to the test terminal emulator, cell by cell as a person sees them.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <ostream>
#include <string>
#include <vector>

#include "platform/cp437.h"
#include "platform/frame.h"
#include "platform/terminal/renderer.h"
#include "testsupport/pty_harness.h"

namespace testsupport {

using platform::CellView;
using platform::Frame;
using platform::Rgb;
using platform::term::ColourDepth;
using platform::term::Renderer;

// A cell as a person sees it: a blank (a space, or a glyph in the colour of
// its background) shows only its background.
struct Seen {
  char32_t glyph;
  Rgb fg, bg;
  bool blink;
  bool operator==(const Seen&) const = default;
};

inline void PrintTo(const Seen& seen, std::ostream* os) {
  std::string glyph;
  platform::AppendUtf8(glyph, seen.glyph);
  *os << "'" << glyph << "' " << int{seen.fg.r} << "," << int{seen.fg.g} << "," << int{seen.fg.b} << " on "
      << int{seen.bg.r} << "," << int{seen.bg.g} << "," << int{seen.bg.b} << (seen.blink ? " blinking" : "");
}

inline Seen SeenAs(char32_t glyph, Rgb fg, Rgb bg, bool blink) {
  if (glyph == U' ' || glyph == U'\u00A0' || fg == bg) return Seen{U' ', {}, bg, false};
  return Seen{glyph, fg, bg, blink};
}

// The colour a terminal shows for a colour of the frame at the depth.
inline Rgb ShownColour(Rgb rgb, ColourDepth depth) {
  if (depth == ColourDepth::kTrue) return rgb;
  Renderer probe(depth);
  Frame one;
  one.rows = one.cols = 1;
  one.cells = {CellView{U' ', rgb, rgb, false}};
  pty::VtScreen vt(1, 1);
  vt.Feed(probe.Render(one));
  return vt.Bg(1, 1);
}

// What a person sees of the frame on a terminal that interprets the bytes.
inline void ExpectShows(const pty::VtScreen& screen, const Frame& frame, ColourDepth depth) {
  for (int row = 1; row <= std::min(frame.rows, screen.rows()); ++row) {
    for (int col = 1; col <= std::min(frame.cols, screen.cols()); ++col) {
      const CellView& cell = frame.At(row, col);
      SCOPED_TRACE("row " + std::to_string(row) + " col " + std::to_string(col));
      Seen want = SeenAs(cell.glyph, ShownColour(cell.fg, depth), ShownColour(cell.bg, depth), cell.blink);
      Seen got =
          SeenAs(screen.Char(row, col), screen.Fg(row, col), screen.Bg(row, col), screen.Blink(row, col));
      ASSERT_EQ(got, want);
    }
  }
}

// Renders the frames in turn on a terminal of the last one's size (drawn
// anew before the last when `redrawn_before_last`, as after a resize), and
// expects the last to show as it should in at most `max_bytes`.
inline void ExpectWithinBytes(const std::vector<Frame>& frames, ColourDepth depth, bool redrawn_before_last,
                              std::size_t max_bytes) {
  const int rows = frames.back().rows;
  Renderer renderer(depth);
  renderer.SetTerminalSize(rows, frames.back().cols);
  pty::VtScreen screen(rows, frames.back().cols);
  std::string bytes;
  for (const Frame& frame : frames) {
    if (&frame == &frames.back() && redrawn_before_last) renderer.Invalidate();
    bytes = renderer.Render(frame);
    screen.Feed(bytes);
  }
  ExpectShows(screen, frames.back(), depth);
  EXPECT_LE(bytes.size(), max_bytes) << ::testing::PrintToString(bytes);
}

}  // namespace testsupport
