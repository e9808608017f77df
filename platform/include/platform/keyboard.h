#pragma once
// The keyboard buffer: key texts in the order typed, each read once.

#include <cstddef>
#include <deque>

#include "platform/text.h"

namespace platform {

class KeyQueue {
 public:
  // A generous bound so that a flood of input cannot grow memory without end;
  // keys beyond it are dropped, as a full keyboard buffer drops them.
  static constexpr std::size_t kCapacity = 4096;

  void Push(KeyText key) {
    if (!key.empty() && keys_.size() < kCapacity) keys_.push_back(std::move(key));
  }
  bool empty() const { return keys_.empty(); }
  std::size_t size() const { return keys_.size(); }
  KeyText Pop() {
    if (keys_.empty()) return {};
    KeyText key = std::move(keys_.front());
    keys_.pop_front();
    return key;
  }
  void Clear() { keys_.clear(); }

 private:
  std::deque<KeyText> keys_;
};

}  // namespace platform
