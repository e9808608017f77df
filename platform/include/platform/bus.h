#pragma once
// The bus of the emulated PC, in front of its ports: every access costs the
// time it took on the period's ISA bus, and that time is the clock that the
// display's frames run on. The devices behind it only keep their state.

#include <cstdint>
#include <functional>
#include <utility>

#include "platform/io_ports.h"
#include "platform/vga.h"

namespace platform {

class Bus final : public IoPorts {
 public:
  // What one access costs on the period's ISA bus.
  static constexpr std::int64_t kReadNs = 1000;
  static constexpr std::int64_t kWriteNs = 750;

  // on_new_frame is called when an access crosses into a new frame of the
  // display, before the access itself; it may unwind (the program's end).
  Bus(Vga& vga, std::function<void()> on_new_frame) : vga_(vga), on_new_frame_(std::move(on_new_frame)) {}

  std::uint8_t In(std::uint16_t port) override {
    Spend(kReadNs);
    return vga_.In(port, bus_ns_);
  }
  void Out(std::uint16_t port, std::uint8_t value) override {
    Spend(kWriteNs);
    vga_.Out(port, value);
  }

  // The emulated time, in nanoseconds, that port accesses have taken.
  std::int64_t bus_ns() const { return bus_ns_; }

 private:
  void Spend(std::int64_t ns) {
    bus_ns_ += ns;
    const std::int64_t frame = Vga::FrameAt(bus_ns_);
    if (frame == frame_) return;
    frame_ = frame;
    if (on_new_frame_) on_new_frame_();
  }

  Vga& vga_;
  std::function<void()> on_new_frame_;
  std::int64_t bus_ns_ = 0;
  std::int64_t frame_ = 0;
};

}  // namespace platform
