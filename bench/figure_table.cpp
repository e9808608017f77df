/*
 * Turns a list of figures into a printed table and a tally of verdicts. Each figure becomes one
 * row, with its note below, and is judged on its unrounded value, so the rounded text never
 * decides a verdict.
 */
#include "figure_table.h"

#include <cmath>
#include <cstdio>

namespace bench {
namespace {

std::string Number(double value, int decimals) {
  char text[32];
  // Text beyond 31 characters is cut off, not written past the buffer.
  std::snprintf(text, sizeof text, "%.*f", decimals, value);
  return text;
}

// a / b, shown so that a zero on either side still reads plainly.
std::string Ratio(double a, double b) {
  if (b == 0) return a == 0 ? "=" : "inf";
  double ratio = a / b;
  // 318 against 530 gives "0.60x", 25 against 2 gives "12.5x".
  return Number(ratio, ratio < 10 ? 2 : 1) + "x";
}

}  // namespace

Verdicts PrintFigures(const std::vector<Figure>& figures) {
  Verdicts verdicts;
  std::printf("%-50s %12s %12s %8s  %-22s %8s  %s\n", "figure", "ours", "ncurses", "/ncurses", "goal",
              "/goal", "verdict");
  for (const Figure& f : figures) {
    std::string ours = f.ours ? Number(*f.ours, f.decimals) + " " + f.unit : "n/a";
    std::string reference = f.reference ? Number(*f.reference, f.decimals) + " " + f.unit : "-";
    std::string to_reference = f.ours && f.reference ? Ratio(*f.ours, *f.reference) : "-";
    std::string goal = "-", to_goal = "-", verdict = "-";
    if (f.goal) goal = f.goal->text;
    if (f.goal && f.ours && !std::isnan(f.goal->limit)) {
      to_goal = Ratio(*f.ours, f.goal->limit);
      bool met = f.goal->MetBy(*f.ours);
      verdict = met ? "PASS" : "FAIL";
      ++(met ? verdicts.met : verdicts.missed);
    } else if (f.goal || !f.ours) {
      // Reached when our value is absent or the goal's limit is NaN. A measured figure without a
      // goal keeps "-" and enters no count.
      verdict = "NOT MEASURED";
      ++verdicts.unmeasured;
    }
    std::printf("%-50s %12s %12s %8s  %-22s %8s  %s\n", f.name.c_str(), ours.c_str(), reference.c_str(),
                to_reference.c_str(), goal.c_str(), to_goal.c_str(), verdict.c_str());
    if (!f.note.empty()) std::printf("    %s\n", f.note.c_str());
  }
  return verdicts;
}

}  // namespace bench
