#include "platform/terminal/output_queue.h"

namespace platform::term {

OutputQueue::OutputQueue(Writer writer, Renderer renderer)
    : writer_(std::move(writer)), renderer_(std::move(renderer)) {}

void OutputQueue::Present(const Frame& frame) {
  if (gone_) return;
  WriteOut();
  if (bytes_.empty()) {
    frame_.reset();
    Append(renderer_(frame));
  } else {
    frame_ = frame;
  }
}

std::uint64_t OutputQueue::Write(std::string_view bytes) {
  if (frame_) {
    Frame frame = std::move(*frame_);
    frame_.reset();
    Append(renderer_(frame));
  }
  Append(bytes);
  return queued_;
}

void OutputQueue::Flush() {
  WriteOut();
  if (bytes_.empty() && frame_) {
    Frame frame = std::move(*frame_);
    frame_.reset();
    Append(renderer_(frame));
  }
}

void OutputQueue::Append(std::string_view bytes) {
  if (gone_ || bytes.empty()) return;
  queued_ += bytes.size();
  bytes_.append(bytes);
  WriteOut();
}

void OutputQueue::WriteOut() {
  std::size_t taken = 0;
  while (taken < bytes_.size() && !gone_) {
    std::int64_t put = writer_(std::string_view(bytes_).substr(taken));
    if (put == 0) break;
    if (put < 0) {
      gone_ = true;
      frame_.reset();
      break;
    }
    taken += static_cast<std::size_t>(put);
    written_ += static_cast<std::uint64_t>(put);
    started_ = true;
  }
  bytes_.erase(0, taken);
  if (bytes_.empty() || gone_) {
    bytes_.clear();
    started_ = false;
  }
}

}  // namespace platform::term
