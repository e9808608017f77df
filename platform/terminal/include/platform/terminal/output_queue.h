#pragma once
// The display's bytes on their way to a terminal that may not take them all
// at once. A frame is rendered only once what went before it has all gone
// out, so that it is drawn on what the terminal was really sent; until
// then the newest frame waits and the ones between are dropped. No I/O of
// its own: the writer and the renderer are given.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "platform/frame.h"

namespace platform::term {

class OutputQueue {
 public:
  // Writes a part of bytes: the count the terminal took, 0 when it takes
  // nothing now, negative when it has gone away.
  using Writer = std::function<std::int64_t(std::string_view bytes)>;
  // The bytes that bring the terminal from the frame rendered last to this one.
  using Renderer = std::function<std::string(const Frame& frame)>;

  OutputQueue(Writer writer, Renderer renderer);

  // Renders and writes the frame when nothing waits; else keeps it as the
  // frame to render next, in place of one kept before.
  void Present(const Frame& frame);
  // Bytes that go after everything given so far, the frame kept back
  // included (which is rendered first); the mark for Sent.
  std::uint64_t Write(std::string_view bytes);
  // Forgets the frame kept back (one for a screen that is going away).
  void DropFrame() { frame_.reset(); }
  // Writes what the terminal takes now; once all bytes are out, renders the
  // frame kept back and starts on its bytes.
  void Flush();

  // Bytes or a frame wait.
  bool pending() const { return !gone_ && (!bytes_.empty() || frame_.has_value()); }
  bool frame_waiting() const { return frame_.has_value(); }
  // Bytes wait of which the terminal took a part: it may be inside a sequence.
  bool cut() const { return started_ && !bytes_.empty(); }
  bool gone() const { return gone_; }
  // Whether every byte up to the mark went out.
  bool Sent(std::uint64_t mark) const { return written_ >= mark; }
  // Every byte the terminal took so far.
  std::uint64_t written() const { return written_; }

 private:
  void Append(std::string_view bytes);
  void WriteOut();

  Writer writer_;
  Renderer renderer_;
  std::string bytes_;  // bytes not yet taken
  bool started_ = false;  // the terminal took the start of bytes_'s run
  std::optional<Frame> frame_;
  std::uint64_t queued_ = 0;
  std::uint64_t written_ = 0;
  bool gone_ = false;
};

}  // namespace platform::term
