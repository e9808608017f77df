// app, the viewer verse1 and a small ncurses program that draws app's menu,
// measured side by side on pseudo-terminals in one run: what a wait costs
// (wake-ups and processor time), how many bytes a frame takes, and how long
// a page turn of the viewer takes on a fast link and on a 115200 bit/s one.
// Each figure is printed with the reference's where there is one, the ratio
// to it and to the goal, so that a busy machine cannot hide a change.
//
// The exit code is 0 when every figure could be measured, whether or not its
// goal is met (a missed goal prints FAIL), and 1 when a measurement could not
// be made.

#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <functional>
#include <limits>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "figure_table.h"
#include "proc_counters.h"
#include "terminal_link.h"
#include "testsupport/pty_harness.h"

namespace {

using namespace std::chrono_literals;
using bench::Clock;
using bench::Figure;
using bench::Goal;
using bench::TerminalLink;

constexpr int kRows = 25;        // the text screen of app
constexpr int kViewerRows = 30;  // the viewer's graphics screen, which needs a terminal as tall
constexpr int kCols = 80;
constexpr double kSlowLinkBytesPerS = 115200 / 10.0;  // a start bit, 8 data bits, a stop bit
constexpr auto kWaitWindow = 5s;
constexpr auto kFrameQuiet = 100ms;  // no byte for this long: a frame and all after it have come
constexpr auto kTurnQuiet = 300ms;   // longer than any gap inside a fade
constexpr int kStarts = 20;
constexpr int kMarkMoves = 200;
constexpr int kTypedKeys = 100;
constexpr const char* kDown = "\x1b[B";
constexpr const char* kUp = "\x1b[A";

// A measurement that could not be made; its figures stay empty.
class MeasureError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

void Require(bool ok, const std::string& what) {
  if (!ok) throw MeasureError(what);
}

double Seconds(Clock::duration d) { return std::chrono::duration<double>(d).count(); }
double Ms(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

double Median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}
double Max(const std::vector<double>& values) { return *std::max_element(values.begin(), values.end()); }
double Mean(const std::vector<double>& values) {
  double sum = 0;
  for (double v : values) sum += v;
  return sum / static_cast<double>(values.size());
}

// ------------------------------------------------------------- screens

// app's first screen and the reference's: the last item drawn and the mark on
// the first.
bool MenuShown(const pty::VtScreen& s) {
  return s.RowUtf8(10).rfind(": [ ] Distro", 0) == 0 && s.Char(3, 4) == U'x';
}

constexpr platform::Rgb kWhite{255, 255, 255};
constexpr platform::Rgb kBlack{0, 0, 0};

// The title card at the end of its fade-in: the ends of its rules in white.
bool TitleCardLit(const pty::VtScreen& s) {
  return s.RowUtf8(2).find("Quillharbour Literature") != std::string::npos && s.Fg(1, 27) == kWhite;
}
bool ShowsPage(const pty::VtScreen& s, const char* words) {
  return s.RowUtf8(1).rfind("--", 0) == 0 && s.Contains(words);
}
bool FirstPageShown(const pty::VtScreen& s) { return ShowsPage(s, "Operator, it is late again"); }
bool SecondPageShown(const pty::VtScreen& s) { return ShowsPage(s, "By six the starlings"); }

bool Blank(const pty::VtScreen& s) {
  for (int row = 1; row <= s.rows(); ++row) {
    for (int col = 1; col <= s.cols(); ++col) {
      if (s.Char(row, col) != U' ' || s.Bg(row, col) != kBlack) return false;
    }
  }
  return true;
}

// What a person sees of a screen, kept after the emulator moves on.
struct ShownScreen {
  struct Cell {
    char32_t ch;
    platform::Rgb fg, bg;
  };
  std::vector<Cell> cells;
  bool cursor_visible = false;
  int cols = 0;
};

ShownScreen Snapshot(const pty::VtScreen& s) {
  ShownScreen shown;
  shown.cols = s.cols();
  shown.cursor_visible = s.cursor_visible();
  for (int row = 1; row <= s.rows(); ++row) {
    for (int col = 1; col <= s.cols(); ++col)
      shown.cells.push_back({s.Char(row, col), s.Fg(row, col), s.Bg(row, col)});
  }
  return shown;
}

// Where two screens look different, or nothing: the text, the colour of every
// character that is not blank, and the background of every cell.
std::optional<std::string> FirstDifference(const ShownScreen& a, const ShownScreen& b) {
  if (a.cells.size() != b.cells.size()) return "the screens differ in size";
  if (a.cursor_visible != b.cursor_visible) return "one shows the cursor, the other does not";
  for (std::size_t i = 0; i < a.cells.size(); ++i) {
    const auto& x = a.cells[i];
    const auto& y = b.cells[i];
    if (x.ch != y.ch || x.bg != y.bg || (x.ch != U' ' && x.fg != y.fg)) {
      return "row " + std::to_string(i / static_cast<std::size_t>(a.cols) + 1) + ", column " +
             std::to_string(i % static_cast<std::size_t>(a.cols) + 1);
    }
  }
  return std::nullopt;
}

// ------------------------------------------------------------- waits

struct WaitFigures {
  double seconds = 0;
  std::int64_t wakeups = 0;
  double cpu_percent = 0;
  double WakeupsPerS() const { return static_cast<double>(wakeups) / seconds; }
};

// Counts what the process does from now until `until` returns the end of the
// window (it reads the program's output meanwhile).
WaitFigures MeasureWait(pid_t pid, const std::string& what, const std::function<Clock::time_point()>& until) {
  auto before = bench::ReadProcCounters(pid);
  Clock::time_point begin = Clock::now();
  Require(before.has_value(), "cannot read /proc/" + std::to_string(pid) + " " + what);
  Clock::time_point end = until();
  auto after = bench::ReadProcCounters(pid);
  Require(after.has_value(), "the program ended " + what);
  WaitFigures figures;
  figures.seconds = Seconds(end - begin);
  Require(figures.seconds > 0.05, "the window " + what + " was too short to measure");
  figures.wakeups = after->context_switches - before->context_switches;
  figures.cpu_percent = 100.0 * (after->cpu_ns - before->cpu_ns) / (figures.seconds * 1e9);
  return figures;
}

WaitFigures MeasureIdle(pty::PtyProcess& process, TerminalLink& link, const std::string& what) {
  return MeasureWait(process.pid(), what, [&] {
    link.Drain(kWaitWindow);
    return Clock::now();
  });
}

std::string WaitNote(const WaitFigures& w) {
  char text[160];
  std::snprintf(text, sizeof text, "%lld wake-ups in %.2f s, %.4f%% of one core",
                static_cast<long long>(w.wakeups), w.seconds, w.cpu_percent);
  return text;
}

// ------------------------------------------------------------- the menu

pty::Options OptionsFor(const std::string& binary, int rows = kRows) {
  return {.argv = {binary}, .cwd = "/tmp", .rows = rows, .cols = kCols, .env = {}};
}

struct MenuFigures {
  std::size_t first_frame_bytes = 0;
  ShownScreen first_frame;
  std::vector<double> move_bytes;
  std::vector<double> move_ms;
  WaitFigures wait;
};

// The menu as far as app and the reference both go: its first frame, the
// mark moved up and down, and a wait for a key.
MenuFigures MeasureMenu(pty::PtyProcess& process, TerminalLink& link, const std::string& name) {
  MenuFigures menu;
  Require(link.WaitFor(MenuShown, 5s),
          name + " showed no menu; its row 10 reads \"" + link.screen().RowUtf8(10) + "\"");
  Require(link.WaitQuiet(kFrameQuiet, 5s), name + " kept writing after its menu was drawn");
  menu.first_frame_bytes = link.size();
  menu.first_frame = Snapshot(link.screen());

  for (int move = 0; move < kMarkMoves; ++move) {
    bool down = move % 2 == 0;
    int to_row = down ? 4 : 3;
    std::size_t before = link.size();
    Clock::time_point sent = Clock::now();
    process.Send(down ? kDown : kUp);
    Require(link.WaitFor([to_row](const pty::VtScreen& s) { return s.Char(to_row, 4) == U'x'; }, 2s),
            name + ": the mark did not move to row " + std::to_string(to_row));
    menu.move_ms.push_back(Ms(link.last_byte_at() - sent));
    Require(link.WaitQuiet(5ms, 2s), name + " kept writing after a mark move");
    menu.move_bytes.push_back(static_cast<double>(link.size() - before));
  }

  menu.wait = MeasureIdle(process, link, "while " + name + " waited at its menu");
  return menu;
}

// ------------------------------------------------------------- app

struct AppFigures {
  std::vector<double> start_ms;
  MenuFigures menu;
  WaitFigures field;
  std::vector<double> echo_ms;
  WaitFigures pause;
};

AppFigures MeasureApp() {
  const std::string app = pty::BinaryPath("app");
  AppFigures figures;
  for (int run = 0; run < kStarts; ++run) {
    Clock::time_point begin = Clock::now();
    pty::PtyProcess process(OptionsFor(app));
    TerminalLink link(process, kRows, kCols);
    Require(link.WaitFor(MenuShown, 5s), "app showed no menu at start " + std::to_string(run + 1));
    figures.start_ms.push_back(Ms(link.last_byte_at() - begin));
  }

  pty::PtyProcess process(OptionsFor(app));
  TerminalLink link(process, kRows, kCols);
  figures.menu = MeasureMenu(process, link, "app");

  // The line input of the first field, with its half-hour time-out.
  process.Send("\r");  // the page of the marked category, Ansi
  Require(link.WaitFor([](const pty::VtScreen& s) { return s.Contains("Ansi Application"); }, 2s),
          "Enter on the menu showed no Ansi page");
  Require(link.WaitQuiet(kFrameQuiet, 2s), "app kept writing on its Ansi page");
  figures.field = MeasureIdle(process, link, "while app waited in a field");

  for (int key = 0; key < kTypedKeys; ++key) {
    bool typing = key % 2 == 0;  // a letter, then Backspace to take it away again
    Clock::time_point sent = Clock::now();
    process.Send(typing ? "a" : "\x7f");
    char32_t want = typing ? U'a' : U' ';
    Require(link.WaitFor([want](const pty::VtScreen& s) { return s.Char(3, 18) == want; }, 2s),
            "a typed key was not echoed");
    figures.echo_ms.push_back(Ms(link.last_byte_at() - sent));
    Require(link.WaitQuiet(2ms, 2s), "app kept writing after an echo");
  }

  // The timed pause after the last field of the page: it writes nothing until
  // the menu comes back, so the window runs from just after the key to the
  // menu's first byte.
  process.Send("\r\r\r\r");  // alias, real name, years, pieces
  Require(
      link.WaitFor([](const pty::VtScreen& s) { return s.RowUtf8(7).rfind("Email Address", 0) == 0; }, 2s),
      "the Ansi page did not come to its e-mail field");
  Require(link.WaitQuiet(kFrameQuiet, 2s), "app kept writing at the e-mail field");
  process.Send("\r");
  link.Drain(20ms);  // the key taken and the pause begun
  figures.pause = MeasureWait(process.pid(), "in app's timed pause", [&] {
    Require(link.WaitByte(3s), "app did not come back from its timed pause within 3 s");
    return link.last_byte_at();
  });
  Require(link.WaitFor(MenuShown, 2s), "app showed no menu after its timed pause");
  return figures;
}

// ------------------------------------------------------------- the reference

MenuFigures MeasureReference() {
  const std::string binary = std::string(QH_BINARY_DIR) + "/bench/ncurses_menu";
  if (::access(binary.c_str(), X_OK) != 0) {
    throw MeasureError("the ncurses reference " + binary +
                       " is not built: ncurses was not found (scripts/install-deps bench)");
  }
  pty::PtyProcess process(OptionsFor(binary));
  TerminalLink link(process, kRows, kCols);
  MenuFigures menu = MeasureMenu(process, link, "the ncurses reference");
  process.Send("\x1b");
  Require(process.WaitExit(3s).has_value(), "the ncurses reference did not end on Esc");
  return menu;
}

// ------------------------------------------------------------- the viewer

// A screen as it stood after one read of the output.
struct TimedScreen {
  Clock::time_point at;
  ShownScreen screen;
  bool second_page;
};

// A frame is shown when it stays for half a 60 Hz refresh or more before the
// screen changes again; one overwritten sooner never reaches the eye.
constexpr auto kShownFor = 8ms;

struct FadeFrames {
  int fade_out = 0;
  int fade_in = 0;
};

// The frames of a page turn that a person saw: those of the old page's
// fade-out, and those of the new page's fade-in, from its first frame on.
FadeFrames CountShownFrames(const std::vector<TimedScreen>& reads) {
  std::vector<const TimedScreen*> changes;
  for (const TimedScreen& read : reads) {
    if (changes.empty() || FirstDifference(changes.back()->screen, read.screen)) changes.push_back(&read);
  }
  FadeFrames frames;
  for (std::size_t i = 0; i < changes.size(); ++i) {
    bool shown = i + 1 == changes.size() || changes[i + 1]->at - changes[i]->at >= kShownFor;
    if (shown) ++(changes[i]->second_page ? frames.fade_in : frames.fade_out);
  }
  return frames;
}

struct ViewerFigures {
  std::size_t clear_frame_bytes = 0;
  std::string clear_frame_cut;  // how the frame was told from the next one
  WaitFigures title_pause;
  WaitFigures page_wait;
  double turn_s = 0;
  std::size_t turn_bytes = 0;
  FadeFrames turn_frames;
  ShownScreen turned_to;
};

// Where the frame after the alternate-screen switch ends when the next frame
// came too soon after it to be told apart by time: before the first byte that
// makes a cell visible, less the cursor moves and colours that lead up to it.
std::optional<std::size_t> CutBeforeFirstGlyph(const std::string& bytes) {
  pty::VtScreen screen(kViewerRows, kCols);
  std::size_t glyph_start = 0;
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    auto byte = static_cast<unsigned char>(bytes[i]);
    if ((byte & 0xC0) != 0x80) glyph_start = i;  // not a continuation byte
    screen.Feed(std::string_view(&bytes[i], 1));
    if (!screen.alternate() || Blank(screen)) continue;
    std::size_t cut = glyph_start;
    for (;;) {
      // Back over one cursor move or colour sequence that ends at `cut`.
      if (cut < 3 || std::string_view("HfABCDGd`m").find(bytes[cut - 1]) == std::string_view::npos) break;
      std::size_t at = cut - 1;
      while (at > 0 && (std::isdigit(static_cast<unsigned char>(bytes[at - 1])) || bytes[at - 1] == ';'))
        --at;
      if (at < 2 || bytes[at - 1] != '[' || bytes[at - 2] != '\x1b') break;
      cut = at - 2;
    }
    return cut;
  }
  return std::nullopt;
}

// verse1 from its start to the second page. On a fast link it also gives the
// clear frame and the waits; on a slow one only the page turn.
ViewerFigures MeasureViewer(double bytes_per_s) {
  const bool fast = bytes_per_s == 0;
  const std::string link_name = fast ? " (fast link)" : " (115200 bit/s link)";
  ViewerFigures figures;
  pty::PtyProcess process(OptionsFor(pty::BinaryPath("verse1"), kViewerRows));
  TerminalLink link(process, kViewerRows, kCols, bytes_per_s);

  if (fast) {
    const std::string kSwitch = "\x1b[?1049h";
    Require(link.WaitFor(
                [&](const pty::VtScreen&) { return link.bytes().find(kSwitch) != std::string::npos; }, 5s),
            "verse1 did not switch to the alternate screen");
    std::size_t after_switch = link.bytes().find(kSwitch) + kSwitch.size();
    if (link.size() == after_switch) link.WaitByte(1s);
    Require(link.WaitQuiet(40ms, 3s), "verse1 did not pause after its first frame");
    if (link.screen().alternate() && Blank(link.screen())) {
      figures.clear_frame_bytes = link.size();
      figures.clear_frame_cut = "up to its first pause of 40 ms";
    } else {
      link.WaitFor([](const pty::VtScreen& s) { return !Blank(s); }, 5s);
      auto cut = CutBeforeFirstGlyph(link.bytes());
      Require(cut.has_value(), "cannot tell verse1's clear frame from the title card");
      figures.clear_frame_bytes = *cut;
      figures.clear_frame_cut = "before the title card's first character (it came within 40 ms)";
    }
  }

  Require(link.WaitFor(TitleCardLit, fast ? 5s : 20s), "verse1 did not fade its title card in" + link_name);
  if (fast) {
    Require(link.WaitQuiet(kFrameQuiet, 2s), "verse1 kept writing after its title card faded in");
    figures.title_pause = MeasureWait(process.pid(), "in verse1's title card pause", [&] {
      Require(link.WaitByte(5s), "verse1 did not end its title card within 5 s");
      return link.last_byte_at();
    });
  }

  Require(link.WaitFor(FirstPageShown, fast ? 5s : 30s), "verse1 did not show its first page" + link_name);
  Require(link.WaitQuiet(kTurnQuiet, fast ? 5s : 30s), "verse1 kept writing on its first page" + link_name);
  if (fast) figures.page_wait = MeasureIdle(process, link, "while verse1 waited on its first page");

  std::vector<TimedScreen> reads;
  link.SetReadHook([&](const pty::VtScreen& s) {
    reads.push_back({Clock::now(), Snapshot(s), SecondPageShown(s)});
  });
  std::size_t before = link.size();
  Clock::time_point sent = Clock::now();
  process.Send("\r");
  Require(link.WaitFor(SecondPageShown, fast ? 5s : 30s),
          "Enter on verse1's first page showed no second page" + link_name);
  Require(link.WaitQuiet(kTurnQuiet, fast ? 5s : 30s), "verse1 kept writing on its second page" + link_name);
  figures.turn_s = Seconds(link.last_byte_at() - sent);
  figures.turn_bytes = link.size() - before;
  link.SetReadHook(nullptr);
  figures.turn_frames = CountShownFrames(reads);
  figures.turned_to = Snapshot(link.screen());
  return figures;
}

// ------------------------------------------------------------- the report

template <typename Result>
std::optional<Result> Attempt(const char* what, const std::function<Result()>& measure, bool& all_measured) {
  try {
    return measure();
  } catch (const std::exception& error) {
    std::fprintf(stderr, "could not measure %s: %s\n", what, error.what());
    all_measured = false;
    return std::nullopt;
  }
}

constexpr double kUnknown = std::numeric_limits<double>::quiet_NaN();

Goal AtMost(double limit, std::string text) { return {limit, Goal::Kind::kAtMost, std::move(text)}; }
Goal Under(double limit, std::string text) { return {limit, Goal::Kind::kUnder, std::move(text)}; }
Goal AtLeast(double limit, std::string text) { return {limit, Goal::Kind::kAtLeast, std::move(text)}; }

std::string Fixed(double value, int decimals) {
  char text[32];
  std::snprintf(text, sizeof text, "%.*f", decimals, value);
  return text;
}

// A wake-up shows as the sleep that follows it. A pause may wake once a
// second, and once more at its end, to draw what comes next and sleep in the
// wait after it: ceil(seconds) + 1 in all, as a rate over the window.
Goal PauseGoal(const WaitFigures& pause) {
  double limit = (std::ceil(pause.seconds) + 1) / pause.seconds;
  return AtMost(limit, "<= 1/s + its end = " + Fixed(limit, 1));
}

}  // namespace

int main() {
  bool all_measured = true;
  const std::string build_type = QH_BENCH_BUILD_TYPE;
  std::printf(
      "%s build, %dx%d pseudo-terminals (%dx%d for the viewer), TERM=xterm-256color; waits over %lld s\n",
      build_type.c_str(), kCols, kRows, kCols, kViewerRows, static_cast<long long>(kWaitWindow.count()));
  if (build_type != "Release")
    std::printf("(not a Release build: the figures do not compare with the README's)\n");
  std::printf("\n");
  auto app = Attempt<AppFigures>("app", MeasureApp, all_measured);
  auto ref = Attempt<MenuFigures>("the ncurses reference", MeasureReference, all_measured);
  auto viewer = Attempt<ViewerFigures>(
      "verse1 on a fast link", [] { return MeasureViewer(0); }, all_measured);
  auto slow = Attempt<ViewerFigures>(
      "verse1 on a slow link", [] { return MeasureViewer(kSlowLinkBytesPerS); }, all_measured);

  auto ours = [](auto& run, auto get) -> std::optional<double> {
    if (!run) return std::nullopt;
    return get(*run);
  };
  std::vector<Figure> figures;

  // What a wait costs.
  {
    Figure f{"wake-ups/s, waiting at the menu",
             "/s",
             ours(app, [](auto& a) { return a.menu.wait.WakeupsPerS(); }),
             ours(ref, [](auto& r) { return r.wait.WakeupsPerS(); }),
             AtMost(0, "0"),
             1,
             ""};
    if (app) f.note = "app: " + WaitNote(app->menu.wait);
    if (ref) f.note += (f.note.empty() ? "" : "; ") + std::string("ncurses: ") + WaitNote(ref->wait);
    figures.push_back(f);
  }
  figures.push_back({"wake-ups/s, in a field (1800 s time-out)", "/s",
                     ours(app, [](auto& a) { return a.field.WakeupsPerS(); }), std::nullopt,
                     AtMost(1, "<= 1"), 1, app ? "app: " + WaitNote(app->field) : ""});
  figures.push_back({"wake-ups/s, app's timed pause (1 s)", "/s",
                     ours(app, [](auto& a) { return a.pause.WakeupsPerS(); }), std::nullopt,
                     app ? std::optional(PauseGoal(app->pause)) : std::nullopt, 1,
                     app ? "app: " + WaitNote(app->pause) + ", up to the menu's first byte" : ""});
  figures.push_back(
      {"wake-ups/s, viewer's title card pause (2 s)", "/s",
       ours(viewer, [](auto& v) { return v.title_pause.WakeupsPerS(); }), std::nullopt,
       viewer ? std::optional(PauseGoal(viewer->title_pause)) : std::nullopt, 1,
       viewer ? "verse1: " + WaitNote(viewer->title_pause) + ", up to the fade-out's first byte" : ""});
  figures.push_back({"wake-ups/s, viewer's page wait", "/s",
                     ours(viewer, [](auto& v) { return v.page_wait.WakeupsPerS(); }), std::nullopt,
                     AtMost(0, "0"), 1, viewer ? "verse1: " + WaitNote(viewer->page_wait) : ""});
  figures.push_back({"CPU while waiting at the menu (5 s)", "%",
                     ours(app, [](auto& a) { return a.menu.wait.cpu_percent; }),
                     ours(ref, [](auto& r) { return r.wait.cpu_percent; }), Under(0.05, "< 0.05"), 3, ""});
  figures.push_back({"CPU while waiting in a field (5 s)", "%",
                     ours(app, [](auto& a) { return a.field.cpu_percent; }), std::nullopt,
                     Under(0.05, "< 0.05"), 3, ""});
  figures.push_back({"CPU while waiting on a viewer page (5 s)", "%",
                     ours(viewer, [](auto& v) { return v.page_wait.cpu_percent; }), std::nullopt,
                     Under(0.05, "< 0.05"), 3, ""});

  // What a frame costs.
  {
    Goal goal = AtMost(kUnknown, "<= 0.6 x ncurses");
    if (ref) {
      goal.limit = 0.6 * static_cast<double>(ref->first_frame_bytes);
      goal.text += " = " + Fixed(goal.limit, 0);
    }
    Figure f{"bytes of the menu's first frame",
             "B",
             ours(app, [](auto& a) { return static_cast<double>(a.menu.first_frame_bytes); }),
             ours(ref, [](auto& r) { return static_cast<double>(r.first_frame_bytes); }),
             goal,
             0,
             ""};
    if (app && ref && !FirstDifference(app->menu.first_frame, ref->first_frame)) {
      f.note = "the reference drew the same cells in the same colours";
    }
    figures.push_back(f);
  }
  {
    Goal goal = Under(kUnknown, "< 0.3 x ncurses");
    if (ref) {
      goal.limit = 0.3 * Median(ref->move_bytes);
      goal.text += " = " + Fixed(goal.limit, 1);
    }
    Figure f{"bytes per mark move (median)",
             "B",
             ours(app, [](auto& a) { return Median(a.menu.move_bytes); }),
             ours(ref, [](auto& r) { return Median(r.move_bytes); }),
             goal,
             1,
             ""};
    if (app)
      f.note = "app: mean " + Fixed(Mean(app->menu.move_bytes), 1) + ", max " +
               Fixed(Max(app->menu.move_bytes), 0);
    if (ref) {
      f.note += (f.note.empty() ? "" : "; ") + std::string("ncurses: mean ") +
                Fixed(Mean(ref->move_bytes), 1) + ", max " + Fixed(Max(ref->move_bytes), 0);
    }
    f.note += " (over " + std::to_string(kMarkMoves) + " moves)";
    figures.push_back(f);
  }
  figures.push_back({"bytes of the viewer's blank clear frame", "B",
                     ours(viewer, [](auto& v) { return static_cast<double>(v.clear_frame_bytes); }),
                     std::nullopt, AtMost(64, "<= 64"), 0,
                     viewer ? "from the start, the alternate-screen switch and the frame after it, cut " +
                                  viewer->clear_frame_cut
                            : ""});

  // A page turn.
  figures.push_back({"page turn of verse1, fast link (Enter to last byte)", "s",
                     ours(viewer, [](auto& v) { return v.turn_s; }), std::nullopt, std::nullopt, 3,
                     viewer ? std::to_string(viewer->turn_bytes) + " bytes" : ""});
  {
    Figure f{"page turn of verse1, 115200 bit/s link",
             "s",
             ours(slow, [](auto& v) { return v.turn_s; }),
             std::nullopt,
             AtMost(0.5, "<= 0.5"),
             3,
             ""};
    if (slow)
      f.note = std::to_string(slow->turn_bytes) + " bytes, read at most " + Fixed(kSlowLinkBytesPerS, 0) +
               " bytes/s";
    figures.push_back(f);
  }

  figures.push_back({"frames shown, fade-out of a page turn (fast link)", "",
                     ours(viewer, [](auto& v) { return static_cast<double>(v.turn_frames.fade_out); }),
                     std::nullopt, AtLeast(8, ">= 8"), 0, "frames that stayed 8 ms or more before the next"});
  figures.push_back({"frames shown, fade-in of a page turn (fast link)", "",
                     ours(viewer, [](auto& v) { return static_cast<double>(v.turn_frames.fade_in); }),
                     std::nullopt, AtLeast(8, ">= 8"), 0, ""});

  // The figures kept from before, with their own goals.
  figures.push_back({"start to the full menu (max of " + std::to_string(kStarts) + ")", "ms",
                     ours(app, [](auto& a) { return Max(a.start_ms); }), std::nullopt, Under(20, "< 20"), 2,
                     app ? "median " + Fixed(Median(app->start_ms), 2) + " ms" : ""});
  figures.push_back({"mark move, key to output (median)", "ms",
                     ours(app, [](auto& a) { return Median(a.menu.move_ms); }),
                     ours(ref, [](auto& r) { return Median(r.move_ms); }), Under(2, "< 2"), 3,
                     app ? "app: max " + Fixed(Max(app->menu.move_ms), 3) + " ms" : ""});
  figures.push_back({"typed key to its echo (median)", "ms",
                     ours(app, [](auto& a) { return Median(a.echo_ms); }), std::nullopt, Under(2, "< 2"), 3,
                     app ? "max " + Fixed(Max(app->echo_ms), 3) + " ms" : ""});

  // Checks that keep the comparison fair.
  std::vector<std::string> failed_checks;
  if (app && ref) {
    if (auto where = FirstDifference(app->menu.first_frame, ref->first_frame)) {
      failed_checks.push_back("the ncurses reference does not draw app's menu: they differ at " + *where);
    }
  }
  if (viewer && slow) {
    if (auto where = FirstDifference(viewer->turned_to, slow->turned_to)) {
      failed_checks.push_back(
          "on the slow link the page turn ended on another screen than on the fast one (" + *where +
          "): the final frame of the fade-in was not shown");
    }
  }

  bench::Verdicts verdicts = bench::PrintFigures(figures);
  for (const auto& check : failed_checks) std::printf("FAIL: %s\n", check.c_str());
  std::printf("\n%d goals met, %d FAIL, %d not measured%s\n", verdicts.met,
              verdicts.missed + static_cast<int>(failed_checks.size()), verdicts.unmeasured,
              all_measured ? "" : " (see the messages above)");
  return all_measured && verdicts.unmeasured == 0 ? 0 : 1;
}
