// The real `app` on a pseudo-terminal, typed the way a person types: from the
// menu through a page and the file-name prompt to the file on disk and the
// last screen, and the abort path.

#include <gtest/gtest.h>
#include <signal.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <optional>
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
  pty::PtyProcess process;

  // extra: what a test adds to the run (settings, limits); the binary and
  // the folder are filled in.
  explicit App(pty::Options extra = {}) : process(InFolder(folder, std::move(extra))) {}

  static pty::Options InFolder(const Folder& folder, pty::Options options) {
    options.argv = {pty::BinaryPath("app")};
    options.cwd = folder.path.string();
    return options;
  }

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
  app.Type(
      "Zex\x7f"
      "d\r");
  app.Type(
      "Z\xC3\xA9"
      "d Quill\r");
  app.Type("12\r4\r");
  app.Type("zed@example.net\r");
  ASSERT_TRUE(app.WaitForRow(7, "Email Address   [zed@example.net"));
  EXPECT_EQ(app.Row(3), "Alias            [Zed                         ]");
  EXPECT_EQ(app.Row(4),
            "Real Name        [Z\xC3\xA9"
            "d Quill                   ]");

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
      "Real Name    : Z\x82"
      "d Quill\r\n"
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

// Only a file or a link of that name is replaced; anything else is refused
// and stays as it was.
TEST(AppEndToEnd, AFolderOrAFifoOfThatNameEndsInTheErrorReport) {
  namespace fs = std::filesystem;
  struct Case {
    const char* name;
    std::function<void(const fs::path&)> make;
    fs::file_type type;
  };
  const Case cases[] = {
      {"a folder", [](const fs::path& path) { fs::create_directory(path); }, fs::file_type::directory},
      {"a FIFO", [](const fs::path& path) { ::mkfifo(path.c_str(), 0644); }, fs::file_type::fifo},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    App app;
    c.make(app.folder.path / "APP");
    ASSERT_TRUE(app.WaitForRow(3, ": [x] Ansi"));
    ASSERT_TRUE(app.LeaveMenu());
    app.Type("APP\r");
    ASSERT_TRUE(app.process.WaitForText("Hit any key to return to system", kWait));
    EXPECT_EQ(app.Row(2).rfind("Path/File access error", 0), 0u) << app.Row(2);
    app.Type(" ");
    EXPECT_EQ(app.process.WaitExit(kWait), 1);
    EXPECT_EQ(fs::symlink_status(app.folder.path / "APP").type(), c.type);
    EXPECT_EQ(testsupport::ListingOf(app.folder.folder.path()), "APP");
  }
}

// ulimit -f: the write fails as on a full disk, and nothing is left of it.
TEST(AppEndToEnd, AFileSizeLimitEndsAsADiskFull) {
  struct Case {
    const char* name;
    const char* existing;  // the file of that name before, if any
  };
  const Case cases[] = {{"a new file", nullptr}, {"over a file", "old"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    pty::Options limited;
    limited.file_size_limit_bytes = 100;  // less than the heading of the file
    App app(limited);
    if (c.existing) testsupport::WriteFileIn(app.folder.folder.path(), "BIG.APP", c.existing);
    ASSERT_TRUE(app.WaitForRow(3, ": [x] Ansi"));
    ASSERT_TRUE(app.LeaveMenu());
    app.Type("BIG.APP\r");
    ASSERT_TRUE(app.process.WaitForText("Hit any key to return to system", kWait))
        << app.process.raw_output();
    EXPECT_TRUE(app.process.screen().Contains("Disk full in module app at PRINT #")) << app.Row(2);
    app.Type(" ");
    EXPECT_EQ(app.process.WaitExit(kWait), 1);
    if (c.existing) {
      EXPECT_EQ(testsupport::ListingOf(app.folder.folder.path()), "BIG.APP");
      EXPECT_EQ(app.folder.Read("BIG.APP"), c.existing);
    } else {
      EXPECT_TRUE(app.folder.Empty()) << testsupport::ListingOf(app.folder.folder.path());
    }
  }
}

// Leaves the menu at once and names the file; the exit code and the file.
struct Written {
  std::optional<int> exit_code;
  std::string file;
  std::string listing;
  bool closing_shown = false;
};

Written WriteWithoutCategories(const pty::Options& extra) {
  App app(extra);
  Written written;
  if (!app.WaitForRow(3, ": [x] Ansi") || !app.LeaveMenu()) return written;
  app.Type("ZED.APP\r");
  written.exit_code = app.process.WaitExit(kWait);
  written.file = app.folder.Read("ZED.APP");
  written.listing = testsupport::ListingOf(app.folder.folder.path());
  written.closing_shown = app.process.screen().Contains("Now do the following:");
  return written;
}

TEST(AppEndToEnd, AStopSignalDuringTheFileWriteEndsTheProgramOnceTheFileIsComplete) {
  const Written plain = WriteWithoutCategories({});
  ASSERT_EQ(plain.exit_code, 0);
  ASSERT_FALSE(plain.file.empty());
  ASSERT_TRUE(plain.closing_shown);
  std::string asan_options = "verify_asan_link_order=0";  // the preloaded library comes first
  if (const char* given = ::getenv("ASAN_OPTIONS")) asan_options = std::string(given) + ":" + asan_options;
  for (int signo : {SIGTERM, SIGINT, SIGHUP}) {
    SCOPED_TRACE(strsignal(signo));
    pty::Options signalled;
    signalled.env = {std::string("LD_PRELOAD=") + QH_SIGNAL_AT_FSYNC_LIBRARY,
                     "QH_SIGNAL_AT_FSYNC=" + std::to_string(signo), "ASAN_OPTIONS=" + asan_options};
    const Written written = WriteWithoutCategories(signalled);
    EXPECT_EQ(written.exit_code, 128 + signo);
    EXPECT_EQ(written.file, plain.file);
    EXPECT_EQ(written.listing, "ZED.APP");
    // The program ends before it shows anything more.
    EXPECT_FALSE(written.closing_shown);
  }
}

}  // namespace
