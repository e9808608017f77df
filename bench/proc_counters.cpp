/*
 * Reads a process's context switches and processor time from /proc, one thread at a time, and adds
 * them up. A thread counts only if both readings succeed, so the two totals cover the same
 * threads.
 */
#include "proc_counters.h"

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace bench {
namespace {

std::optional<std::int64_t> SwitchesOf(const std::filesystem::path& task) {
  std::ifstream status(task / "status");
  std::string line;
  std::int64_t total = 0;
  int found = 0;
  while (std::getline(status, line)) {
    for (const char* name : {"voluntary_ctxt_switches:", "nonvoluntary_ctxt_switches:"}) {
      // Matches only at the start of the line, so the "nonvoluntary" line isn't also counted as
      // "voluntary".
      if (line.rfind(name, 0) == 0) {
        total += std::stoll(line.substr(std::string(name).size()));
        ++found;
      }
    }
  }
  // Both counters must be present; a file that can't be opened leaves found at 0.
  if (found != 2) return std::nullopt;
  return total;
}

// The time on a processor: schedstat has it in nanoseconds where the kernel
// keeps it; stat has it in clock ticks always.
std::optional<double> CpuNsOf(const std::filesystem::path& task) {
  std::ifstream schedstat(task / "schedstat");
  double ns = 0;
  if (schedstat >> ns) return ns;
  std::ifstream stat(task / "stat");
  std::string line;
  if (!std::getline(stat, line)) return std::nullopt;
  // The command name before this parenthesis may itself hold spaces or parentheses, so fields are
  // counted from the last one.
  auto close = line.rfind(')');
  if (close == std::string::npos) return std::nullopt;
  std::istringstream fields(line.substr(close + 2));
  std::vector<std::string> values;
  for (std::string value; fields >> value;) values.push_back(value);
  if (values.size() < 13) return std::nullopt;
  // values[0] is the state, field 3 of stat, so indexes 11 and 12 are fields 14 and 15.
  double ticks = std::stod(values[11]) + std::stod(values[12]);  // utime, stime
  // At 100 ticks per second, 5 ticks become 50,000,000 ns.
  return ticks * 1e9 / static_cast<double>(sysconf(_SC_CLK_TCK));
}

}  // namespace

std::optional<ProcCounters> ReadProcCounters(pid_t pid) {
  std::error_code error;
  std::filesystem::directory_iterator tasks("/proc/" + std::to_string(pid) + "/task", error);
  if (error) return std::nullopt;
  ProcCounters sum;
  int threads = 0;
  for (const auto& task : tasks) {
    auto switches = SwitchesOf(task.path());
    auto cpu_ns = CpuNsOf(task.path());
    if (!switches || !cpu_ns) continue;  // a thread that ended meanwhile
    sum.context_switches += *switches;
    sum.cpu_ns += *cpu_ns;
    ++threads;
  }
  if (threads == 0) return std::nullopt;
  return sum;
}

}  // namespace bench
