#pragma once
// What the kernel counts for a process, summed over its threads: how often
// it was switched off a processor (each sleep and each wake-up after it
// shows there) and how much processor time it has used.

#include <sys/types.h>

#include <cstdint>
#include <optional>

namespace bench {

struct ProcCounters {
  std::int64_t context_switches = 0;  // voluntary and nonvoluntary
  double cpu_ns = 0;
};

// Nothing when the process is gone or /proc cannot be read.
std::optional<ProcCounters> ReadProcCounters(pid_t pid);

}  // namespace bench
