#include <gtest/gtest.h>

#include <ostream>

#include <optional>

#include "rig.h"

namespace doorkit::testing {
namespace {

constexpr std::int64_t kDay = platform::ScriptedBackend::kCsPerDay;

struct PauseCase {
  std::int64_t begin_cs;
  std::int16_t seconds;
  std::int64_t want_end_cs;
};

// The scripted clock moves one hundredth per key poll and not on a time
// read, so the clock at return is the time of the end test that ended it.
// Starting the clock near midnight would look like hours of idling to the
// script, hence the longer idle limit.
class WaitSecondsEnd : public ::testing::TestWithParam<PauseCase> {};

// ctest lists each case by its values, the same in every build.
void PrintTo(const PauseCase& c, std::ostream* os) {
  *os << "begin " << c.begin_cs << " cs, " << c.seconds << " s";
}

TEST_P(WaitSecondsEnd, EndsAtTheRoundedStartPlusTheSeconds) {
  const PauseCase& c = GetParam();
  Rig rig;
  rig.backend.SetIdleLimitCs(kDay);
  rig.backend.SetClock(c.begin_cs);
  rig.kit.WaitSeconds(c.seconds);
  EXPECT_EQ(rig.backend.clock_cs(), c.want_end_cs);
}

INSTANTIATE_TEST_SUITE_P(
    Rounding, WaitSecondsEnd,
    ::testing::Values(PauseCase{Cs(100, 40), 2, Cs(102)}, PauseCase{Cs(100, 60), 2, Cs(103)},
                      PauseCase{Cs(100, 50), 2, Cs(102)}, PauseCase{Cs(101, 50), 2, Cs(104)},
                      PauseCase{Cs(100, 49), 1, Cs(101)}, PauseCase{Cs(100, 51), 1, Cs(102)},
                      // A pause of no time still makes one pass.
                      PauseCase{Cs(100, 30), 0, Cs(100, 31)}, PauseCase{Cs(100, 70), 0, Cs(101)},
                      PauseCase{Cs(100, 40), -3, Cs(100, 41)}));

INSTANTIATE_TEST_SUITE_P(
    Midnight, WaitSecondsEnd,
    ::testing::Values(PauseCase{kDay - Cs(0, 60), 2, kDay + Cs(1)},  // start 86399
                      PauseCase{kDay - Cs(0, 30), 1, kDay + Cs(1)},  // start rounds up to midnight
                      PauseCase{kDay - Cs(0, 50), 1, kDay + Cs(1)},  // 86399.50 goes to the even 86400
                      PauseCase{kDay - Cs(1, 50), 1, kDay - Cs(1)},  // 86398.50 stays at the even 86398
                      PauseCase{kDay - Cs(10), 10, kDay}));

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

class InputLineTimeOut : public ::testing::TestWithParam<TimeOutCase> {};

// ctest lists each case by its name, the same in every build.
void PrintTo(const TimeOutCase& c, std::ostream* os) { *os << c.name; }

TEST_P(InputLineTimeOut, EndsWithTheEmptyTextOnTime) {
  const TimeOutCase& c = GetParam();
  Rig rig;
  rig.backend.SetIdleLimitCs(kDay);
  rig.backend.SetClock(c.begin_cs);
  if (c.key_at_cs) rig.backend.QueueKeyAt(*c.key_at_cs, c.key);
  std::int16_t max_length = 28;

  EXPECT_EQ(rig.kit.InputLine("", c.timeout_s, max_length), "");
  EXPECT_EQ(rig.backend.clock_cs(), c.want_end_cs);
  EXPECT_EQ(rig.machine.screen().cursor_row(), 1) << "a time-out writes no new line";
}

INSTANTIATE_TEST_SUITE_P(
    Cases, InputLineTimeOut,
    ::testing::Values(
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
    [](const ::testing::TestParamInfo<TimeOutCase>& param_info) { return std::string(param_info.param.name); });

}  // namespace
}  // namespace doorkit::testing
