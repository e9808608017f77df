// The pixel plane of the graphics mode: styled vertical lines, and how drawn
// pixels show in the text cells of a frame.

#include "platform/pixel_plane.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/machine.h"
#include "platform/testing/scripted_backend.h"

namespace platform {
namespace {

// Reads height pixels downwards from y0 as one character each. kNone is tested first, so a pixel
// drawn in colour 0 shows as '0' and stays apart from '.' for an undrawn one.
std::string ColumnOf(const PixelPlane& plane, int x, int y0, int height) {
  std::string column;
  for (int y = y0; y < y0 + height; ++y) {
    std::uint8_t p = plane.At(x, y);
    column.push_back(p == PixelPlane::kNone ? '.' : "0123456789ABCDEF"[p & 15]);
  }
  return column;
}

// The style is read from bit 15 down, one bit a pixel from the upper point, and starts over after
// 16. 0xC001 over 2 to 17 has bits 15, 14 and 0, so y 2, 3 and 17 are drawn. Cutting does not
// shift the bits: for -3 to 12 with 0x1FFF, the three clear bits fall on -3 to -1, and 0 to 12 are
// drawn.
TEST(PixelPlane, VerticalLinesFollowTheirStyleFromTheFirstPoint) {
  struct Case {
    const char* name;
    std::int64_t y_first, y_second;
    int colour;
    std::uint16_t style;
    int y0;
    const char* column;  // from y0 down
  } cases[] = {
      {"top pixel takes bit 15", 2, 17, 3, 0xC001, 0, "..33.............3.."},
      {"the points in either order", 17, 2, 3, 0xC001, 0, "..33.............3.."},
      {"the style repeats past 16 pixels", 0, 19, 5, 0x8000, 0, "5...............5..."},
      {"a single point", 4, 4, 5, 0xFFFF, 3, ".5."},
      {"colours keep their low four bits", 0, 1, 0x1E, 0xFFFF, 0, "EE."},
      {"cut at the top, bits in place", -3, 12, 7, 0x1FFF, 0, "7777777777777..."},
      {"cut at the bottom", 470, 485, 7, 0xFFF8, 470, "7777777777"},
      {"wholly above", -40, -25, 7, 0xFFFF, 0, "...."},
      {"wholly below", 480, 495, 7, 0xFFFF, 476, "...."},
  };
  for (const Case& c : cases) {
    PixelPlane plane;
    plane.DrawVerticalLine(9, c.y_first, c.y_second, c.colour, c.style);
    const int height = static_cast<int>(std::string(c.column).size());
    EXPECT_EQ(ColumnOf(plane, 9, c.y0, height), c.column) << c.name;
    EXPECT_EQ(ColumnOf(plane, 8, 0, PixelPlane::kHeight), std::string(PixelPlane::kHeight, '.')) << c.name;
    EXPECT_EQ(ColumnOf(plane, 10, 0, PixelPlane::kHeight), std::string(PixelPlane::kHeight, '.')) << c.name;
  }
}

// The result tells whether a pixel changed, so a style of 0 or the same colour again gives false
// just like a line off the edge. Style 0x0001 sets only the last of 16 pixels, here y 15.
TEST(PixelPlane, LinesOffTheLeftOrRightEdgeDrawNothingAndTellSo) {
  PixelPlane plane;
  EXPECT_FALSE(plane.DrawVerticalLine(-1, 0, 15, 4, 0xFFFF));
  EXPECT_FALSE(plane.DrawVerticalLine(640, 0, 15, 4, 0xFFFF));
  EXPECT_FALSE(plane.DrawVerticalLine(0, 0, 15, 4, 0x0000));
  EXPECT_TRUE(plane.DrawVerticalLine(639, 0, 15, 4, 0x0001));
  EXPECT_FALSE(plane.DrawVerticalLine(639, 0, 15, 4, 0x0001)) << "the same colour again changes nothing";
  EXPECT_TRUE(plane.DrawVerticalLine(639, 0, 15, 5, 0x0001));
  EXPECT_EQ(plane.At(639, 15), 5);
  EXPECT_EQ(plane.At(-1, 0), PixelPlane::kNone);
  EXPECT_EQ(plane.At(0, 480), PixelPlane::kNone);
}

class PixelOverlay : public ::testing::Test {
 protected:
  void SetUp() override { machine_.EnterGraphicsMode(); }
  // Both points are the same and the style has only bit 15, so the line is a single pixel.
  void Dot(int x, int y, int colour) { machine_.pixels().DrawVerticalLine(x, y, y, colour, 0x8000); }
  ScriptedBackend backend_;
  Machine machine_{backend_, "test"};
};

// A cell is 8 by 16 pixels and each braille dot stands for a block of 4 by 4. The pixels (0, 4)
// and (7, 7) lie in the second row of blocks, left and right, which are bits 0x02 and 0x10 over
// U+2800: U+2812.
TEST_F(PixelOverlay, CellsWithPixelsShowThemAsBrailleDots) {
  struct Case {
    const char* name;
    std::vector<std::pair<int, int>> pixels;  // x, y within cell (1, 1)
    char32_t glyph;
  } cases[] = {
      {"top left block", {{0, 0}}, U'\u2801'},     {"any pixel of the block", {{3, 3}}, U'\u2801'},
      {"top right", {{4, 0}}, U'\u2808'},          {"second row of blocks", {{0, 4}, {7, 7}}, U'\u2812'},
      {"third row", {{1, 8}, {4, 11}}, U'\u2824'}, {"bottom row", {{0, 15}, {7, 12}}, U'\u28C0'},
  };
  for (const Case& c : cases) {
    machine_.pixels().Clear();
    for (auto [x, y] : c.pixels) Dot(x, y, 12);
    Frame frame = machine_.ComposeFrame();
    EXPECT_EQ(frame.At(1, 1).glyph, c.glyph) << c.name;
    EXPECT_EQ(frame.At(1, 1).fg, machine_.vga().ColourRgb(12)) << c.name;
    EXPECT_EQ(frame.At(1, 2).glyph, U' ') << c.name;
    EXPECT_EQ(frame.At(2, 1).glyph, U' ') << c.name;
  }
}

// Five of the eight columns, 19 to 23, have colour 2 and three have colour 9, so the cell takes
// colour 2. With all its blocks set it shows the full block and not the braille sign with eight
// dots.
TEST_F(PixelOverlay, AFullCellIsABlockInTheColourMostUsed) {
  // Cell (2, 3): pixels 16-23 across, 16-31 down; colour 2 on most of them.
  for (int x = 16; x < 24; ++x) machine_.pixels().DrawVerticalLine(x, 16, 31, x < 19 ? 9 : 2, 0xFFFF);
  machine_.screen().Locate(2, 4);
  machine_.screen().Print("x");
  machine_.PresentIfChanged();
  const Frame& frame = backend_.last_frame();
  EXPECT_EQ(frame.At(2, 3).glyph, U'\u2588');
  EXPECT_EQ(frame.At(2, 3).fg, machine_.vga().ColourRgb(2));
  EXPECT_EQ(frame.At(2, 4).glyph, U'x') << "a cell without pixels keeps its text";
  EXPECT_EQ(frame.At(2, 2).glyph, U' ');

  machine_.screen().Clear();
  machine_.PresentIfChanged();
  EXPECT_EQ(backend_.last_frame().At(2, 3).glyph, U' ') << "clearing the screen clears the pixels";
}

TEST_F(PixelOverlay, PixelsDrawnAloneReachTheDisplayAndARepeatShowsNothingNew) {
  // Shows the change to graphics mode first, so that the count below starts with nothing waiting.
  machine_.PresentIfChanged();
  const int before = backend_.presents;
  Dot(0, 0, 12);
  machine_.PresentIfChanged();
  ASSERT_EQ(backend_.presents, before + 1) << "a pixel alone is a change of the display";
  EXPECT_EQ(backend_.last_frame().At(1, 1).glyph, U'\u2801');
  Dot(0, 0, 12);
  machine_.PresentIfChanged();
  EXPECT_EQ(backend_.presents, before + 1) << "the same pixel again changes nothing";
}

}  // namespace
}  // namespace platform
