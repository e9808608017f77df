// The VGA of the emulated PC: the palette of the mode switch, the DAC ports,
// the retrace of the frame clock, and the bus in front of it that charges
// each access its time and says when a frame is due.

#include "platform/vga.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>

#include "platform/bus.h"
#include "platform/machine.h"
#include "platform/testing/scripted_backend.h"

namespace platform {
namespace {

using Levels = DacLevels;

class VgaTest : public ::testing::Test {
 protected:
  void SetUp() override { vga.LoadStandardPalette(); }
  std::uint8_t In(std::uint16_t port) { return vga.In(port, 0); }

  Vga vga;
};

TEST(ModeSwitch, LoadsTheStandardPalette) {
  struct Case {
    int entry;
    Levels levels;
  };
  // clang-format off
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
  // clang-format on
  ScriptedBackend backend;
  Machine machine{backend, "verse"};
  machine.EnterGraphicsMode();
  const Vga& vga = machine.vga();
  for (const Case& c : cases) EXPECT_EQ(vga.DacEntry(c.entry), c.levels) << "entry " << c.entry;
  // Every text colour shows as the standard colour of its number.
  for (int colour = 0; colour < 16; ++colour) {
    EXPECT_EQ(vga.ColourRgb(colour), kStandardColours[static_cast<std::size_t>(colour)])
        << "colour " << colour;
  }
}

TEST_F(VgaTest, DacPortsCountRedGreenBlueAndMoveOnAfterBlue) {
  vga.Out(0x3C8, 10);
  const std::uint8_t values[] = {1, 2, 3, 0xFF, 0x40, 0x7F};
  for (std::uint8_t v : values) vga.Out(0x3C9, v);
  EXPECT_EQ(vga.DacEntry(10), (Levels{1, 2, 3}));
  // Only the low 6 bits of a level are kept.
  EXPECT_EQ(vga.DacEntry(11), (Levels{63, 0, 63}));
  EXPECT_EQ(In(0x3C8), 12);

  vga.Out(0x3C7, 10);
  std::array<std::uint8_t, 6> read{};
  for (auto& r : read) r = In(0x3C9);
  EXPECT_EQ(read, (std::array<std::uint8_t, 6>{1, 2, 3, 63, 0, 63}));

  // An entry takes its levels only once blue has come; a new index starts
  // the count at red again.
  vga.Out(0x3C8, 12);
  vga.Out(0x3C9, 9);
  vga.Out(0x3C9, 9);
  EXPECT_EQ(vga.DacEntry(12), (Levels{63, 21, 21}));
  vga.Out(0x3C8, 12);
  vga.Out(0x3C9, 4);
  vga.Out(0x3C9, 5);
  vga.Out(0x3C9, 6);
  EXPECT_EQ(vga.DacEntry(12), (Levels{4, 5, 6}));
}

TEST_F(VgaTest, ItsChangeCountMovesOnlyWhenWhatItShowsChanges) {
  const auto write_entry = [&](std::uint8_t index, Levels levels) {
    vga.Out(0x3C8, index);
    for (std::uint8_t level : levels) vga.Out(0x3C9, level);
  };
  std::uint64_t generation = vga.generation();
  write_entry(7, vga.DacEntry(7));
  vga.Out(0x3C6, 0xFF);
  EXPECT_EQ(vga.generation(), generation) << "the same levels and mask again";
  write_entry(7, {1, 2, 3});
  EXPECT_NE(vga.generation(), generation) << "an entry";
  generation = vga.generation();
  vga.Out(0x3C6, 0x0F);
  EXPECT_NE(vga.generation(), generation) << "the pixel mask";
}

TEST(VgaOnTheMachine, TextColoursFollowTheDacAndThePixelMask) {
  ScriptedBackend backend;
  Machine machine{backend, "verse"};
  machine.EnterGraphicsMode();
  Bus& bus = machine.bus();
  machine.PresentIfChanged();
  const int presents = backend.presents;
  bus.Out(0x3C8, 63);
  bus.Out(0x3C9, 63);
  bus.Out(0x3C9, 32);
  bus.Out(0x3C9, 0);
  EXPECT_EQ(machine.vga().ColourRgb(15), (Rgb{255, 130, 0}));
  EXPECT_EQ(machine.ComposeFrame().At(1, 1).bg, (Rgb{0, 0, 0}));
  // What the DAC shows is a change of the display, which no one has to mark.
  machine.PresentIfChanged();
  EXPECT_EQ(backend.presents, presents + 1);
  // Entry 56 of colour 8 under a mask of 0Fh is entry 8.
  bus.Out(0x3C8, 8);
  for (int i = 0; i < 3; ++i) bus.Out(0x3C9, 1);
  bus.Out(0x3C6, 0x0F);
  EXPECT_EQ(machine.vga().ColourRgb(8), (Rgb{4, 4, 4}));
}

TEST(Bus, AccessesCostTheirBusTime) {
  Vga vga;
  Bus bus(vga, nullptr);
  bus.In(0x3DA);
  EXPECT_EQ(bus.bus_ns(), 1000);
  bus.Out(0x3C8, 0);
  EXPECT_EQ(bus.bus_ns(), 1750);
}

TEST(Bus, SaysOnceAFrameThatTheFrameIsDueBeforeTheAccessThatEntersIt) {
  Vga vga;
  std::vector<std::int64_t> frames_at_ns;
  Bus* bus_seen = nullptr;
  Bus bus(vga, [&] { frames_at_ns.push_back(bus_seen->bus_ns()); });
  bus_seen = &bus;
  // Three frames of 1/59.94 s in 1-us reads.
  for (int read = 0; read < 50'100; ++read) bus.In(0x3DA);
  ASSERT_EQ(frames_at_ns.size(), 3u);
  for (std::size_t frame = 0; frame < frames_at_ns.size(); ++frame) {
    EXPECT_EQ(Vga::FrameAt(frames_at_ns[frame]), static_cast<std::int64_t>(frame) + 1) << frame;
    EXPECT_EQ(Vga::FrameAt(frames_at_ns[frame] - Bus::kReadNs), static_cast<std::int64_t>(frame)) << frame;
  }
}

TEST(Bus, VerticalRetraceFollowsTheFrameClock) {
  Vga vga;
  Bus bus(vga, nullptr);
  // Each read takes 1 us, so counting reads measures the bus time.
  auto reads_until = [&](bool retrace) {
    long reads = 0;
    while (((bus.In(0x3DA) & 0x08) != 0) != retrace) ++reads;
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
