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
                    }};

  static Frame Numbered(int n) {
    Frame frame;
    frame.cursor_row = n;
    return frame;
  }
  void Present(int n) { queue.Present(Numbered(n)); }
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
  rig.queue.Flush();
  EXPECT_TRUE(rig.queue.gone());
  EXPECT_FALSE(rig.queue.pending());
  rig.Present(3);
  rig.queue.Write("!");
  EXPECT_EQ(rig.rendered, std::vector<int>{1});
  EXPECT_EQ(rig.taken, "");
}

}  // namespace
