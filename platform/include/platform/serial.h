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

  // A descriptor that turns readable when the driver has something to report
  // (a received byte, the carrier), so that a program waiting for a key wakes
  // for it. -1 when the driver has none: a wait then looks at the driver
  // again every hundredth of a second.
  virtual int WaitFd() const { return -1; }
};

// The driver's answers while no port is open: carrier present, nothing
// waiting, every byte sent at once (and lost). As it never has anything to
// report, a wait for a key need not look at it.
class NoPortDriver final : public SerialDriver {
 public:
  std::int16_t CarrierLost() override { return 0; }
  std::int16_t DataWaiting() override { return 0; }
  std::uint8_t ReadByte() override { return 0; }
  std::int16_t WriteByte(std::uint8_t) override { return 1; }
  void ClosePort() override {}
};

}  // namespace platform
