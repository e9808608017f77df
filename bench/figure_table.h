#pragma once
// The benchmark's report: one row per figure with our value, the ncurses
// reference's where there is one, the ratio between them, the goal and the
// ratio to it, and whether the goal is met. A figure that could not be
// measured stays empty and is shown as such.

#include <optional>
#include <string>
#include <vector>

namespace bench {

struct Goal {
  enum class Kind { kAtMost, kUnder, kAtLeast };
  double limit;  // NaN when it depends on a figure that could not be measured
  Kind kind;
  std::string text;  // how the issue states it, e.g. "<= 0.6 x ncurses = 318"

  bool MetBy(double value) const {
    switch (kind) {
      case Kind::kAtMost: return value <= limit;
      case Kind::kUnder: return value < limit;
      case Kind::kAtLeast: return value >= limit;
    }
    return false;
  }
};

struct Figure {
  std::string name;
  std::string unit;  // "B", "/s", "%", "ms", "s"
  std::optional<double> ours;
  std::optional<double> reference;
  std::optional<Goal> goal;
  int decimals = 1;
  std::string note;  // how it was measured, shown below the row
};

struct Verdicts {
  int met = 0;
  int missed = 0;
  int unmeasured = 0;
};

// Prints the table to stdout.
Verdicts PrintFigures(const std::vector<Figure>& figures);

}  // namespace bench
