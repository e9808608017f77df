#pragma once
// A serial driver for tests: it records what was asked of it and answers as
// the test sets it.

#include <cstdint>
#include <deque>
#include <functional>
#include <vector>

#include "platform/serial.h"

namespace platform {

class FakeSerialDriver final : public SerialDriver {
 public:
  enum class Call { kCarrierLost, kDataWaiting, kReadByte, kWriteByte, kClosePort };

  bool carrier_lost = false;
  std::deque<std::uint8_t> received;  // bytes the caller has sent
  // Answers for WriteByte, used from the front; when empty every write succeeds.
  std::deque<std::int16_t> write_answers;
  std::vector<std::uint8_t> sent;  // bytes that went out successfully
  std::vector<Call> calls;
  int write_attempts = 0;
  int close_count = 0;
  // Called on every call, so a test can interleave local and remote events.
  std::function<void(Call)> observer;

  std::int16_t CarrierLost() override {
    Note(Call::kCarrierLost);
    return carrier_lost ? 1 : 0;
  }
  std::int16_t DataWaiting() override {
    Note(Call::kDataWaiting);
    return received.empty() ? 0 : 1;
  }
  std::uint8_t ReadByte() override {
    Note(Call::kReadByte);
    if (received.empty()) return 0;
    std::uint8_t b = received.front();
    received.pop_front();
    return b;
  }
  std::int16_t WriteByte(std::uint8_t byte) override {
    Note(Call::kWriteByte);
    ++write_attempts;
    std::int16_t answer = 1;
    if (!write_answers.empty()) {
      answer = write_answers.front();
      write_answers.pop_front();
    }
    if (answer != 0) sent.push_back(byte);
    return answer;
  }
  void ClosePort() override {
    Note(Call::kClosePort);
    ++close_count;
  }

 private:
  void Note(Call call) {
    calls.push_back(call);
    if (observer) observer(call);
  }
};

}  // namespace platform
