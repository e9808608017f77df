// The real `app` on a pseudo-terminal, typed the way a person types: from the
// menu through a page and the file-name prompt to the file on disk and the
// last screen, and the abort path.

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>

#include "testsupport/pty_harness.h"
#include "testsupport/temp_folder.h"

namespace {

using namespace std::chrono_literals;

constexpr auto kWait = 5s;
const std::string kDown = "\x1b[B";
const std::string kUp = "\x1b[A";

// A folder of its own for each run, as the current folder of `app`.
struct Folder {
  testsupport::TempFolder folder{"qh-app-e2e"};
  std::filesystem::path path{folder.path()};
  std::string Read(const std::string& name) const {
    std::string bytes;
    testsupport::ReadFileIn(folder.path(), name, bytes);
    return bytes;
  }
  bool Empty() const { return testsupport::ListingOf(folder.path()).empty(); }
};

std::string Repeat(std::string_view utf8, int times) {
  std::string out;
  for (int i = 0; i < times; ++i) out += utf8;
  return out;
}

struct App {
  Folder folder;
  pty::PtyProcess process{pty::Options{{pty::BinaryPath("app")}, folder.path.string(), 25, 80, {}}};

  // One key after another with a short pause between them, as typed by hand.
  void Type(std::string_view keys) {
    for (std::size_t i = 0; i < keys.size(); ++i) {
      // An escape sequence goes out whole, as a terminal sends it.
      std::size_t length = 1;
      if (keys[i] == '\x1b' && i + 2 < keys.size() && keys[i + 1] == '[') length = 3;
      process.Send(keys.substr(i, length));
      i += length - 1;
      std::this_thread::sleep_for(15ms);
    }
  }
  bool WaitForRow(int row, std::string_view utf8) {
    return process.WaitFor(
        [&](const pty::VtScreen& screen) { return screen.RowUtf8(row).rfind(utf8, 0) == 0; }, kWait);
  }
  // Esc on the menu, and the file-name prompt standing.
  bool LeaveMenu() {
    Type("\x1b");
    return WaitForRow(1, "Please select a filename for your information:");
  }
  std::string Row(int row) const {
    std::string text = process.screen().RowUtf8(row);
    return text.substr(0, text.find_last_not_of(' ') + 1);
  }
};

TEST(AppEndToEnd, AWholeApplicationFromTheMenuToTheFileOnDisk) {
  App app;
  ASSERT_TRUE(app.WaitForRow(11, ":" + Repeat("\u2219", 16) + ":"));
  EXPECT_EQ(app.Row(1), "   Quillharbour");
  EXPECT_EQ(app.Row(3), ": [x] Ansi       :");
  EXPECT_FALSE(app.process.screen().cursor_visible());

  // Down twice and Up once leave the mark on Ascii.
  app.Type(kDown + kDown + kUp);
  ASSERT_TRUE(app.WaitForRow(4, ": [x] Ascii"));
  EXPECT_EQ(app.Row(3), ": [ ] Ansi       :");
  app.Type("\r");
  ASSERT_TRUE(app.WaitForRow(1, "Ascii Application"));
  // A typo mended with Backspace, and a letter of code page 437.
  app.Type("Zex\x7f" "d\r");
  app.Type("Z\xC3\xA9" "d Quill\r");
  app.Type("12\r4\r");
  app.Type("zed@example.net\r");
  ASSERT_TRUE(app.WaitForRow(7, "Email Address   [zed@example.net"));
  EXPECT_EQ(app.Row(3), "Alias            [Zed                         ]");
  EXPECT_EQ(app.Row(4), "Real Name        [Z\xC3\xA9" "d Quill                   ]");

  // After the one-second pause the menu comes back with the mark on Ansi.
  ASSERT_TRUE(app.WaitForRow(1, "   Quillharbour"));
  ASSERT_TRUE(app.WaitForRow(3, ": [x] Ansi"));
  EXPECT_EQ(app.Row(4), ": [ ] Ascii      :");

  // A second page shows the alias and the real name and skips the e-mail row.
  app.Type("\r");
  ASSERT_TRUE(app.WaitForRow(1, "Ansi Application"));
  ASSERT_TRUE(app.WaitForRow(3, "Alias           [Zed"));
  app.Type("3\r\r");
  ASSERT_TRUE(app.WaitForRow(1, "   Quillharbour"));
  EXPECT_EQ(app.Row(7), ": [ ] Modding    :");

  ASSERT_TRUE(app.LeaveMenu());
  app.Type("ZED.APP\r");
  ASSERT_TRUE(app.WaitForRow(8, "current status."));
  EXPECT_EQ(app.process.WaitExit(kWait), 0);
  EXPECT_EQ(app.Row(1), "Now do the following:");
  EXPECT_EQ(app.Row(5), "     DCC send it to _[vorn]_ on EFNet irc in the channel #quillharbour");
  EXPECT_EQ(app.Row(3).rfind("  2) Email the .ZIP file to ", 0), 0u);

  const std::string file = app.folder.Read("ZED.APP");
  const std::string tail =
      ".,[ General information ],.\r\n"
      "Alias        : Zed\r\n"
      "Real Name    : Z\x82" "d Quill\r\n"
      "Email Address: zed@example.net\r\n"
      " \r\n"
      ".,[ Ansi Information ],.\r\n"
      "Years Drawing Ansi: 3\r\n"
      "Pieces Per Month  : \r\n"
      " \r\n"
      ".,[ Ascii Information ],.\r\n"
      "Years Drawing Ascii: 12\r\n"
      "Pieces Per Month   : 4\r\n"
      " \r\n";
  ASSERT_EQ(file.size(), 243 + tail.size());
  EXPECT_EQ(file.substr(243), tail);
  EXPECT_EQ(file.substr(0, 5), "\xB1\xB2\xB2\xB2\xB1");
}

TEST(AppEndToEnd, AnEmptyFileNameAborts) {
  App app;
  ASSERT_TRUE(app.WaitForRow(3, ": [x] Ansi"));
  ASSERT_TRUE(app.LeaveMenu());
  app.Type("\r");
  ASSERT_TRUE(app.WaitForRow(1, "Aborted."));
  EXPECT_EQ(app.process.WaitExit(kWait), 0);
  EXPECT_EQ(app.Row(2), "");
  EXPECT_TRUE(app.folder.Empty());
}

TEST(AppEndToEnd, AFolderOfThatNameEndsInTheErrorReport) {
  App app;
  std::filesystem::create_directory(app.folder.path / "APP");
  ASSERT_TRUE(app.WaitForRow(3, ": [x] Ansi"));
  ASSERT_TRUE(app.LeaveMenu());
  app.Type("APP\r");
  ASSERT_TRUE(app.process.WaitForText("Hit any key to return to system", kWait));
  EXPECT_EQ(app.Row(2).rfind("Path/File access error", 0), 0u) << app.Row(2);
  app.Type(" ");
  EXPECT_EQ(app.process.WaitExit(kWait), 1);
  EXPECT_TRUE(std::filesystem::is_directory(app.folder.path / "APP"));
}

}  // namespace
