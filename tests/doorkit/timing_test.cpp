#include <gtest/gtest.h>

#include <optional>
#include <ostream>
#include <string>
#include <tuple>
#include <vector>

#include "rig.h"

namespace doorkit::testing {
namespace {

constexpr std::int64_t kDay = platform::ScriptedBackend::kCsPerDay;

// Every rule of time holds alike whether a waiting program is woken only by
// a key and its deadline (no port open) or also looks at a caller's line
// every hundredth (a port whose driver cannot wake it).
enum class Line { kPortOpen, kNoPort };

std::string LineName(Line line) { return line == Line::kPortOpen ? "PortOpen" : "NoPort"; }
void PrintTo(Line line, std::ostream* os) { *os << LineName(line); }

void Connect(Rig& rig, Line line) {
  if (line == Line::kNoPort) rig.machine.SetSerialDriver(nullptr);
}

struct PauseCase {
  const char* name;
  std::int64_t begin_cs;
  std::int16_t seconds;
  std::int64_t want_end_cs;
};

void PrintTo(const PauseCase& c, std::ostream* os) { *os << c.name; }

// The scripted clock moves one hundredth per key poll and not on a time
// read, so the clock at return is the time of the end test that ended it.
// Starting the clock near midnight would look like hours of idling to the
// script, hence the longer idle limit.
class WaitSecondsEnd : public ::testing::TestWithParam<std::tuple<PauseCase, Line>> {};

TEST_P(WaitSecondsEnd, EndsAtTheRoundedStartPlusTheSeconds) {
  const auto& [c, line] = GetParam();
  Rig rig;
  Connect(rig, line);
  rig.backend.SetIdleLimitCs(kDay);
  rig.backend.SetClock(c.begin_cs);
  rig.kit.WaitSeconds(c.seconds);
  EXPECT_EQ(rig.backend.clock_cs(), c.want_end_cs);
}

std::string PauseCaseName(const ::testing::TestParamInfo<std::tuple<PauseCase, Line>>& param_info) {
  return std::string(std::get<0>(param_info.param).name) + LineName(std::get<1>(param_info.param));
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(
    Rounding, WaitSecondsEnd,
    ::testing::Combine(
        ::testing::Values(PauseCase{"Begun100_40For2", Cs(100, 40), 2, Cs(102)},
                          PauseCase{"Begun100_60For2", Cs(100, 60), 2, Cs(103)},
                          PauseCase{"Begun100_50For2", Cs(100, 50), 2, Cs(102)},
                          PauseCase{"Begun101_50For2", Cs(101, 50), 2, Cs(104)},
                          PauseCase{"Begun100_49For1", Cs(100, 49), 1, Cs(101)},
                          PauseCase{"Begun100_51For1", Cs(100, 51), 1, Cs(102)},
                          // A pause of no time still makes one pass.
                          PauseCase{"ZeroMakesOnePass", Cs(100, 30), 0, Cs(100, 31)},
                          PauseCase{"ZeroWithStartAhead", Cs(100, 70), 0, Cs(101)},
                          PauseCase{"NegativeMakesOnePass", Cs(100, 40), -3, Cs(100, 41)}),
        ::testing::Values(Line::kPortOpen, Line::kNoPort)),
    PauseCaseName);
// clang-format on

// clang-format off
INSTANTIATE_TEST_SUITE_P(
    Midnight, WaitSecondsEnd,
    ::testing::Combine(
        ::testing::Values(PauseCase{"EndAfterMidnight", kDay - Cs(0, 60), 2, kDay + Cs(1)},  // start 86399
                          // start rounds up to midnight
                          PauseCase{"StartRoundedToMidnight", kDay - Cs(0, 30), 1, kDay + Cs(1)},
                          // 86399.50 goes to the even 86400
                          PauseCase{"HalfToTheEvenMidnight", kDay - Cs(0, 50), 1, kDay + Cs(1)},
                          // 86398.50 stays at the even 86398
                          PauseCase{"HalfToTheEvenBefore", kDay - Cs(1, 50), 1, kDay - Cs(1)},
                          PauseCase{"EndAtMidnight", kDay - Cs(10), 10, kDay}),
        ::testing::Values(Line::kPortOpen, Line::kNoPort)),
    PauseCaseName);
// clang-format on

TEST(WaitSeconds, KeysTypedDuringThePauseAreGone) {
  Rig rig;
  rig.backend.SetClock(Cs(100, 40));
  rig.backend.QueueKeys("ab");
  rig.backend.QueueKeyAt(Cs(101), "c");
  rig.line.received = {'r'};
  rig.backend.QueueKeyAt(Cs(103), "d");

  rig.kit.WaitSeconds(2);

  KeyText next;
  while (next.empty()) next = rig.kit.GetKey();
  EXPECT_EQ(next, "d");
  EXPECT_TRUE(rig.line.received.empty());
}

struct TimeOutCase {
  const char* name;
  std::int64_t begin_cs;
  std::int16_t timeout_s;
  std::optional<std::int64_t> key_at_cs;  // one key, refused or accepted
  KeyText key;
  std::int64_t want_end_cs;
};

void PrintTo(const TimeOutCase& c, std::ostream* os) { *os << c.name; }

class InputLineTimeOut : public ::testing::TestWithParam<std::tuple<TimeOutCase, Line>> {};

TEST_P(InputLineTimeOut, EndsWithTheEmptyTextOnTime) {
  const auto& [c, line] = GetParam();
  Rig rig;
  Connect(rig, line);
  rig.backend.SetIdleLimitCs(kDay);
  rig.backend.SetClock(c.begin_cs);
  if (c.key_at_cs) rig.backend.QueueKeyAt(*c.key_at_cs, c.key);
  std::int16_t max_length = 28;

  EXPECT_EQ(rig.kit.InputLine("", c.timeout_s, max_length), "");
  EXPECT_EQ(rig.backend.clock_cs(), c.want_end_cs);
  EXPECT_EQ(rig.machine.screen().cursor_row(), 1) << "a time-out writes no new line";
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(
    Cases, InputLineTimeOut,
    ::testing::Combine(::testing::Values(
        TimeOutCase{"Begun100_40", Cs(100, 40), 2, std::nullopt, "", Cs(102)},
        TimeOutCase{"Begun100_60", Cs(100, 60), 2, std::nullopt, "", Cs(103)},
        TimeOutCase{"Begun100_50", Cs(100, 50), 2, std::nullopt, "", Cs(102)},
        TimeOutCase{"Begun101_50", Cs(101, 50), 2, std::nullopt, "", Cs(104)},
        // The test comes before the first key read.
        TimeOutCase{"ZeroEndsAtOnce", Cs(100, 30), 0, std::nullopt, "", Cs(100, 30)},
        TimeOutCase{"ZeroWithStartAhead", Cs(100, 70), 0, std::nullopt, "", Cs(101)},
        TimeOutCase{"NegativeEndsAtOnce", Cs(100, 70), -1, std::nullopt, "", Cs(100, 70)},
        TimeOutCase{"TypedKeyRestarts", Cs(100, 40), 10, Cs(105), "a", Cs(115)},
        TimeOutCase{"KeyAtOddHalfRestartsAtEven", Cs(100, 40), 10, Cs(105, 50), "a", Cs(116)},
        TimeOutCase{"KeyAtEvenHalfRestartsThere", Cs(100, 40), 10, Cs(104, 50), "a", Cs(114)},
        TimeOutCase{"RefusedKeyRestarts", Cs(100, 40), 10, Cs(105), "\x1b", Cs(115)},
        TimeOutCase{"BackspaceOnEmptyRestarts", Cs(100, 40), 10, Cs(105), "\b", Cs(115)},
        TimeOutCase{"AcrossMidnight", kDay - Cs(0, 60), 2, std::nullopt, "", kDay + Cs(1)},
        TimeOutCase{"StartRoundedToMidnight", kDay - Cs(0, 30), 1, std::nullopt, "", kDay + Cs(1)},
        TimeOutCase{"KeyJustBeforeMidnight", kDay - Cs(10), 10, kDay - Cs(0, 40), "a", kDay + Cs(10)},
        TimeOutCase{"AppTimeOut", Cs(100), 1800, std::nullopt, "", Cs(1900)}),
                       ::testing::Values(Line::kPortOpen, Line::kNoPort)),
    [](const ::testing::TestParamInfo<std::tuple<TimeOutCase, Line>>& param_info) {
      return std::string(std::get<0>(param_info.param).name) + LineName(std::get<1>(param_info.param));
    });
// clang-format on

// A waiting program blocks until a key or its deadline, not in a loop of
// polls: on the scripted clock a poll loop would poll once a hundredth.
TEST(Waiting, APauseAndAFieldWaitOnceForTheirEndAndOnceForEachKey) {
  const struct {
    const char* name;
    bool field;                              // a field with a time-out of 1800 s, else a pause of 2 s
    std::vector<std::int64_t> key_after_cs;  // keys, each this long after the one before
    int want_waits;
  } cases[] = {
      {"pause, no key", false, {}, 1},
      {"pause, three keys dropped", false, {20, 30, 40}, 4},
      {"field, no key", true, {}, 1},
      {"field, a key every minute then Enter", true, {6000, 6000, 6000}, 3},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Rig rig;
    rig.machine.SetSerialDriver(nullptr);
    rig.backend.SetClock(Cs(100));
    for (std::size_t i = 0; i < c.key_after_cs.size(); ++i) {
      rig.backend.QueueKeyAfter(c.key_after_cs[i], c.field && i + 1 == c.key_after_cs.size() ? "\r" : "a");
    }
    std::int16_t max_length = 28;
    if (c.field) {
      rig.kit.InputLine("", 1800, max_length);
    } else {
      rig.kit.WaitSeconds(2);
    }
    EXPECT_EQ(rig.backend.waits, c.want_waits);
    // A poll before each wait and the one that finds the key.
    EXPECT_LE(rig.backend.polls, 2 * c.want_waits);
  }
}

TEST(Waiting, WithAPortOpenTheCallersLineIsSeenWithinAHundredth) {
  // The fake driver cannot wake a wait, so a waiting field looks at it every
  // hundredth: what the caller sends shows as soon as a poll loop saw it.
  Rig rig;
  rig.backend.SetClock(Cs(100));
  bool sent = false;
  rig.backend.SetPollHook([&] {
    if (!sent && rig.backend.clock_cs() >= Cs(105)) {
      rig.line.received = {'h', 'i', '\r'};
      sent = true;
    }
  });
  std::int16_t max_length = 28;
  EXPECT_EQ(rig.kit.InputLine("", 1800, max_length), "hi");
  EXPECT_EQ(rig.Row(1), "hi");
  // One byte a pass, the first in the poll that found it.
  EXPECT_LE(rig.backend.clock_cs(), Cs(105) + 2);
}

}  // namespace
}  // namespace doorkit::testing
