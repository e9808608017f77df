// How `app` does on a pseudo-terminal: start to the full menu, one mark move
// (bytes written and time from key to output), CPU while it waits at the
// menu, in the door kit's line input and in its timed pause, and the time
// from a typed key to its echo.

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "testsupport/pty_harness.h"

namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

bool MenuShown(const pty::VtScreen& screen) {
  return screen.RowUtf8(10).rfind(": [ ] Distro", 0) == 0 && screen.Char(3, 4) == U'x';
}

double Ms(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

struct Stats {
  double median, max;
};
Stats Summarise(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return {values[values.size() / 2], values.back()};
}

// CPU time the process has used, in nanoseconds: schedstat where the kernel
// keeps it, else the clock ticks of stat.
std::optional<double> CpuNs(pid_t pid) {
  std::ifstream schedstat("/proc/" + std::to_string(pid) + "/schedstat");
  double ns = 0;
  if (schedstat >> ns) return ns;
  std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
  std::string line;
  if (!std::getline(stat, line)) return std::nullopt;
  auto close = line.rfind(')');
  if (close == std::string::npos) return std::nullopt;
  std::vector<std::string> fields;
  std::string field;
  for (char c : line.substr(close + 2)) {
    if (c == ' ') {
      fields.push_back(field);
      field.clear();
    } else {
      field.push_back(c);
    }
  }
  if (fields.size() < 13) return std::nullopt;
  double ticks = std::stod(fields[11]) + std::stod(fields[12]);  // utime, stime
  return ticks * 1e9 / static_cast<double>(sysconf(_SC_CLK_TCK));
}

const char* Verdict(bool met) { return met ? "goal met" : "GOAL MISSED"; }

// Runs `wait` and reports the share of one core that the process used
// meanwhile; false when the goal of under 1% was missed.
template <typename Wait>
bool ReportCpu(const char* label, pid_t pid, Wait wait) {
  auto cpu_before = CpuNs(pid);
  auto begin = Clock::now();
  if (!wait()) {
    std::printf("%s: the program did not get there\n", label);
    return false;
  }
  auto cpu_after = CpuNs(pid);
  double wall_ns = std::chrono::duration<double, std::nano>(Clock::now() - begin).count();
  if (!cpu_before || !cpu_after) {
    std::printf("%s: cannot be read from /proc\n", label);
    return true;
  }
  double percent = 100.0 * (*cpu_after - *cpu_before) / wall_ns;
  std::printf("%-20s %.3f%% of one core over %.1f s (goal < 1%%): %s\n", label, percent, wall_ns / 1e9,
              Verdict(percent < 1));
  return percent < 1;
}

}  // namespace

int main() {
  std::string app = pty::BinaryPath("app");
  std::string folder = "/tmp";
  bool all_met = true;

  // (a) start to the full menu
  std::vector<double> start_ms;
  for (int run = 0; run < 20; ++run) {
    auto begin = Clock::now();
    pty::PtyProcess process({.argv = {app}, .cwd = folder, .env = {}});
    if (!process.WaitFor(MenuShown, 5s)) {
      std::fprintf(stderr, "app showed no menu\n");
      return 1;
    }
    start_ms.push_back(Ms(Clock::now() - begin));
  }
  Stats start = Summarise(start_ms);
  all_met &= start.max < 20;
  std::printf("start to full menu:  median %.2f ms, max %.2f ms (goal < 20 ms): %s\n", start.median, start.max,
              Verdict(start.max < 20));

  pty::PtyProcess process({.argv = {app}, .cwd = folder, .env = {}});
  if (!process.WaitFor(MenuShown, 5s)) return 1;

  // (b) one mark move
  std::vector<double> move_ms, move_bytes;
  for (int move = 0; move < 200; ++move) {
    int to_row = move % 2 == 0 ? 4 : 3;
    process.Drain(2ms);
    process.ClearRawOutput();
    auto begin = Clock::now();
    process.Send(move % 2 == 0 ? "\x1b[B" : "\x1b[A");
    if (!process.WaitFor([to_row](const pty::VtScreen& s) { return s.Char(to_row, 4) == U'x'; }, 2s)) {
      std::fprintf(stderr, "the mark did not move\n");
      return 1;
    }
    move_ms.push_back(Ms(Clock::now() - begin));
    process.Drain(3ms);  // anything that came after the mark
    move_bytes.push_back(static_cast<double>(process.raw_output().size()));
  }
  Stats latency = Summarise(move_ms);
  Stats bytes = Summarise(move_bytes);
  all_met &= latency.median < 2 && bytes.max <= 64;
  std::printf("mark move, bytes:    median %.0f, max %.0f (goal <= 64): %s\n", bytes.median, bytes.max,
              Verdict(bytes.max <= 64));
  std::printf("mark move, latency:  median %.3f ms, max %.3f ms (goal < 2 ms): %s\n", latency.median, latency.max,
              Verdict(latency.median < 2));

  // (c) CPU while waiting at the menu
  all_met &= ReportCpu("CPU waiting at menu:", process.pid(), [&] {
    process.Drain(2s);
    return true;
  });

  // (d) the line input: CPU while no key comes, and key to echo
  process.Send("\r");  // the page of the marked category, Ansi
  if (!process.WaitForText("Ansi Application", 2s)) return 1;
  process.Drain(50ms);
  all_met &= ReportCpu("CPU in line input:", process.pid(), [&] {
    process.Drain(2s);
    return true;
  });
  std::vector<double> echo_ms;
  for (int key = 0; key < 100; ++key) {
    bool typing = key % 2 == 0;  // a letter, then Backspace to take it away again
    process.Drain(2ms);
    auto sent = Clock::now();
    process.Send(typing ? "a" : "\x7f");
    char32_t want = typing ? U'a' : U' ';
    if (!process.WaitFor([want](const pty::VtScreen& s) { return s.Char(3, 18) == want; }, 2s)) {
      std::fprintf(stderr, "the key was not echoed\n");
      return 1;
    }
    echo_ms.push_back(Ms(Clock::now() - sent));
  }
  Stats echo = Summarise(echo_ms);
  all_met &= echo.median < 2;
  std::printf("key to echo:         median %.3f ms, max %.3f ms (goal < 2 ms): %s\n", echo.median, echo.max,
              Verdict(echo.median < 2));

  // (e) the timed pause at the end of the page: CPU over its one second
  process.Send("\r\r\r\r");  // alias, real name, years, pieces
  if (!process.WaitFor([](const pty::VtScreen& s) { return s.RowUtf8(7).rfind("Email Address", 0) == 0; }, 2s)) {
    return 1;
  }
  process.Drain(50ms);
  all_met &= ReportCpu("CPU in timed pause:", process.pid(), [&] {
    process.Send("\r");  // the e-mail address: the pause begins
    return process.WaitFor(MenuShown, 3s);
  });
  return all_met ? 0 : 1;
}
