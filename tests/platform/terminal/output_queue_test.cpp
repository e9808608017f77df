/*
 * Drives an OutputQueue against a fake terminal, a fake renderer and a hand-set clock, so that a
 * full line, a lost terminal or a late answer can be played step by step. Frames enter through
 * Present and plain bytes through Write; what gets through collects in one string, and the numbers
 * of the rendered frames in a list. Comparing the two shows when a frame was rendered as well as
 * when its bytes went. A test changes the room or the clock first and then calls Flush, because
 * the queue learns of either only when it is called.
 */
#include "platform/terminal/output_queue.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <limits>
#include <string>
#include <vector>

namespace {

using platform::Frame;
using platform::term::OutputQueue;

// A terminal that takes as many bytes as it has room for, and a renderer
// that writes each frame as "<n>", n being the frame's number.
struct Rig {
  std::string taken;
  std::size_t room = std::numeric_limits<std::size_t>::max();
  bool gone = false;
  std::vector<int> rendered;
  // The callbacks capture this, so a Rig has to stay where it was built. The writer may take part
  // of the bytes or none, and returns -1 once the terminal is gone: with room 2, "<1>" leaves "<1"
  // in taken, no room, and a result of 2.
  OutputQueue queue{[this](std::string_view bytes) -> std::int64_t {
                      if (gone) return -1;
                      std::size_t n = std::min(room, bytes.size());
                      taken.append(bytes.substr(0, n));
                      room -= n;
                      return static_cast<std::int64_t>(n);
                    },
                    [this](const Frame& frame) {
                      rendered.push_back(frame.cursor_row);
                      return "<" + std::to_string(frame.cursor_row) + ">";
                    },
                    [this] { return now_ms; }};
  std::int64_t now_ms = 0;

  static Frame Numbered(int n) {
    Frame frame;
    frame.cursor_row = n;
    return frame;
  }
  void Present(int n, bool answered = false) { queue.Present(Numbered(n), answered); }
  void Open() { room = std::numeric_limits<std::size_t>::max(); }
};

TEST(OutputQueue, ATerminalThatKeepsUpGetsEveryFrameAtOnce) {
  Rig rig;
  for (int n = 1; n <= 3; ++n) rig.Present(n);
  EXPECT_EQ(rig.taken, "<1><2><3>");
  EXPECT_FALSE(rig.queue.pending());
}

TEST(OutputQueue, WhileBytesWaitOnlyTheNewestFrameIsRenderedOnceTheyAreOut) {
  Rig rig;
  // Two of the three bytes of "<1>" fit, which leaves the terminal in the middle of a frame. Frame
  // 3 then replaces frame 2, which is not rendered at all.
  rig.room = 2;
  rig.Present(1);
  EXPECT_EQ(rig.taken, "<1");
  EXPECT_TRUE(rig.queue.cut());
  rig.Present(2);
  rig.Present(3);
  rig.queue.Flush();
  EXPECT_EQ(rig.rendered, std::vector<int>{1}) << "drawn on what the terminal had not yet got";
  EXPECT_TRUE(rig.queue.pending());

  rig.room = 1;
  rig.queue.Flush();  // the last byte of frame 1; only then frame 3 is rendered
  EXPECT_EQ(rig.taken, "<1>");
  EXPECT_EQ(rig.rendered, (std::vector<int>{1, 3}));
  EXPECT_FALSE(rig.queue.cut()) << "frame 3 has not begun to go";
  rig.Open();
  rig.queue.Flush();
  EXPECT_EQ(rig.taken, "<1><3>");
  EXPECT_FALSE(rig.queue.pending());
}

TEST(OutputQueue, BytesGoAfterTheFrameKeptBack) {
  Rig rig;
  rig.room = 0;
  rig.Present(1);
  rig.Present(2);
  // Frame 2 is still unrendered here, yet it has to go out before the "!". The mark counts as sent
  // once the "!" itself has been taken.
  std::uint64_t mark = rig.queue.Write("!");
  EXPECT_FALSE(rig.queue.Sent(mark));
  rig.Open();
  rig.queue.Flush();
  EXPECT_EQ(rig.taken, "<1><2>!");
  EXPECT_TRUE(rig.queue.Sent(mark));
}

TEST(OutputQueue, ADroppedFrameNeverGoes) {
  Rig rig;
  rig.room = 0;
  rig.Present(1);
  rig.Present(2);
  // Frame 1 is already rendered and its bytes still go; the drop removes frame 2, which was
  // waiting to be rendered.
  rig.queue.DropFrame();
  rig.queue.Write("!");
  rig.Open();
  rig.queue.Flush();
  EXPECT_EQ(rig.taken, "<1>!");
  EXPECT_EQ(rig.rendered, std::vector<int>{1});
}

TEST(OutputQueue, ATerminalThatWentAwayGetsNothingMore) {
  Rig rig;
  rig.room = 0;
  rig.Present(1);
  rig.Present(2);
  rig.gone = true;
  // The failed write empties the queue, so pending() turns false although "<1>" was not delivered.
  // Later calls neither render nor write.
  rig.queue.Flush();
  EXPECT_TRUE(rig.queue.gone());
  EXPECT_FALSE(rig.queue.pending());
  rig.Present(3);
  rig.queue.Write("!");
  EXPECT_EQ(rig.rendered, std::vector<int>{1});
  EXPECT_EQ(rig.taken, "");
}

// Frames that ask the terminal to answer: the next waits for the answer,
// so that a link that holds kilobytes before a write waits drops frames.
TEST(OutputQueue, AFrameThatAsksForAnAnswerHoldsTheNextUntilItComes) {
  Rig rig;
  rig.Present(1, true);
  rig.Present(2, true);
  rig.Present(3, true);
  EXPECT_EQ(rig.taken, "<1>\x1b[5n");
  EXPECT_TRUE(rig.queue.pending());
  EXPECT_FALSE(rig.queue.wants_room()) << "no room helps a frame that waits for an answer";
  // The answer alone releases the newest waiting frame, without a Flush. Frame 2 was replaced by
  // frame 3 in the meantime.
  rig.queue.Answered();
  EXPECT_EQ(rig.taken, "<1>\x1b[5n<3>\x1b[5n");
  EXPECT_EQ(rig.rendered, (std::vector<int>{1, 3}));
  // A frame that does not ask goes as soon as the answer is in.
  rig.queue.Answered();
  rig.Present(4);
  rig.Present(5);
  EXPECT_EQ(rig.taken, "<1>\x1b[5n<3>\x1b[5n<4><5>");
}

TEST(OutputQueue, ATerminalThatNeverAnswersIsAskedNoMore) {
  Rig rig;
  rig.Present(1, true);
  rig.Present(2, true);
  ASSERT_TRUE(rig.queue.answer_deadline_ms().has_value());
  EXPECT_EQ(*rig.queue.answer_deadline_ms(), OutputQueue::kAnswerTimeoutMs);
  // The question went out at time 0, so the deadline equals the timeout. One millisecond earlier
  // frame 2 is still held; at the deadline itself it goes.
  rig.now_ms = OutputQueue::kAnswerTimeoutMs - 1;
  rig.queue.Flush();
  EXPECT_EQ(rig.taken, "<1>\x1b[5n");
  rig.now_ms = OutputQueue::kAnswerTimeoutMs;
  rig.queue.Flush();
  EXPECT_EQ(rig.taken, "<1>\x1b[5n<2>") << "frame 2 goes, and asks nothing";
  rig.Present(3, true);
  EXPECT_EQ(rig.taken, "<1>\x1b[5n<2><3>");
}

TEST(OutputQueue, ATerminalThatAnsweredBeforeIsOnlyBehindWhenAnAnswerIsLate) {
  Rig rig;
  rig.Present(1, true);
  // This one answer makes the difference to the test above: a later timeout releases the held
  // frame but does not end the asking.
  rig.queue.Answered();
  rig.Present(2, true);
  rig.Present(3, true);
  rig.now_ms = OutputQueue::kAnswerTimeoutMs;
  rig.queue.Flush();
  EXPECT_EQ(rig.taken, "<1>\x1b[5n<2>\x1b[5n<3>\x1b[5n") << "frame 3 goes late, and still asks";
}

TEST(OutputQueue, AtTheEndNothingWaitsForAnAnswer) {
  Rig rig;
  rig.Present(1, true);
  rig.Present(2, true);
  // Frame 2 was presented with a question, but goes without one and without waiting for the answer
  // to frame 1.
  rig.queue.StopAsking();
  rig.queue.Flush();
  EXPECT_EQ(rig.taken, "<1>\x1b[5n<2>");
  EXPECT_FALSE(rig.queue.pending());
}

}  // namespace
