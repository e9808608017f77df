#pragma once
// The emulated PC's clock: the local date and time of day read once, at the
// start, and from then on moved by the monotonic clock, so that only its own
// midnight turns the time of day back, and a step of the wall clock (a change
// of daylight-saving time, a correction) changes no wait that is running.
// No I/O: the caller reads the clocks, so the class is tested on plain values.

#include <cstdint>

#include "platform/backend.h"

namespace platform::term {

class DayClock {
 public:
  static constexpr std::int64_t kNsPerDay = 24LL * 60 * 60 * 1'000'000'000;

  // start: the local date and time of day at the start, to the nanosecond
  // within its second (a leap second is taken as :59); start_monotonic_ns:
  // the monotonic clock's reading at the same moment.
  DayClock(CivilTime start, std::int64_t start_nanosecond, std::int64_t start_monotonic_ns);

  // The date and time of day when the monotonic clock reads monotonic_ns.
  CivilTime At(std::int64_t monotonic_ns) const;

 private:
  std::int64_t start_day_;  // days since 1970-01-01 of the start's date
  std::int64_t start_ns_;   // nanoseconds since that date's midnight
  std::int64_t start_monotonic_ns_;
};

}  // namespace platform::term
