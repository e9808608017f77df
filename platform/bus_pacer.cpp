/*
 * Measures how far bus time has run ahead of wall time since a shared anchor.
 */
#include "platform/bus_pacer.h"

namespace platform {

std::int64_t BusPacer::HoldNs(std::int64_t bus_ns, std::int64_t wall_ns) {
  const std::int64_t ahead_ns = (bus_ns - bus_anchor_ns_) - (wall_ns - wall_anchor_ns_);
  if (!anchored_ || ahead_ns < -kBehindNs) {
    // The bus takes up from now.
    anchored_ = true;
    bus_anchor_ns_ = bus_ns;
    wall_anchor_ns_ = wall_ns;
    return 0;
  }
  // A smaller lead is not lost: the anchors stay, so it keeps adding up.
  return ahead_ns > kAheadNs ? ahead_ns : 0;
}

}  // namespace platform
