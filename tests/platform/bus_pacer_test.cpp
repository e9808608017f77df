// Holding the bus to the wall clock, on plain readings.

#include "platform/bus_pacer.h"

#include <gtest/gtest.h>

namespace platform {
namespace {

constexpr std::int64_t kMs = 1'000'000;

TEST(BusPacer, HoldsTheBusBackWhereItRunsAheadOfTheWallClock) {
  BusPacer pacer;
  EXPECT_EQ(pacer.HoldNs(100 * kMs, 5000 * kMs), 0) << "the first reading sets where both stand";
  // A frame of bus time in 2 ms of the host's time: held for the other 14.7.
  EXPECT_EQ(pacer.HoldNs(116'700'000, 5002 * kMs), 14'700'000);
  // Up to a millisecond ahead goes without a hold.
  EXPECT_EQ(pacer.HoldNs(133 * kMs, 5032 * kMs), 0);
  EXPECT_EQ(pacer.HoldNs(134 * kMs, 5032 * kMs), 2 * kMs);
}

TEST(BusPacer, AfterTheProgramWaitedTheBusTakesUpFromNow) {
  BusPacer pacer;
  pacer.HoldNs(0, 0);
  // A wait for a key: the wall clock went on three seconds, the bus did not.
  EXPECT_EQ(pacer.HoldNs(20 * kMs, 3000 * kMs), 0);
  // From there the bus is held to the wall clock anew, not three seconds behind it.
  EXPECT_EQ(pacer.HoldNs(36 * kMs, 3001 * kMs), 15 * kMs);
  // Behind by less than it may fall, it keeps its anchor and catches up.
  EXPECT_EQ(pacer.HoldNs(40 * kMs, 3060 * kMs), 0);
  EXPECT_EQ(pacer.HoldNs(80 * kMs, 3061 * kMs), 0);
  EXPECT_EQ(pacer.HoldNs(120 * kMs, 3062 * kMs), 38 * kMs);
}

}  // namespace
}  // namespace platform
