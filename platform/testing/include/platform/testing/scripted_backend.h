#pragma once
// The back end that tests drive: keys queued by the test, a clock the test
// controls, files in a temporary folder, and every frame kept for reading.

#include <cstdint>
#include <functional>
#include <map>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/backend.h"
#include "platform/bus_pacer.h"
#include "testsupport/temp_folder.h"

namespace platform {

// Thrown when a program waits for input that the script will never give.
struct ScriptExhausted : std::runtime_error {
  using std::runtime_error::runtime_error;
};

class ScriptedBackend final : public Backend {
 public:
  static constexpr std::int64_t kCsPerDay = 24LL * 60 * 60 * 100;

  ScriptedBackend();
  ~ScriptedBackend() override;
  ScriptedBackend(const ScriptedBackend&) = delete;
  ScriptedBackend& operator=(const ScriptedBackend&) = delete;

  // Keys that are waiting at once, in order; each byte of `chars` is one key.
  void QueueKeys(std::string_view chars);
  void QueueKey(KeyText key);
  // A key that arrives when the clock reaches `at_cs` (hundredths since
  // midnight of day 0; later days count on past kCsPerDay).
  void QueueKeyAt(std::int64_t at_cs, KeyText key);
  // Keys that arrive `after_cs` after the last key arrived (or the clock now).
  void QueueKeyAfter(std::int64_t after_cs, KeyText key);
  std::size_t pending_keys() const { return immediate_.size() - immediate_next_ + timed_.size(); }

  // The clock, in hundredths since midnight of day 0; the date of day 0 is
  // 2026-12-21. It stands for the wall clock: the bus is held to it as a
  // real back end holds it, so a fade takes its time on it too.
  void SetClock(std::int64_t cs) { clock_ns_ = cs * kNsPerCs; }
  std::int64_t clock_cs() const { return clock_ns_ / kNsPerCs; }
  std::int64_t clock_ns() const { return clock_ns_; }
  void AdvanceClock(std::int64_t cs) { clock_ns_ += cs * kNsPerCs; }
  // How far the clock moves on every read of the time and every input poll.
  // A wait for a key moves it on to the wait's end or to the next timed key,
  // and the poll after it takes no time of its own: the wait stands for the
  // polls that a program made while it waited, and the program sees the key
  // or its deadline at the time it would have then.
  void SetClockStepCs(std::int64_t per_time_read, std::int64_t per_poll) {
    step_per_read_ = per_time_read;
    step_per_poll_ = per_poll;
  }
  // A program idle this long (in hundredths) with no key left to come is
  // taken to wait for ever.
  void SetIdleLimitCs(std::int64_t cs) { idle_limit_cs_ = cs; }
  // Called on each input poll, before keys are delivered; not on a wait.
  void SetPollHook(std::function<void()> hook) { poll_hook_ = std::move(hook); }

  // Settings of the world the program runs in.
  bool stdin_redirected = false;
  bool stdout_redirected = false;
  bool graphics_available = true;

  // What the program did.
  std::string stdout_bytes;
  int beeps = 0;
  int presents = 0;
  bool in_graphics = false;
  int graphics_entries = 0;
  std::string report_after_end;
  std::int64_t bus_ns = 0;  // the bus time last synced
  int polls = 0;            // input polls that do not wait
  int waits = 0;            // waits for a key
  const Frame& last_frame() const { return last_frame_; }
  // Every frame presented, with the clock when it was, once asked for.
  struct Presented {
    Frame frame;
    std::int64_t at_ns;
  };
  bool keep_presented = false;
  std::vector<Presented> presented;

  // Backend
  void PumpInput(KeyQueue& keys) override;
  void WaitForInput(KeyQueue& keys, std::optional<std::int64_t> max_ms, int wake_fd) override;
  void Present(const Frame& frame) override;
  CivilTime Now() override;
  bool StdinRedirected() const override { return stdin_redirected; }
  bool StdoutRedirected() const override { return stdout_redirected; }
  void WriteStdout(std::string_view bytes) override { stdout_bytes.append(bytes); }
  void Beep() override { ++beeps; }
  bool EnterGraphicsMode() override;
  void LeaveGraphicsMode() override { in_graphics = false; }
  void SyncBusTime(std::int64_t ns) override;
  void ReportAfterEnd(std::string_view report) override { report_after_end = report; }
  std::string WorkingDirectory() const override { return folder_.path(); }

  const std::string& folder() const { return folder_.path(); }

 private:
  static constexpr std::int64_t kNsPerCs = 10'000'000;

  // Throws ScriptExhausted once the program has idled past the limit with no
  // key left to come.
  void CheckIdle() const;

  testsupport::TempFolder folder_;
  std::vector<KeyText> immediate_;
  std::size_t immediate_next_ = 0;
  std::multimap<std::int64_t, KeyText> timed_;
  std::int64_t clock_ns_ = 12LL * 60 * 60 * 100 * kNsPerCs;  // noon
  std::int64_t step_per_read_ = 0;
  std::int64_t step_per_poll_ = 1;
  std::int64_t idle_limit_cs_ = 3LL * 60 * 60 * 100;
  std::int64_t last_key_cs_ = 0;
  bool waited_ = false;  // the next poll's time was taken by a wait
  BusPacer pacer_;
  std::function<void()> poll_hook_;
  Frame last_frame_;
};

}  // namespace platform
