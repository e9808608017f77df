// The category pages: the layout of every row of the field table, which rows
// are asked on which visit, and what the form holds afterwards.

#include "app/category_page.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <utility>
#include <vector>

#include "app/field_table.h"
#include "app_test_support.h"

namespace app {
namespace {

using testing::Cells;
using testing::Colours;
using testing::RowText;

// Runs category pages against a scripted keyboard and checks the screen, the form and the clock
// afterwards. Layouts holds the expected look of the pages, MarkerFor makes a recognisable answer
// for a row, and ExpectRowDrawn compares one row with the screen. The form lives in Page and
// outlasts a run, so a second Run on the same Page is a later visit: it shows what was already
// given and asks just what is still open. Keys come either typed ahead as a string or timed
// through the Typist, which has to be filled before Run is called.
struct Page {
  // The members below build on one another: machine on backend, kit on machine, type on backend.
  // They are initialised in the order declared, so that order has to stay.
  platform::ScriptedBackend backend;
  platform::Machine machine{backend, "app"};
  doorkit::DoorKit kit{machine};
  ApplicationForm form;
  testing::Typist type{backend};

  // Keys typed ahead, all waiting when the page starts.
  void Run(Category category, std::string_view keys) {
    backend.QueueKeys(keys);
    RunCategoryPage(kit, category, form);
  }
  // For keys already scheduled through type, where the time between them matters.
  void Run(Category category) { RunCategoryPage(kit, category, form); }
  const platform::Screen& screen() const { return machine.screen(); }
};

// Columns count from 1 and the bracket follows the label directly, so open_col is the label's
// length plus one. The answer has close_col - open_col - 1 cells: 17 and 46 leave 28, 17 and 20
// leave 2.
struct RowLayout {
  int row;
  std::string label;
  int open_col;   // "["
  int close_col;  // "]"
};

// The first two rows and the last are shared by the pages. The category's own rows lie between
// them, from index 2, and number rows.size() - 3.
struct PageLayout {
  Category category;
  std::string title;
  std::vector<RowLayout> rows;  // the alias first, the e-mail address last
};

// Written out rather than derived from the field table, so that the table is checked against
// something independent. The padding inside the labels counts: on the Ascii page the e-mail label
// is one shorter than the others and its bracket sits in column 17, not 18. Tests pick pages by
// position, with Ansi at 0, Modding at 4 and Distro last, so a new or moved entry changes what
// they look at.
const std::vector<PageLayout>& Layouts() {
  static const std::vector<PageLayout> layouts = {
      {Category::kAnsi,
       "Ansi Application",
       {{3, "Alias           ", 17, 46},
        {4, "Real Name       ", 17, 46},
        {5, "Years Drawing   ", 17, 20},
        {6, "Ansis Per Month ", 17, 20},
        {7, "Email Address   ", 17, 46}}},
      {Category::kAscii,
       "Ascii Application",
       {{3, "Alias            ", 18, 47},
        {4, "Real Name        ", 18, 47},
        {5, "Years Drawing    ", 18, 21},
        {6, "Asciis Per Month ", 18, 21},
        {7, "Email Address   ", 17, 46}}},
      {Category::kVga,
       "VGA Application",
       {{3, "Alias          ", 16, 45},
        {4, "Real Name      ", 16, 45},
        {5, "Years Drawing  ", 16, 19},
        {6, "VGAs Per Month ", 16, 19},
        {7, "Email Address  ", 16, 45}}},
      {Category::kLiterature,
       "Liturature Application",
       {{3, "Alias          ", 16, 45},
        {4, "Real Name      ", 16, 45},
        {5, "Years Drawing  ", 16, 19},
        {6, "Lits Per Month ", 16, 19},
        {7, "Email Address  ", 16, 45}}},
      {Category::kModding,
       "Modding Application",
       {{3, "Alias            ", 18, 47},
        {4, "Real Name        ", 18, 47},
        {5, "Programs You Mod ", 18, 47},
        {6, "Time Per Mod     ", 18, 47},
        {7, "Pieces Per Month ", 18, 21},
        {8, "Email Address    ", 18, 47}}},
      {Category::kCoding,
       "Coding Application",
       {{3, "Alias            ", 18, 47},
        {4, "Real Name        ", 18, 47},
        {5, "Languages        ", 18, 47},
        {6, "Time Per Program ", 18, 47},
        {7, "Pieces Per Month ", 18, 21},
        {8, "Email Address    ", 18, 47}}},
      {Category::kTracking,
       "Tracking Application",
       {{3, "Alias            ", 18, 47},
        {4, "Real Name        ", 18, 47},
        {5, "Programs You Use ", 18, 47},
        {6, "Time Per Track   ", 18, 47},
        {7, "Pieces Per Month ", 18, 21},
        {8, "Email Address    ", 18, 47}}},
      {Category::kDistro,
       "Distro Application",
       {{3, "Alias            ", 18, 47},
        {4, "Real Name        ", 18, 47},
        {5, "Board Name       ", 18, 47},
        {6, "Board Number     ", 18, 47},
        {7, "BBS Location     ", 18, 47},
        {8, "BBS Software     ", 18, 47},
        {9, "Email Address    ", 18, 47}}},
  };
  return layouts;
}

// The answer typed into a row: its row number, after a letter where the
// row takes more than two characters.
std::string MarkerFor(const RowLayout& row) {
  // 28 is the wide interior. Row 3 of the Ansi page has 46 - 17 - 1 = 28 cells and gets "r3"; row
  // 5 has 2 and gets "5". No two rows of a page share a marker, so an answer stored in the wrong
  // field shows.
  const bool wide = row.close_col - row.open_col - 1 == 28;
  return (wide ? "r" : "") + std::to_string(row.row);
}

// Checks one row from column 1 to its closing bracket. The text in shown must fit the interior:
// the padding is an unsigned subtraction, and a longer text would wrap it to a huge count.
void ExpectRowDrawn(const platform::Screen& screen, const RowLayout& row, const std::string& shown,
                    const std::string& context) {
  const int width = static_cast<int>(row.label.size());
  const int interior = row.close_col - row.open_col - 1;
  EXPECT_EQ(Cells(screen, row.row, 1, width), row.label) << context;
  EXPECT_EQ(Colours(screen, row.row, 1, width), std::string(static_cast<std::size_t>(width), '7')) << context;
  EXPECT_EQ(Cells(screen, row.row, row.open_col, row.open_col), "[") << context;
  EXPECT_EQ(Cells(screen, row.row, row.close_col, row.close_col), "]") << context;
  // The interior has its own colour over its full width, typed or not: a two-cell field reads
  // "8338".
  EXPECT_EQ(Colours(screen, row.row, row.open_col, row.close_col),
            "8" + std::string(static_cast<std::size_t>(interior), '3') + "8")
      << context;
  std::string inside = shown + std::string(static_cast<std::size_t>(interior) - shown.size(), ' ');
  EXPECT_EQ(Cells(screen, row.row, row.open_col + 1, row.close_col - 1), inside) << context;
  // The row's text has to end at the bracket, so anything left over to its right makes it too
  // long.
  EXPECT_EQ(RowText(screen, row.row).size(), static_cast<std::size_t>(row.close_col)) << context;
}

TEST(CategoryPage, FirstPageOfARunDrawsAndAsksEveryRowOfTheFieldTable) {
  // Summed over the pages and compared with the table's size at the end: 4 * 5 + 3 * 6 + 7 = 45. A
  // table row that Layouts lacks would otherwise go unnoticed.
  std::size_t rows_seen = 0;
  for (const PageLayout& layout : Layouts()) {
    const std::string name(InfoOf(layout.category).menu_label);
    // A fresh form per category makes this a first page, where alias, real name and e-mail address
    // are asked too.
    Page page;
    std::string keys;
    // For Ansi this gives r3, r4, 5, 6 and r7 with an Enter after each. One row skipped or asked
    // twice would shift the answers behind it.
    for (const RowLayout& row : layout.rows) keys += MarkerFor(row) + "\r";
    page.Run(layout.category, keys);

    const platform::Screen& screen = page.screen();
    EXPECT_EQ(RowText(screen, 1), layout.title) << name;
    EXPECT_EQ(Colours(screen, 1, 1, static_cast<int>(layout.title.size())),
              std::string(layout.title.size(), '7'))
        << name;
    EXPECT_EQ(RowText(screen, 2), "") << name;
    for (const RowLayout& row : layout.rows) {
      ExpectRowDrawn(screen, row, MarkerFor(row), name + " row " + std::to_string(row.row));
    }
    const int last_row = layout.rows.back().row;
    for (int row = last_row + 1; row <= 25; ++row) {
      EXPECT_EQ(RowText(screen, row), "") << name;
    }

    // Every answer lands in its own field, as typed.
    const ApplicationForm& form = page.form;
    EXPECT_EQ(form.Alias, "r3") << name;
    EXPECT_EQ(form.RealName, "r4") << name;
    // The e-mail row moves with the number of category rows: 7 on the Ansi page, 9 on Distro.
    EXPECT_EQ(form.EmailAddress, "r" + std::to_string(last_row)) << name;
    const CategoryRecord& record = form.Of(layout.category);
    const std::size_t own_rows = layout.rows.size() - 3;
    // Goes over the full array, so slots beyond the category's own rows are checked to be still
    // empty.
    for (std::size_t i = 0; i < kMaxCategoryAnswers; ++i) {
      const std::string want = i < own_rows ? MarkerFor(layout.rows[2 + i]) : "";
      EXPECT_EQ(record.answers[i], want) << name << " answer " << i;
    }
    EXPECT_EQ(record.Completed, "Yes") << name;
    EXPECT_EQ(form.AliasGiven, "Yes") << name;
    EXPECT_EQ(form.RealNameGiven, "Yes") << name;
    EXPECT_EQ(form.EmailAsked, "Yes") << name;
    // Finishing one page must not mark another category as completed.
    for (const CategoryInfo& other : kCategories) {
      if (other.category != layout.category) {
        EXPECT_EQ(form.Of(other.category).Completed, "") << name;
      }
    }
    rows_seen += layout.rows.size();
  }
  EXPECT_EQ(rows_seen, FieldTable().size());
}

TEST(CategoryPage, EachRowIsDrawnWholeBeforeItIsAskedAtItsInputColumnInGrey) {
  struct Seen {
    int colour;
    std::string row;   // the asked row, up to its closing bracket
    std::string next;  // the screen row below it
  };
  for (const PageLayout& layout : Layouts()) {
    const std::string name(InfoOf(layout.category).menu_label);
    Page page;
    // The page's state has to be caught while it waits for an answer, since the finished screen
    // can't tell in what order things were drawn.
    std::map<std::pair<int, int>, Seen> first_seen;  // by cursor row and column
    page.backend.SetPollHook([&] {
      const platform::Screen& screen = page.screen();
      const int row = screen.cursor_row();
      // try_emplace keeps the first sighting of a cursor position and drops later ones, so an
      // entry shows the row before typing changed it. Row 25 is the last, hence the guard before
      // reading the one below.
      first_seen.try_emplace({row, screen.cursor_col()}, Seen{screen.foreground(), Cells(screen, row, 1, 50),
                                                              row < 25 ? RowText(screen, row + 1) : ""});
    });
    // Timed answers rather than keys typed ahead, so the page has to wait at a row with its field
    // still empty.
    for (const RowLayout& row : layout.rows) page.type.Answer(MarkerFor(row));
    page.Run(layout.category);

    for (const RowLayout& row : layout.rows) {
      const std::string context = name + " row " + std::to_string(row.row);
      // The first interior cell, where the cursor must stand when the question is put. For the
      // Ansi alias that is row 3, column 18.
      const auto it = first_seen.find({row.row, row.open_col + 1});
      ASSERT_NE(it, first_seen.end()) << context;
      const Seen& seen = it->second;
      // The closing bracket's colour is the current one while the answer is typed.
      EXPECT_EQ(seen.colour, 8) << context;
      const std::string drawn = row.label + "[" +
                                std::string(static_cast<std::size_t>(row.close_col - row.open_col - 1), ' ') +
                                "]";
      // Padded to the 50 columns the hook recorded. The widest row ends in column 47, so the count
      // can't go below zero.
      EXPECT_EQ(seen.row, drawn + std::string(50 - drawn.size(), ' ')) << context;
      // The following row must still be blank at this moment: rows are drawn one at a time, each
      // after the answer to the one before.
      EXPECT_EQ(seen.next, "") << context;
    }
  }
}

TEST(CategoryPage, LaterPageShowsAliasAndRealNameAndLeavesTheEmailRowOut) {
  Page page;
  // Five answers in row order, which give the alias, the real name and the e-mail address and so
  // settle them for the next page.
  page.Run(Category::kAnsi, "Zed\rZed Quill\r12\r3\rzed@example.net\r");
  // Just the four Distro answers. If the alias were asked again, "The Board" would land there and
  // the others would shift.
  page.Run(Category::kDistro, "The Board\r555-0100\rHarbour\rHomebrew\r");

  const platform::Screen& screen = page.screen();
  const std::vector<RowLayout>& rows = Layouts().back().rows;
  ExpectRowDrawn(screen, rows[0], "Zed", "alias");
  ExpectRowDrawn(screen, rows[1], "Zed Quill", "real name");
  ExpectRowDrawn(screen, rows[2], "The Board", "board name");
  ExpectRowDrawn(screen, rows[5], "Homebrew", "software");
  // Row 9 is where a first Distro page has its e-mail row.
  EXPECT_EQ(RowText(screen, 9), "");

  const ApplicationForm& form = page.form;
  EXPECT_EQ(form.EmailAddress, "zed@example.net");
  EXPECT_EQ(form.Of(Category::kDistro).answers,
            (std::array<Text, 4>{"The Board", "555-0100", "Harbour", "Homebrew"}));
  EXPECT_EQ(form.Of(Category::kAnsi).answers[0], "12");
  EXPECT_EQ(form.Of(Category::kDistro).Completed, "Yes");
}

TEST(CategoryPage, AnEmailAddressLeftEmptyIsNeverAskedAgain) {
  Page page;
  // The final lone Enter answers the e-mail row with nothing. EmailAsked becomes "Yes" even so,
  // unlike AliasGiven and RealNameGiven, which need a non-empty answer.
  page.Run(Category::kVga, "a\rb\r1\r2\r\r");
  EXPECT_EQ(page.form.EmailAsked, "Yes");
  // VGA again: the keys go to its own rows and nothing is left for an e-mail row.
  page.Run(Category::kVga, "3\r4\r");
  EXPECT_EQ(RowText(page.screen(), 7), "");
  EXPECT_EQ(page.form.EmailAddress, "");
  EXPECT_EQ(page.form.Of(Category::kVga).answers[0], "3");
  EXPECT_EQ(page.form.Of(Category::kVga).answers[1], "4");
}

TEST(CategoryPage, AliasAndRealNameAreAskedUntilGiven) {
  struct Case {
    const char* name;
    std::string alias_keys;  // typed into the alias row of the first page
    int wait_after_cs;       // quiet time after them (0: none)
    Text alias;
    const char* given;
  };
  // Waits are in hundredths: 180100 is 1801 seconds, long enough for the row to time out. A
  // timed-out row stores an empty answer even if letters were typed. A single space counts as
  // given, because the test is for emptiness, not for visible text.
  const Case cases[] = {
      {"Enter alone", "\r", 0, "", "No"},
      {"time-out with nothing typed", "", 180100, "", "No"},
      {"time-out drops what was typed", "ab", 180100, "", "No"},
      {"a single space is an alias", " \r", 0, " ", "Yes"},
      {"Backspace back to empty", "x\b\r", 0, "", "No"},
  };
  for (const Case& c : cases) {
    Page page;
    // "Real" follows at once, so it reaches the real name only if the alias row has ended, by
    // Enter or by time-out. The empty last answer is for the e-mail row.
    page.type.Keys(c.alias_keys).Wait(c.wait_after_cs).Answer("Real").Answer("1").Answer("2").Answer("");
    page.Run(Category::kAnsi);
    EXPECT_EQ(page.form.Alias, c.alias) << c.name;
    EXPECT_EQ(page.form.AliasGiven, c.given) << c.name;
    EXPECT_EQ(page.form.RealName, "Real") << c.name;
    if (c.alias_keys == "ab") {
      // What was typed stays on the screen while the stored answer is empty.
      EXPECT_EQ(Cells(page.screen(), 3, 18, 20), "ab ") << c.name;
    }

    // The next page asks the alias again only when none was given.
    const bool asked_again = std::string(c.given) != "Yes";
    // Has to come before more typing, as keys that arrive during a page's closing pause are
    // swallowed.
    page.type.AfterPage();
    if (asked_again) page.type.Answer("Later");
    page.type.Answer("5").Answer("6");
    page.Run(Category::kAscii);
    EXPECT_EQ(page.form.Alias, asked_again ? Text("Later") : c.alias) << c.name;
    EXPECT_EQ(page.form.AliasGiven, "Yes") << c.name;
    EXPECT_EQ(page.form.Of(Category::kAscii).answers[0], "5") << c.name;
    EXPECT_EQ(page.form.Of(Category::kAscii).answers[1], "6") << c.name;
    // Five cells from column 19, the start of the Ascii page's alias field. The one case not asked
    // again has a single space as its alias, and four more fill up the five.
    EXPECT_EQ(Cells(page.screen(), 3, 19, 23), asked_again ? "Later" : c.alias + "    ") << c.name;
    EXPECT_EQ(Colours(page.screen(), 3, 19, 19), "3") << c.name;
  }
}

TEST(CategoryPage, RealNameLeftEmptyIsAskedOnTheNextPage) {
  Page page;
  // The second Enter leaves the real name empty; the answers after it still go to their own rows.
  page.Run(Category::kCoding, "Zed\r\rC++\rweeks\r1\rz@x\r");
  EXPECT_EQ(page.form.RealNameGiven, "No");
  // The alias is known and the e-mail address was asked, so the real name comes first and three
  // Tracking answers follow. The last of them landing in slot 2 shows that nothing else was asked.
  page.type.AfterPage().Answer("Zed Quill").Answer("Tracker").Answer("days").Answer("2");
  page.Run(Category::kTracking);
  EXPECT_EQ(page.form.RealName, "Zed Quill");
  EXPECT_EQ(page.form.RealNameGiven, "Yes");
  EXPECT_EQ(page.form.Of(Category::kTracking).answers[2], "2");
}

TEST(CategoryPage, RevisitAsksTheCategoryRowsAgainWithEmptyInteriors) {
  Page page;
  page.Run(Category::kModding, "Zed\rZQ\rfrob\rages\r99\rz@x\r");
  // Enter alone on the first and third rows. The old "frob" and "99" are neither shown nor kept:
  // an empty answer replaces what was stored, while the category stays completed.
  page.Run(Category::kModding, "\rhours\r\r");
  const CategoryRecord& record = page.form.Of(Category::kModding);
  EXPECT_EQ(record.answers[0], "");
  EXPECT_EQ(record.answers[1], "hours");
  EXPECT_EQ(record.answers[2], "");
  EXPECT_EQ(record.Completed, "Yes");
  const std::vector<RowLayout>& rows = Layouts()[4].rows;
  ExpectRowDrawn(page.screen(), rows[2], "", "programs");
  ExpectRowDrawn(page.screen(), rows[3], "hours", "time");
  ExpectRowDrawn(page.screen(), rows[4], "", "pieces");
}

TEST(CategoryPage, AnswersStopAtTheInteriorWidth) {
  Page page;
  const std::string thirty(30, 'w');
  // Of thirty letters 28 fit and two are dropped. A full field still waits for Enter: if it ended
  // by itself, the two spare letters would open the real name. In the two-cell field "123" becomes
  // "12".
  page.Run(Category::kAnsi, thirty + "\r" + "abc\r" + "123\r" + "4\r" + "\r");
  EXPECT_EQ(page.form.Alias, std::string(28, 'w'));
  EXPECT_EQ(page.form.RealName, "abc");
  EXPECT_EQ(page.form.Of(Category::kAnsi).answers[0], "12");
  ExpectRowDrawn(page.screen(), Layouts()[0].rows[0], std::string(28, 'w'), "full alias");
  ExpectRowDrawn(page.screen(), Layouts()[0].rows[2], "12", "full years");
}

TEST(CategoryPage, StoresAnswersByteForByteWithoutValidation) {
  Page page;
  // High bytes, a control code and 0x7F, which is stored like the rest and does not act as a
  // delete key.
  const std::string odd = "\x80\xE1\xFE\x01\x7F";
  // Two spaces pass as a real name, and letters pass in the years field, which does not insist on
  // digits.
  page.Run(Category::kAnsi, odd + "\r  \r" + "xy\r" + "\xB0\r" + "\r");
  EXPECT_EQ(page.form.Alias, odd);
  EXPECT_EQ(page.form.RealName, "  ");
  EXPECT_EQ(page.form.Of(Category::kAnsi).answers[0], "xy");
  EXPECT_EQ(page.form.Of(Category::kAnsi).answers[1], "\xB0");
}

TEST(CategoryPage, EndsWithAOneSecondPauseThatSwallowsKeys) {
  Page page;
  page.type.Answer("a").Answer("b").Answer("1").Answer("2").Answer("e");
  // Five one-letter answers with their Enters make ten keys, one key gap apart, so this is the
  // time the last Enter arrives.
  const std::int64_t last_enter_cs = page.backend.clock_cs() + 10 * testing::Typist::kKeyGapCs;
  // A fifth of a second after the last Enter, well inside the pause.
  page.type.Wait(20).Keys("zz");  // typed during the pause
  page.type.Wait(300).Keys("q");  // typed well after it
  page.Run(Category::kAnsi);
  const std::int64_t paused_cs = page.backend.clock_cs() - last_enter_cs;
  // In hundredths, measured on the scripted clock: at least half a second and at most about one
  // and a half. The upper bound also shows that the page did not wait for the late "q".
  EXPECT_GE(paused_cs, 50);
  EXPECT_LE(paused_cs, 151);
  EXPECT_EQ(page.form.EmailAddress, "e");
  // The one key left is the "q" that is not yet due. With the keyboard buffer empty too, both z
  // keys were taken and thrown away, and the e-mail address above shows they did not get into the
  // answer.
  EXPECT_EQ(page.backend.pending_keys(), 1u);
  EXPECT_TRUE(page.machine.keyboard().empty());
}

}  // namespace
}  // namespace app
