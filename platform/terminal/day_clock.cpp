/*
 * Turns a monotonic reading into a local date and time by adding the time elapsed to a fixed
 * start. The constructor stores the start as a day number and nanoseconds since midnight, and At
 * changes no state, so readings may be asked for in any order.
 */
#include "platform/terminal/day_clock.h"

#include <algorithm>
#include <chrono>

namespace platform::term {

DayClock::DayClock(CivilTime start, std::int64_t start_nanosecond, std::int64_t start_monotonic_ns)
    : start_monotonic_ns_(start_monotonic_ns) {
  using namespace std::chrono;
  const year_month_day date{year{start.year}, month{static_cast<unsigned>(start.month)},
                            day{static_cast<unsigned>(start.day)}};
  start_day_ = sys_days{date}.time_since_epoch().count();
  // A leap second's 60 becomes 59, so the start stays within its day.
  const std::int64_t second = std::min(start.second, 59);
  start_ns_ = ((std::int64_t{start.hour} * 60 + start.minute) * 60 + second) * 1'000'000'000 +
              std::clamp<std::int64_t>(start_nanosecond, 0, 999'999'999);
}

CivilTime DayClock::At(std::int64_t monotonic_ns) const {
  using namespace std::chrono;
  // The monotonic clock never goes back; a reading before the start is the start.
  const std::int64_t since_midnight =
      start_ns_ + std::max<std::int64_t>(monotonic_ns - start_monotonic_ns_, 0);
  // Whole days carry into the date: a start at 23:59:59 plus 2 s is 86,401 s, which gives the next
  // day and 100 cs, or 00:00:01.00.
  const std::int64_t day_number = start_day_ + since_midnight / kNsPerDay;
  const std::int64_t cs = since_midnight % kNsPerDay / 10'000'000;
  const year_month_day date{sys_days{days{static_cast<days::rep>(day_number)}}};
  CivilTime t;
  t.year = static_cast<int>(date.year());
  t.month = static_cast<int>(static_cast<unsigned>(date.month()));
  t.day = static_cast<int>(static_cast<unsigned>(date.day()));
  t.hour = static_cast<int>(cs / 360'000);
  t.minute = static_cast<int>(cs / 6000 % 60);
  t.second = static_cast<int>(cs / 100 % 60);
  t.centisecond = static_cast<int>(cs % 100);
  return t;
}

}  // namespace platform::term
