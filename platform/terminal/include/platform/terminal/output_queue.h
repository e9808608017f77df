#pragma once
// The display's bytes on their way to a terminal that may not take them all
// at once. A frame is rendered only once what went before it has all gone
// out, so that it is drawn on what the terminal was really sent; until
// then the newest frame waits and the ones between are dropped.
//
// The kernel and the links between (a pseudo-terminal, SSH) hold many
// kilobytes before a write waits, so a slow terminal shows only after
// seconds of frames are on their way. A frame can therefore ask the terminal
// to say when it has got so far (a status request, whose answer the key
// decoder picks out): until the answer comes, or a while has passed without
// one, the next frame waits as it waits for the bytes to go. No I/O of its
// own: the writer, the renderer and the clock are given.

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

  // Milliseconds on a clock that only runs forward.
  using Clock = std::function<std::int64_t()>;
  // What asks the terminal to answer, and how long an answer may take before
  // the frame kept back goes anyway (a terminal that never answered is asked
  // no more).
  static constexpr std::string_view kStatusRequest = "\x1b[5n";
  static constexpr std::int64_t kAnswerTimeoutMs = 250;

  OutputQueue(Writer writer, Renderer renderer, Clock clock);

  // Renders and writes the frame when nothing waits; else keeps it as the
  // frame to render next, in place of one kept before. `answered`: the frame
  // is followed by a status request, and the next one waits for the answer.
  void Present(const Frame& frame, bool answered = false);
  // The terminal answered a status request.
  void Answered();
  // No more waiting for answers (the program ends): a frame kept back for
  // one goes with the next Flush.
  void StopAsking();
  // A status request went out and its answer has not come.
  bool awaiting_answer() const { return asked_at_ms_.has_value(); }
  // When a frame kept back for an answer goes without it; nothing when none
  // waits for one.
  std::optional<std::int64_t> answer_deadline_ms() const;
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
  // Room on the terminal would let something go: bytes wait, or a frame
  // that no answer holds back.
  bool wants_room() const { return !gone_ && (!bytes_.empty() || (frame_.has_value() && !asked_at_ms_)); }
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
  // No answer is awaited any more (it came, or took too long).
  bool FreeToRender();
  void RenderKept();

  Writer writer_;
  Renderer renderer_;
  std::string bytes_;     // bytes not yet taken
  bool started_ = false;  // the terminal took the start of bytes_'s run
  std::optional<Frame> frame_;
  bool frame_asks_ = false;  // the frame kept back asks for an answer
  std::uint64_t queued_ = 0;
  std::uint64_t written_ = 0;
  bool gone_ = false;
  Clock clock_;
  bool asking_ = true;  // false once a terminal never answered a request
  bool ever_answered_ = false;
  std::optional<std::int64_t> asked_at_ms_;  // a request waits for its answer
};

}  // namespace platform::term
