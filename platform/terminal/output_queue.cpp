/*
 * Holds bytes until the writer takes them, and behind them at most one frame, not yet rendered,
 * which a newer one replaces. The frame is rendered once the bytes are out and no answer is
 * awaited, or at once when Write has bytes to put after it. A negative result from the writer ends
 * all output for good.
 */
#include "platform/terminal/output_queue.h"

namespace platform::term {

OutputQueue::OutputQueue(Writer writer, Renderer renderer, Clock clock)
    : writer_(std::move(writer)), renderer_(std::move(renderer)), clock_(std::move(clock)) {}

void OutputQueue::Present(const Frame& frame, bool answered) {
  if (gone_) return;
  // Not Flush, which could render the older frame just before this one replaces it.
  WriteOut();
  frame_ = frame;
  frame_asks_ = answered;
  if (bytes_.empty() && FreeToRender()) RenderKept();
}

void OutputQueue::Answered() {
  asked_at_ms_.reset();
  ever_answered_ = true;
  Flush();
}

void OutputQueue::StopAsking() {
  asking_ = false;
  asked_at_ms_.reset();
}

std::optional<std::int64_t> OutputQueue::answer_deadline_ms() const {
  // With no frame kept back, nothing waits for the answer, so there is no deadline.
  if (!asked_at_ms_ || !frame_) return std::nullopt;
  return *asked_at_ms_ + kAnswerTimeoutMs;
}

bool OutputQueue::FreeToRender() {
  if (!asked_at_ms_) return true;
  if (clock_() - *asked_at_ms_ < kAnswerTimeoutMs) return false;
  // A terminal that never answers is asked no more: its frames go as the
  // bytes go. One that has answered before is only far behind.
  if (ever_answered_) {
    asked_at_ms_.reset();
  } else {
    StopAsking();
  }
  return true;
}

void OutputQueue::RenderKept() {
  Frame frame = std::move(*frame_);
  frame_.reset();
  Append(renderer_(frame));
  if (frame_asks_ && asking_) {
    Append(kStatusRequest);
    asked_at_ms_ = clock_();
  }
}

std::uint64_t OutputQueue::Write(std::string_view bytes) {
  // What goes after a frame follows it, answer or not.
  if (frame_) RenderKept();
  Append(bytes);
  // A running total: with 100 bytes queued so far, 20 more return 120, and they have gone once
  // written_ reaches 120.
  return queued_;
}

void OutputQueue::Flush() {
  WriteOut();
  if (bytes_.empty() && frame_ && FreeToRender()) RenderKept();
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
    // Stays set only while a part of the bytes is out and the rest still waits.
    started_ = true;
  }
  bytes_.erase(0, taken);
  if (bytes_.empty() || gone_) {
    bytes_.clear();
    started_ = false;
  }
}

}  // namespace platform::term
