// The emulated clock on plain readings: the time of day moves with the
// monotonic clock from the start, turns back only at its own midnight, and
// the date moves on there.

#include "platform/terminal/day_clock.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <ostream>
#include <string>

namespace platform::term {
namespace {

constexpr std::int64_t kMs = 1'000'000;
constexpr std::int64_t kS = 1000 * kMs;

std::string Text(const CivilTime& t) {
  char buffer[48];
  std::snprintf(buffer, sizeof buffer, "%04d-%02d-%02d %02d:%02d:%02d.%02d", t.year, t.month, t.day, t.hour,
                t.minute, t.second, t.centisecond);
  return buffer;
}

CivilTime At(int year, int month, int day, int hour, int minute, int second) {
  CivilTime t;
  t.year = year;
  t.month = month;
  t.day = day;
  t.hour = hour;
  t.minute = minute;
  t.second = second;
  return t;
}

struct ClockCase {
  const char* name;
  CivilTime start;
  std::int64_t start_nanosecond;
  std::int64_t elapsed_ns;  // on the monotonic clock since the start
  const char* want;
};

void PrintTo(const ClockCase& c, std::ostream* os) { *os << c.name; }

class DayClockReading : public ::testing::TestWithParam<ClockCase> {};

TEST_P(DayClockReading, FollowsTheMonotonicClockFromTheStart) {
  const ClockCase& c = GetParam();
  // The monotonic clock reads anything at the start; only its steps count.
  const std::int64_t monotonic_start = 123'456'789'000;
  DayClock clock(c.start, c.start_nanosecond, monotonic_start);
  EXPECT_EQ(Text(clock.At(monotonic_start + c.elapsed_ns)), c.want);
}

INSTANTIATE_TEST_SUITE_P(
    Readings, DayClockReading,
    ::testing::Values(
        ClockCase{"AtTheStart", At(2026, 3, 29, 1, 59, 58), 340 * kMs, 0, "2026-03-29 01:59:58.34"},
        // Hundredths are whole: 9.999 ms short of one still reads the last.
        ClockCase{"HundredthsAreCutNotRounded", At(2026, 3, 29, 1, 59, 58), 340 * kMs, 9 * kMs + 999'999,
                  "2026-03-29 01:59:58.34"},
        // The hour the wall clock skips for daylight-saving time is not skipped.
        ClockCase{"OnThroughADaylightSavingChange", At(2026, 3, 29, 1, 59, 58), 340 * kMs, 3 * kS,
                  "2026-03-29 02:00:01.34"},
        ClockCase{"MidnightTurnsItBackAndTheDateOn", At(2026, 12, 31, 23, 59, 59), 500 * kMs, 600 * kMs,
                  "2027-01-01 00:00:00.10"},
        ClockCase{"TheEndOfFebruaryInALeapYear", At(2028, 2, 28, 23, 0, 0), 0, 3600 * kS,
                  "2028-02-29 00:00:00.00"},
        ClockCase{"DaysOnEnd", At(2026, 12, 21, 12, 0, 0), 0, (3 * 86400 + 3600) * kS,
                  "2026-12-24 13:00:00.00"},
        // A leap second at the start reads as :59, and the clock goes on from there.
        ClockCase{"ALeapSecondAtTheStart", At(2016, 12, 31, 23, 59, 60), 500 * kMs, 400 * kMs,
                  "2016-12-31 23:59:59.90"},
        // The monotonic clock does not go back, a reading before the start is the start.
        ClockCase{"AReadingBeforeTheStart", At(2026, 6, 1, 8, 0, 0), 0, -5 * kS, "2026-06-01 08:00:00.00"}),
    [](const ::testing::TestParamInfo<ClockCase>& param_info) { return std::string(param_info.param.name); });

TEST(DayClock, NothingButItsOwnMidnightTurnsTheTimeOfDayBack) {
  DayClock clock(At(2026, 10, 25, 2, 59, 0), 0, 0);
  std::int64_t last_cs = -1;
  int turns = 0;
  // A day and a half in steps of 7.3 s, through the night that the wall clock
  // would set back by an hour.
  for (std::int64_t ns = 0; ns < 36 * 3600 * kS; ns += 7300 * kMs) {
    const CivilTime t = clock.At(ns);
    const std::int64_t cs = ((t.hour * 60 + t.minute) * 60 + t.second) * 100 + t.centisecond;
    if (cs < last_cs) {
      ++turns;
      EXPECT_EQ(Text(t).substr(0, 10), "2026-10-26") << "the date moves on with the turn";
    }
    last_cs = cs;
  }
  EXPECT_EQ(turns, 1);
}

}  // namespace
}  // namespace platform::term
