// The first screen of `app`, its category menu, drawn by ncurses: the same
// text in the same colours and places, the mark moved by Up and Down, Esc to
// leave. The benchmark holds app's bytes and wake-ups against this program,
// written as a plain ncurses program would be: one refresh per change and a
// blocking getch() in between.

#include <curses.h>
#include <langinfo.h>

#include <array>
#include <clocale>
#include <cstring>

namespace {

// Colour pairs; the numbers of the terminal's 16 colours, as ncurses has them.
constexpr short kBrightCyan = 14;
constexpr short kDarkGrey = 8;
enum Pair : short { kHeadPair = 1, kShadePair, kFramePair };

constexpr int kFirstItemRow = 2;  // 0-based: screen row 3
constexpr std::array<const char*, 8> kItems{
    ": [ ] Ansi       :", ": [ ] Ascii      :", ": [ ] VGA        :", ": [ ] Liturature :",
    ": [ ] Modding    :", ": [ ] Coding     :", ": [ ] Tracking   :", ": [ ] Distro     :",
};
constexpr int kMarkColumn = 3;  // 0-based: screen column 4

void DrawFrameLine(int row) {
  // The dots are U+2219, as app sends them.
  mvaddwstr(
      row, 0,
      L":\u2219\u2219\u2219\u2219\u2219\u2219\u2219\u2219\u2219\u2219\u2219\u2219\u2219\u2219\u2219\u2219:");
}

void DrawMark(int item, bool on) {
  chtype cell = on ? ('x' | COLOR_PAIR(kShadePair)) : (' ' | COLOR_PAIR(kFramePair));
  mvaddch(kFirstItemRow + item, kMarkColumn, cell);
}

void DrawMenu(int marked) {
  attrset(COLOR_PAIR(kHeadPair));
  mvaddstr(0, 0, "   Q");
  attrset(COLOR_PAIR(kShadePair));
  addstr("u");
  attrset(COLOR_PAIR(kFramePair));
  addstr("illharbour");
  DrawFrameLine(1);
  for (int item = 0; item < static_cast<int>(kItems.size()); ++item)
    mvaddstr(kFirstItemRow + item, 0, kItems[static_cast<std::size_t>(item)]);
  DrawFrameLine(kFirstItemRow + static_cast<int>(kItems.size()));
  DrawMark(marked, true);
}

// app writes UTF-8 whatever the locale says; so must the reference.
void UseUtf8() {
  std::setlocale(LC_ALL, "");
  if (std::strcmp(nl_langinfo(CODESET), "UTF-8") != 0) std::setlocale(LC_CTYPE, "C.UTF-8");
}

}  // namespace

int main() {
  UseUtf8();
  initscr();
  raw();
  noecho();
  keypad(stdscr, TRUE);
  set_escdelay(25);
  // app takes the cursor keys in either mode a terminal sends them.
  define_key("\033[A", KEY_UP);
  define_key("\033[B", KEY_DOWN);
  curs_set(0);
  start_color();
  init_pair(kHeadPair, kBrightCyan, COLOR_BLACK);
  init_pair(kShadePair, COLOR_CYAN, COLOR_BLACK);
  init_pair(kFramePair, kDarkGrey, COLOR_BLACK);
  bkgdset(' ' | COLOR_PAIR(kFramePair));
  erase();

  int marked = 0;
  DrawMenu(marked);
  refresh();
  for (;;) {
    int key = getch();
    if (key == 27 || key == ERR) break;
    int next = marked;
    if (key == KEY_DOWN && marked + 1 < static_cast<int>(kItems.size())) ++next;
    if (key == KEY_UP && marked > 0) --next;
    if (key != KEY_DOWN && key != KEY_UP) continue;
    DrawMark(marked, false);
    DrawMark(next, true);
    marked = next;
    refresh();
  }
  endwin();
  return 0;
}
