#pragma once
// The serial driver: the door kit's way to the caller's line.

#include <cstdint>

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

}  // namespace platform
