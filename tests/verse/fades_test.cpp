// The palette fades over the real VGA behind a recorder of every access, so
// the order of the accesses and the levels step by step show; and on the
// machine, where the bus paces them and the display shows them frame by
// frame.

#include "verse/fades.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <deque>
#include <vector>

#include "platform/machine.h"
#include "platform/testing/scripted_backend.h"
#include "platform/vga.h"

namespace verse {
namespace {

namespace port = platform::vga_port;

struct Access {
  bool out;
  std::uint16_t port;
  std::uint8_t value;
  bool operator==(const Access&) const = default;
};

using Dac = std::array<platform::DacLevels, 256>;

// The real VGA, every access recorded. Its status register answers as the
// test sets it, with a retrace for a set number of reads at each step, and a
// copy of the DAC is taken at the first status read of every step.
class RecordingPorts final : public platform::IoPorts {
 public:
  platform::Vga vga;
  std::vector<Access> log;
  std::vector<Dac> at_retrace_test;  // the levels when each step began
  int retrace_reads_per_step = 0;    // reads that find bit 3 set, per step
  std::uint8_t other_status_bits = 0;
  // Bytes that the next data reads give in place of the DAC's: what no DAC
  // of 6-bit levels can give, to see how the fades take it.
  std::deque<std::uint8_t> forced_data_reads;

  // Puts levels into the DAC through its own ports, unrecorded.
  void Load(const Dac& levels) {
    for (std::size_t i = 0; i < levels.size(); ++i) SetEntry(static_cast<int>(i), levels[i]);
  }
  void SetEntry(int index, platform::DacLevels levels) {
    vga.Out(port::kWriteIndex, static_cast<std::uint8_t>(index));
    for (std::uint8_t level : levels) vga.Out(port::kData, level);
  }
  Dac Levels() const {
    Dac levels{};
    for (std::size_t i = 0; i < levels.size(); ++i) levels[i] = vga.DacEntry(static_cast<int>(i));
    return levels;
  }

  std::uint8_t In(std::uint16_t p) override {
    std::uint8_t v = 0;
    if (p == port::kInputStatus1) {
      if (retrace_left_ < 0) {
        at_retrace_test.push_back(Levels());
        retrace_left_ = retrace_reads_per_step;
      }
      v = other_status_bits;
      if (retrace_left_ > 0) {
        v |= port::kVerticalRetrace;
        --retrace_left_;
      } else {
        retrace_left_ = -1;  // the next read begins the next step's test
      }
    } else {
      v = vga.In(p, 0);
      if (p == port::kData && !forced_data_reads.empty()) {
        v = forced_data_reads.front();
        forced_data_reads.pop_front();
      }
    }
    log.push_back({false, p, v});
    return v;
  }

  void Out(std::uint16_t p, std::uint8_t value) override {
    log.push_back({true, p, value});
    vga.Out(p, value);
  }

 private:
  int retrace_left_ = -1;
};

// A palette with every level from 0 to 63 somewhere, and red, green and blue
// of one entry all different.
Dac Varied() {
  Dac d{};
  for (std::size_t i = 0; i < 256; ++i) {
    d[i] = {static_cast<std::uint8_t>(i % 64), static_cast<std::uint8_t>((i * 7 + 3) % 64),
            static_cast<std::uint8_t>((255 - i) % 64)};
  }
  d[200] = {63, 0, 1};
  return d;
}

bool AllBlack(const Dac& d) {
  for (const auto& e : d) {
    if (e[0] != 0 || e[1] != 0 || e[2] != 0) return false;
  }
  return true;
}

// The accesses of one entry's read then write in a step, with the levels the
// fake gives and the levels written back.
std::vector<Access> EntryAccesses(std::uint8_t index, platform::DacLevels read, platform::DacLevels written) {
  return {{true, port::kPixelMask, 0xFF},   {true, port::kReadIndex, index}, {false, port::kData, read[0]},
          {false, port::kData, read[1]},    {false, port::kData, read[2]},   {true, port::kPixelMask, 0xFF},
          {true, port::kWriteIndex, index}, {true, port::kData, written[0]}, {true, port::kData, written[1]},
          {true, port::kData, written[2]}};
}

TEST(DacEntry, PortAccessesInOrderWithLowBytesAndWidenedReads) {
  RecordingPorts ports;
  Fades fades(ports);
  // The index and the levels go out as their low 8 bits.
  const std::int16_t index = 0x0134;
  fades.WriteDacEntry(index, ColourTriple{0x0141, 0x0002, -1});
  EXPECT_EQ(ports.log, (std::vector<Access>{{true, port::kPixelMask, 0xFF},
                                            {true, port::kWriteIndex, 0x34},
                                            {true, port::kData, 0x41},
                                            {true, port::kData, 0x02},
                                            {true, port::kData, 0xFF}}));
  EXPECT_EQ(ports.vga.DacEntry(0x34), (platform::DacLevels{1, 2, 63}));

  ports.log.clear();
  ColourTriple read{-5, -5, -5};
  fades.ReadDacEntry(index, read);
  EXPECT_EQ(ports.log, (std::vector<Access>{{true, port::kPixelMask, 0xFF},
                                            {true, port::kReadIndex, 0x34},
                                            {false, port::kData, 1},
                                            {false, port::kData, 2},
                                            {false, port::kData, 63}}));
  EXPECT_EQ(read, (ColourTriple{1, 2, 63}));

  // A byte with its top bit set comes back as a positive level, high byte 0.
  ports.forced_data_reads = {0xC8, 0x80, 0x00};
  fades.ReadDacEntry(std::int16_t{7}, read);
  EXPECT_EQ(read, (ColourTriple{200, 128, 0}));
}

TEST(FadeOut, CapturesThePaletteAndEndsAtBlackOneLevelAStep) {
  RecordingPorts ports;
  ports.Load(Varied());
  const Dac start = ports.Levels();
  Fades fades(ports);
  fades.FadeOut();

  EXPECT_TRUE(AllBlack(ports.Levels()));
  for (std::size_t i = 0; i < 256; ++i) {
    const ColourTriple& saved = fades.SavedPalette()[i];
    EXPECT_EQ(saved, (ColourTriple{start[i][0], start[i][1], start[i][2]})) << "entry " << i;
  }

  // One retrace test a step, none before the capture.
  ASSERT_EQ(ports.at_retrace_test.size(), 64u);
  // at_retrace_test[k] holds the levels after step k.
  for (std::size_t k = 1; k < 64; ++k) {
    for (std::size_t i = 0; i < 256; ++i) {
      for (std::size_t c = 0; c < 3; ++c) {
        const int expected = std::max(0, start[i][c] - static_cast<int>(k));
        ASSERT_EQ(ports.at_retrace_test[k][i][c], expected) << "after step " << k << ", entry " << i;
      }
    }
  }
  // Entry 200 holds red 63: 1 after step 62, 0 after step 63; step 64 then
  // writes the same black back.
  EXPECT_EQ(ports.at_retrace_test[62][200][0], 1);
  EXPECT_EQ(ports.at_retrace_test[63][200], (platform::DacLevels{0, 0, 0}));
}

TEST(FadeOut, EveryStepGoesThroughTheEntriesInOrderRedGreenBlue) {
  RecordingPorts ports;
  ports.Load(Varied());
  Fades fades(ports);
  fades.FadeOut();

  // 256 reads for the capture, then per step one status read and 256 entries
  // read and written.
  const std::size_t per_entry = 10;
  ASSERT_EQ(ports.log.size(), 256 * 5 + 64 * (1 + 256 * per_entry));
  for (std::size_t i = 0; i < 256; ++i) {
    EXPECT_EQ(ports.log[i * 5 + 1], (Access{true, port::kReadIndex, static_cast<std::uint8_t>(i)}));
  }
  // Step 1, right after the capture: entry 200 (63, 0, 1) becomes (62, 0, 0).
  const std::size_t step1 = 256 * 5;
  EXPECT_EQ(ports.log[step1], (Access{false, port::kInputStatus1, 0}));
  const std::vector<Access> entry0(ports.log.begin() + step1 + 1, ports.log.begin() + step1 + 1 + per_entry);
  EXPECT_EQ(entry0, EntryAccesses(0, {0, 3, 63}, {0, 2, 62}));
  const auto at200 = ports.log.begin() + static_cast<std::ptrdiff_t>(step1 + 1 + 200 * per_entry);
  EXPECT_EQ(std::vector<Access>(at200, at200 + per_entry), EntryAccesses(200, {63, 0, 1}, {62, 0, 0}));
  for (std::size_t j = 0; j < 256; ++j) {
    EXPECT_EQ(ports.log[step1 + 1 + j * per_entry + 1].value, j);
    EXPECT_EQ(ports.log[step1 + 1 + j * per_entry + 6].value, j);
  }
}

TEST(FadeIn, FromBlackEndsExactlyAtTheSavedLevelsAndNeverPassesThem) {
  RecordingPorts ports;
  ports.Load(Varied());
  ports.SetEntry(5, {0, 0, 0});
  const Dac start = ports.Levels();
  Fades fades(ports);
  fades.FadeOut();
  ports.at_retrace_test.clear();
  fades.FadeIn();

  EXPECT_EQ(ports.Levels(), start);
  ASSERT_EQ(ports.at_retrace_test.size(), 64u);
  for (std::size_t k = 1; k < 64; ++k) {
    for (std::size_t i = 0; i < 256; ++i) {
      for (std::size_t c = 0; c < 3; ++c) {
        ASSERT_EQ(ports.at_retrace_test[k][i][c], std::min<int>(start[i][c], static_cast<int>(k)))
            << "after step " << k << ", entry " << i;
      }
    }
    // A saved level of 0 stays 0 all the way.
    ASSERT_EQ(ports.at_retrace_test[k][5], (platform::DacLevels{0, 0, 0}));
  }
}

TEST(FadeIn, RaisesNothingAboveItsSavedLevelAndLowersNothing) {
  RecordingPorts ports;
  ports.Load(Varied());
  ports.SetEntry(9, {10, 20, 30});
  Fades fades(ports);
  fades.FadeOut();
  // Levels changed behind the fades' back: above, at and below the saved.
  ports.SetEntry(9, {50, 20, 4});
  fades.FadeIn();
  EXPECT_EQ(ports.vga.DacEntry(9), (platform::DacLevels{50, 20, 30}));
  EXPECT_EQ(fades.SavedPalette()[9], (ColourTriple{10, 20, 30}));
}

TEST(FadeIn, WithoutFadeOutBeforeItChangesNoEntry) {
  RecordingPorts ports;
  ports.Load(Varied());
  const Dac start = ports.Levels();
  Fades fades(ports);
  fades.FadeIn();
  EXPECT_EQ(ports.Levels(), start);
  EXPECT_EQ(ports.at_retrace_test.size(), 64u);
}

TEST(FadeOut, ASecondFadeOutWithoutFadeInCapturesBlack) {
  RecordingPorts ports;
  ports.Load(Varied());
  Fades fades(ports);
  fades.FadeOut();
  fades.FadeOut();
  for (const ColourTriple& saved : fades.SavedPalette()) EXPECT_EQ(saved, ColourTriple{});
  fades.FadeIn();
  EXPECT_TRUE(AllBlack(ports.Levels()));
}

TEST(RetraceTest, WaitsOnlyWhileBit3IsSet) {
  struct Case {
    const char* name;
    int retrace_reads;
    std::uint8_t other_bits;
    std::size_t status_reads_per_step;
  };
  const Case cases[] = {
      {"outside a retrace: one read", 0, 0x00, 1},
      {"display blank but no retrace: one read", 0, port::kDisplayBlank, 1},
      {"inside a retrace: until it ends", 3, 0x00, 4},
      {"inside a retrace with other bits set", 5, 0xF7, 6},
  };
  for (const Case& c : cases) {
    RecordingPorts ports;
    ports.Load(Varied());
    ports.retrace_reads_per_step = c.retrace_reads;
    ports.other_status_bits = c.other_bits;
    Fades fades(ports);
    fades.FadeOut();
    std::size_t status_reads = 0;
    std::size_t runs = 0;
    bool in_run = false;
    for (const Access& a : ports.log) {
      const bool status = !a.out && a.port == port::kInputStatus1;
      if (status) {
        ++status_reads;
        if (!in_run) ++runs;
      } else if (in_run) {
        // The step's DAC work begins only at the read that found bit 3 clear.
        EXPECT_EQ(
            ports.log[static_cast<std::size_t>(&a - ports.log.data()) - 1].value & port::kVerticalRetrace, 0)
            << c.name;
      }
      in_run = status;
    }
    EXPECT_EQ(runs, 64u) << c.name;
    EXPECT_EQ(status_reads, 64 * c.status_reads_per_step) << c.name;
    EXPECT_TRUE(AllBlack(ports.Levels())) << c.name;
  }
}

TEST(FadesOnTheMachine, EachNewFrameShowsTheDacTakesInKeysAndSyncsTheBusClock) {
  platform::ScriptedBackend backend;
  platform::Machine machine{backend, "verse"};
  machine.EnterGraphicsMode();
  platform::Bus& bus = machine.bus();
  Fades fades(bus);
  backend.QueueKeys("ab");
  const int presents_before = backend.presents;
  fades.FadeOut();
  const std::int64_t fade_ns = bus.bus_ns();

  // One fade lasts about a seventh of a second of bus time.
  EXPECT_GT(fade_ns, 130'000'000);
  EXPECT_LT(fade_ns, 150'000'000);
  // The display was shown at each of its eight or so frames, not once.
  EXPECT_GE(backend.presents - presents_before, 7);
  // Keys typed meanwhile wait in the keyboard for a later read.
  EXPECT_EQ(machine.keyboard().size(), 2u);
  EXPECT_EQ(machine.ReadKey(), "a");
  // The back end heard of the bus time at the last frame begun.
  EXPECT_GT(backend.bus_ns, fade_ns - 16'700'000);
  EXPECT_LE(backend.bus_ns, fade_ns);
  // What the last present showed is the black of the fade's end.
  machine.PresentIfChanged();
  EXPECT_EQ(backend.last_frame().At(1, 1).fg, (platform::Rgb{0, 0, 0}));
}

// The frames presented from `first` on that the display showed for a whole
// frame period (less the millisecond that the bus may run ahead) before the
// next replaced them, each different from the one before it. A frame that
// the next replaces at once never stood where a person could see it.
int FramesThatStood(const platform::ScriptedBackend& backend, std::size_t first, std::size_t end,
                    std::int64_t end_ns) {
  constexpr std::int64_t kStoodNs =
      platform::Vga::kFrameScaled / platform::Vga::kFrameRateCentiHz - 1'000'000;
  int stood = 0;
  for (std::size_t i = first; i < end; ++i) {
    const std::int64_t until_ns = i + 1 < backend.presented.size() ? backend.presented[i + 1].at_ns : end_ns;
    const bool differs = i == 0 || backend.presented[i].frame.cells != backend.presented[i - 1].frame.cells;
    if (differs && until_ns - backend.presented[i].at_ns >= kStoodNs) ++stood;
  }
  return stood;
}

TEST(FadesOnTheMachine, APageTurnAfterAWaitShowsEveryFrameOfBothFadesForItsPeriod) {
  // Where in its frame the bus stands when the fade-out begins: a reader's
  // wait leaves it wherever the last fade ended.
  const struct {
    const char* name;
    int phase_us;
  } cases[] = {{"at the fade's own phase", 0},
               {"a millisecond on", 1000},
               {"2.5 ms on", 2500},
               {"5 ms on", 5000},
               {"9 ms on", 9000},
               {"14 ms on", 14000}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    platform::ScriptedBackend backend;
    platform::Machine machine{backend, "verse"};
    platform::Screen& screen = machine.screen();
    machine.EnterGraphicsMode();
    Fades fades(machine.bus());
    screen.SetColour(15);
    screen.PrintLine("a page");
    fades.FadeOut();
    fades.FadeIn();
    for (int us = 0; us < c.phase_us; ++us) machine.bus().In(port::kInputStatus1);
    // The reader takes three seconds to turn the page.
    backend.QueueKeyAfter(300, "\r");
    while (machine.ReadKey().empty()) machine.WaitForKey();

    backend.keep_presented = true;
    fades.FadeOut();
    screen.Clear();
    screen.PrintLine("the next page");
    const std::size_t fade_in_first = backend.presented.size();
    fades.FadeIn();
    machine.WaitForKey(100);  // the next page stands

    EXPECT_GE(FramesThatStood(backend, 0, fade_in_first, backend.clock_ns()), 8);
    EXPECT_GE(FramesThatStood(backend, fade_in_first, backend.presented.size(), backend.clock_ns()), 8);
    ASSERT_FALSE(backend.presented.empty());
    EXPECT_EQ(backend.presented.back().frame.At(1, 1).fg, platform::kStandardColours[15])
        << "the page stands lit";
  }
}

}  // namespace
}  // namespace verse
