#pragma once
// Holds the bus time of the emulated PC to a wall clock, for the back ends:
// the bus runs as fast as the host can run it, and is held back wherever it
// would run ahead of the wall clock, so that a fade lasts as long as it did.

#include <cstdint>

namespace platform {

class BusPacer {
 public:
  // The bus may run this far ahead of the wall clock before it is held back,
  // and fall this far behind (the program waited on something else, a key)
  // before the two clocks meet anew.
  static constexpr std::int64_t kAheadNs = 1'000'000;
  static constexpr std::int64_t kBehindNs = 50'000'000;

  // The bus has reached bus_ns at wall_ns (both on clocks of their own, in
  // nanoseconds): how long the program is to be held back, 0 for not at all.
  std::int64_t HoldNs(std::int64_t bus_ns, std::int64_t wall_ns);

 private:
  bool anchored_ = false;
  std::int64_t bus_anchor_ns_ = 0;
  std::int64_t wall_anchor_ns_ = 0;
};

}  // namespace platform
