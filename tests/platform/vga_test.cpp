// The VGA of the emulated PC: the palette of the mode switch, the DAC ports,
// the retrace of the frame clock and what the bus clock does at each frame.

#include <gtest/gtest.h>

#include <array>
#include <cstdint>

#include "platform/machine.h"
#include "platform/testing/scripted_backend.h"
#include "platform/vga.h"

namespace platform {
namespace {

using Levels = std::array<std::uint8_t, 3>;

class VgaTest : public ::testing::Test {
 protected:
  void SetUp() override { machine.EnterGraphicsMode(); }
  Vga& vga() { return machine.vga(); }

  ScriptedBackend backend;
  Machine machine{backend, "verse"};
};

TEST_F(VgaTest, ModeSwitchLoadsTheStandardPalette) {
  struct Case {
    int entry;
    Levels levels;
  };
  const Case cases[] = {
      {0, {0, 0, 0}},       {1, {0, 0, 42}},     {6, {42, 21, 0}},    {7, {42, 42, 42}},
      {8, {21, 21, 21}},    {15, {63, 63, 63}},
      // the gray ramp
      {16, {0, 0, 0}},      {17, {5, 5, 5}},     {24, {28, 28, 28}},  {31, {63, 63, 63}},
      // the first ring of the wheel, bright and strong, from blue round to blue
      {32, {0, 0, 63}},     {33, {16, 0, 63}},   {36, {63, 0, 63}},   {40, {63, 0, 0}},
      {44, {63, 63, 0}},    {48, {0, 63, 0}},    {52, {0, 63, 63}},   {55, {0, 16, 63}},
      // paler rings, then the medium and dark intensities
      {64, {63, 31, 31}},   {80, {45, 45, 63}},  {104, {0, 0, 28}},   {128, {14, 14, 28}},
      {152, {20, 20, 28}},  {176, {0, 0, 16}},   {200, {8, 8, 16}},   {224, {11, 11, 16}},
      {247, {11, 12, 16}},
      // black to the end
      {248, {0, 0, 0}},     {255, {0, 0, 0}},
      // where the attribute palette sends colour 6 and colours 8 to 15
      {20, {42, 21, 0}},    {56, {21, 21, 21}},  {57, {21, 21, 63}},  {63, {63, 63, 63}},
  };
  for (const Case& c : cases) EXPECT_EQ(vga().DacEntry(c.entry), c.levels) << "entry " << c.entry;
  // Every text colour shows as the standard colour of its number.
  for (int colour = 0; colour < 16; ++colour) {
    EXPECT_EQ(vga().ColourRgb(colour), kStandardColours[static_cast<std::size_t>(colour)]) << "colour " << colour;
  }
}

TEST_F(VgaTest, DacPortsCountRedGreenBlueAndMoveOnAfterBlue) {
  vga().Out(0x3C8, 10);
  const std::uint8_t values[] = {1, 2, 3, 0xFF, 0x40, 0x7F};
  for (std::uint8_t v : values) vga().Out(0x3C9, v);
  EXPECT_EQ(vga().DacEntry(10), (Levels{1, 2, 3}));
  // Only the low 6 bits of a level are kept.
  EXPECT_EQ(vga().DacEntry(11), (Levels{63, 0, 63}));
  EXPECT_EQ(vga().In(0x3C8), 12);

  vga().Out(0x3C7, 10);
  std::array<std::uint8_t, 6> read{};
  for (auto& r : read) r = vga().In(0x3C9);
  EXPECT_EQ(read, (std::array<std::uint8_t, 6>{1, 2, 3, 63, 0, 63}));

  // An entry takes its levels only once blue has come; a new index starts
  // the count at red again.
  vga().Out(0x3C8, 12);
  vga().Out(0x3C9, 9);
  vga().Out(0x3C9, 9);
  EXPECT_EQ(vga().DacEntry(12), (Levels{63, 21, 21}));
  vga().Out(0x3C8, 12);
  vga().Out(0x3C9, 4);
  vga().Out(0x3C9, 5);
  vga().Out(0x3C9, 6);
  EXPECT_EQ(vga().DacEntry(12), (Levels{4, 5, 6}));
}

TEST_F(VgaTest, TextColoursFollowTheDacAndThePixelMask) {
  vga().Out(0x3C8, 63);
  vga().Out(0x3C9, 63);
  vga().Out(0x3C9, 32);
  vga().Out(0x3C9, 0);
  EXPECT_EQ(vga().ColourRgb(15), (Rgb{255, 130, 0}));
  EXPECT_EQ(machine.ComposeFrame().At(1, 1).bg, (Rgb{0, 0, 0}));
  // Entry 56 of colour 8 under a mask of 0Fh is entry 8.
  vga().Out(0x3C8, 8);
  for (int i = 0; i < 3; ++i) vga().Out(0x3C9, 1);
  vga().Out(0x3C6, 0x0F);
  EXPECT_EQ(vga().ColourRgb(8), (Rgb{4, 4, 4}));
}

TEST_F(VgaTest, AccessesCostTheirBusTime) {
  const std::int64_t start = vga().bus_ns();
  vga().In(0x3DA);
  EXPECT_EQ(vga().bus_ns() - start, 1000);
  vga().Out(0x3C8, 0);
  EXPECT_EQ(vga().bus_ns() - start, 1750);
}

TEST_F(VgaTest, VerticalRetraceFollowsTheFrameClock) {
  // Each read takes 1 us, so counting reads measures the bus time.
  auto reads_until = [&](bool retrace) {
    long reads = 0;
    while (((vga().In(0x3DA) & 0x08) != 0) != retrace) ++reads;
    return reads + 1;
  };
  // The first retrace begins after 490 lines of 31.778 us.
  const long to_first = reads_until(true);
  EXPECT_NEAR(static_cast<double>(to_first), 15571.0, 2.0);
  for (int frame = 0; frame < 3; ++frame) {
    const long retrace = reads_until(false);
    const long rest = reads_until(true);
    // Two lines of retrace, and a frame of 1/59.94 s from start to start.
    EXPECT_NEAR(static_cast<double>(retrace), 63.6, 1.0) << frame;
    EXPECT_NEAR(static_cast<double>(retrace + rest), 16683.4, 1.0) << frame;
  }
}

}  // namespace
}  // namespace platform
