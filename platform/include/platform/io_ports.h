#pragma once
// Byte-wide I/O ports as a program reaches the hardware.

#include <cstdint>

namespace platform {

class IoPorts {
 public:
  virtual ~IoPorts() = default;
  virtual std::uint8_t In(std::uint16_t port) = 0;
  virtual void Out(std::uint16_t port, std::uint8_t value) = 0;
};

}  // namespace platform
