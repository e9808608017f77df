/*
 * Plays a test's key script against a simulated clock that moves only when the test or the
 * program's own calls move it. Polls deliver the keys that are due, and waits jump the clock ahead
 * so that the next poll finds them. Both measure idleness from the last poll that saw a key, and
 * throw once the script can give no more.
 */
#include "platform/testing/scripted_backend.h"

#include <algorithm>
#include <chrono>

namespace platform {

// Idle time must count from the starting noon. From zero, noon is already 4,320,000 hundredths,
// past the default limit of 1,080,000, and the first empty poll would throw.
ScriptedBackend::ScriptedBackend() { last_key_cs_ = clock_cs(); }

ScriptedBackend::~ScriptedBackend() = default;

void ScriptedBackend::QueueKeys(std::string_view chars) {
  for (char c : chars) immediate_.push_back(KeyText(1, c));
}

void ScriptedBackend::QueueKey(KeyText key) { immediate_.push_back(std::move(key)); }

void ScriptedBackend::QueueKeyAt(std::int64_t at_cs, KeyText key) { timed_.emplace(at_cs, std::move(key)); }

void ScriptedBackend::QueueKeyAfter(std::int64_t after_cs, KeyText key) {
  // The base is the latest timed key, not the one queued last; keys queued for immediate delivery
  // don't count.
  std::int64_t base = timed_.empty() ? clock_cs() : std::prev(timed_.end())->first;
  timed_.emplace(base + after_cs, std::move(key));
}

void ScriptedBackend::CheckIdle() const {
  if (timed_.empty() && clock_cs() - last_key_cs_ > idle_limit_cs_) {
    throw ScriptExhausted("the program waits for a key that the script never gives");
  }
}

void ScriptedBackend::PumpInput(KeyQueue& keys) {
  ++polls;
  if (!waited_) clock_ns_ += step_per_poll_ * kNsPerCs;
  waited_ = false;
  // The hook runs before delivery, so keys it queues can arrive in this same poll.
  if (poll_hook_) poll_hook_();
  bool delivered = false;
  while (immediate_next_ < immediate_.size()) {
    keys.Push(std::move(immediate_[immediate_next_++]));
    delivered = true;
  }
  while (!timed_.empty() && timed_.begin()->first <= clock_cs()) {
    keys.Push(std::move(timed_.begin()->second));
    timed_.erase(timed_.begin());
    delivered = true;
  }
  if (delivered || !keys.empty()) {
    last_key_cs_ = clock_cs();
  } else {
    CheckIdle();
  }
}

void ScriptedBackend::WaitForInput(KeyQueue& keys, std::optional<std::int64_t> max_ms, int /*wake_fd*/) {
  ++waits;
  // Keys that the next poll delivers end the wait before it begins.
  if (!keys.empty() || immediate_next_ < immediate_.size()) return;
  std::optional<std::int64_t> until_ns;
  if (max_ms) until_ns = clock_ns_ + *max_ms * 1'000'000;
  if (!timed_.empty()) {
    const std::int64_t key_ns = timed_.begin()->first * kNsPerCs;
    until_ns = until_ns ? std::min(*until_ns, key_ns) : key_ns;
  }
  // With no key left to come, a wait past the idle limit would wait for ever.
  const std::int64_t idle_end_ns = (last_key_cs_ + idle_limit_cs_ + 1) * kNsPerCs;
  // The extra hundredth in idle_end_ns gets past CheckIdle's strict comparison, so this branch
  // always throws. Below it until_ns therefore has a value.
  if (timed_.empty() && (!until_ns || *until_ns >= idle_end_ns)) {
    clock_ns_ = std::max(clock_ns_, idle_end_ns);
    CheckIdle();
  }
  // A deadline already reached leaves waited_ unset, so the next poll still costs its step and the
  // clock moves on.
  if (*until_ns <= clock_ns_) return;
  clock_ns_ = *until_ns;
  waited_ = true;
}

void ScriptedBackend::Present(const Frame& frame) {
  ++presents;
  last_frame_ = frame;
  if (keep_presented) presented.push_back(Presented{frame, clock_ns_});
}

void ScriptedBackend::SyncBusTime(std::int64_t ns) {
  bus_ns = ns;
  clock_ns_ += pacer_.HoldNs(ns, clock_ns_);
}

CivilTime ScriptedBackend::Now() {
  clock_ns_ += step_per_read_ * kNsPerCs;
  const std::int64_t clock = clock_cs();
  std::int64_t day = clock / kCsPerDay;
  std::int64_t cs = clock % kCsPerDay;
  using namespace std::chrono;
  // Going through sys_days carries over month ends: day 11 is 2027-01-01.
  year_month_day ymd{sys_days{year{2026} / December / 21} + days{day}};
  CivilTime t;
  t.year = static_cast<int>(ymd.year());
  t.month = static_cast<int>(static_cast<unsigned>(ymd.month()));
  t.day = static_cast<int>(static_cast<unsigned>(ymd.day()));
  t.centisecond = static_cast<int>(cs % 100);
  t.second = static_cast<int>(cs / 100 % 60);
  t.minute = static_cast<int>(cs / 6000 % 60);
  t.hour = static_cast<int>(cs / 360000);
  return t;
}

bool ScriptedBackend::EnterGraphicsMode() {
  if (!graphics_available) return false;
  in_graphics = true;
  ++graphics_entries;
  return true;
}

}  // namespace platform
