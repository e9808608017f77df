#pragma once
// The serial driver: the door kit's way to the caller's line.

#include <cstdint>
#include <deque>
#include <functional>
#include <vector>

namespace platform {

class SerialDriver {
 public:
  virtual ~SerialDriver() = default;
  // Not 0 while the carrier-detect line is down; 0 while it is present.
  virtual std::int16_t CarrierLost() = 0;
  // Not 0 when a received byte is buffered.
  virtual std::int16_t DataWaiting() = 0;
  // The next received byte, taken out of the buffer.
  virtual std::uint8_t ReadByte() = 0;
  // Not 0 when the byte was sent; 0 when that attempt failed.
  virtual std::int16_t WriteByte(std::uint8_t byte) = 0;
  virtual void ClosePort() = 0;
};

// The driver's answers while no port is open: carrier present, nothing
// waiting, every byte sent at once (and lost).
class NoPortDriver final : public SerialDriver {
 public:
  std::int16_t CarrierLost() override { return 0; }
  std::int16_t DataWaiting() override { return 0; }
  std::uint8_t ReadByte() override { return 0; }
  std::int16_t WriteByte(std::uint8_t) override { return 1; }
  void ClosePort() override {}
};

// A driver for tests: it records what was asked of it and answers as set.
class FakeSerialDriver final : public SerialDriver {
 public:
  enum class Call { kCarrierLost, kDataWaiting, kReadByte, kWriteByte, kClosePort };

  bool carrier_lost = false;
  std::deque<std::uint8_t> received;  // bytes the caller has sent
  // Answers for WriteByte, used from the front; when empty every write succeeds.
  std::deque<std::int16_t> write_answers;
  std::vector<std::uint8_t> sent;     // bytes that went out successfully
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
