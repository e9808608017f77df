// The application file, byte for byte, from the form as the pages left it.

#include "app/application_file.h"

#include <gtest/gtest.h>

#include <string>

#include "app/field_table.h"
#include "app_test_support.h"

namespace app {
namespace {

// Pins the bytes of the application file against text built here by hand. Banner and General give
// the part a form always starts with, Completed marks categories on an otherwise empty form, and
// Written runs the real writer inside a DoorRun and reads the result back. The tests join these
// pieces and compare whole strings, so a changed space, label or line end shows up. The last test
// takes another path: it checks the line list from ApplicationFileLines against the field table.
const std::string kCrLf = "\r\n";

// Each of the three lines is 79 characters plus CR LF, 81 bytes. The middle one is 5 + 23 + 23 +
// 23 + 5, since the spaced-out name is itself 23 long.
std::string Banner() {
  const std::string end1 = "\xB1\xB2\xB2\xB2\xB1";
  const std::string end2 = "\xB2\xDF\xDF\xDF\xB2";
  const std::string end3 = "\xDC\xB1\xB1\xB1\xDC";
  const std::string pad(23, ' ');
  return end1 + std::string(69, '\xDF') + end1 + kCrLf + end2 + pad + "q u i l l h a r b o u r" + pad + end2 +
         kCrLf + end3 + std::string(69, '\xDC') + end3 + kCrLf;
}

// The three labels are padded so that the answers start in column 16. The block ends in a line
// holding one space, not an empty line. With empty answers it is 29 + 3 * 17 + 3 = 83 bytes.
std::string General(const std::string& alias, const std::string& real, const std::string& email) {
  return ".,[ General information ],." + kCrLf + "Alias        : " + alias + kCrLf +
         "Real Name    : " + real + kCrLf + "Email Address: " + email + kCrLf + " " + kCrLf;
}

// The file's bytes as `app` writes them to disk for this form.
std::string Written(const ApplicationForm& form, const Text& name = "APP.TXT") {
  testing::DoorRun run;
  int exit_code = platform::RunProgram(
      run.machine, [&](platform::Machine& machine) { WriteApplicationFile(machine.files(), name, form); });
  // Does not stop the helper, so a failed run still goes on to the read and the caller's
  // comparison fails as well.
  EXPECT_EQ(exit_code, 0);
  // A file that was never written comes back as this marker, which matches no expected content.
  return run.ReadFile(name).value_or("<no file>");
}

// Sets just the completion mark. The answers stay empty, so the blocks show bare labels, and the
// order of the list leaves no trace in the form.
ApplicationForm Completed(std::initializer_list<Category> categories) {
  ApplicationForm form;
  for (Category category : categories) form.Of(category).Completed = "Yes";
  return form;
}

TEST(ApplicationFile, NothingAnsweredGivesBannerAndGeneralBlockOnly) {
  const std::string file = Written(ApplicationForm{});
  EXPECT_EQ(file, Banner() + General("", "", ""));
  // 243 bytes of banner and 83 of general block. The fixed number also catches a slip made in both
  // the writer and the helpers above.
  EXPECT_EQ(file.size(), 326u);
  EXPECT_EQ(Banner().size(), 3u * 81u);
}

TEST(ApplicationFile, EachCompletedCategoryAddsItsBlock) {
  struct Case {
    Category category;
    std::string block;  // with every answer empty
    // Counted apart from the literal, so a typing slip in block fails on its own. For Ansi: 26 +
    // 22 + 22 + 3 = 73.
    std::size_t bytes;
  };
  const Case cases[] = {
      {Category::kAnsi, ".,[ Ansi Information ],.\r\nYears Drawing Ansi: \r\nPieces Per Month  : \r\n \r\n",
       73},
      {Category::kAscii,
       ".,[ Ascii Information ],.\r\nYears Drawing Ascii: \r\nPieces Per Month   : \r\n \r\n", 76},
      {Category::kVga, ".,[ VGA Information ],.\r\nYears Drawing VGA: \r\nPieces Per Month : \r\n \r\n", 70},
      {Category::kLiterature,
       ".,[ Liturature Information ],.\r\nYears Writing Lit: \r\nPieces Per Month : \r\n \r\n", 77},
      {Category::kModding,
       ".,[ Modding Information ],.\r\nBBS Programs Modded: \r\nTime Mod Takes     : \r\n"
       "Pieces Per Month   : \r\n \r\n",
       101},
      {Category::kCoding,
       ".,[ Coding Information ],.\r\nLanguages Used  : \r\nTime Per Program: \r\n"
       "Pieces Per Month: \r\n \r\n",
       91},
      {Category::kTracking,
       ".,[ Tracking Information ],.\r\nPrograms Used   : \r\nTime Per Track  : \r\n"
       "Pieces Per Month: \r\n \r\n",
       93},
      {Category::kDistro,
       ".,[ Distro Information ],.\r\nBoard Name    : \r\nBoard Number  : \r\n"
       "Board Location: \r\nBoard Software: \r\n \r\n",
       103},
  };
  // Grows by one block per case, so the order of the cases has to stay the menu order for the
  // comparison after the loop.
  std::string all = Banner() + General("", "", "");
  for (const Case& c : cases) {
    const std::string name(InfoOf(c.category).menu_label);
    EXPECT_EQ(c.block.size(), c.bytes) << name;
    EXPECT_EQ(Written(Completed({c.category})), Banner() + General("", "", "") + c.block) << name;
    all += c.block;
  }
  // All eight, in menu order whatever order they were marked in.
  const std::string eight =
      Written(Completed({Category::kDistro, Category::kTracking, Category::kAnsi, Category::kCoding,
                         Category::kVga, Category::kModding, Category::kLiterature, Category::kAscii}));
  EXPECT_EQ(eight, all);
  // The 326 bytes of the empty form plus 684 for the eight blocks.
  EXPECT_EQ(eight.size(), 1010u);
}

TEST(ApplicationFile, AnswersFollowTheirLabelsByteForByte) {
  ApplicationForm form = Completed({Category::kLiterature, Category::kDistro});
  form.Alias = "Zed";
  // A lone space has to survive as an answer; trimming would lose it.
  form.RealName = " ";
  form.EmailAddress = "\x80\x9F\xE1\xFF\x01\x07\x7F";
  form.Of(Category::kLiterature).answers = {"12", "3"};
  // The empty third answer still gets its label line, and the 0x1A byte, the DOS end-of-file mark,
  // must not cut the text short.
  form.Of(Category::kDistro).answers = {"The Board", "\xB0\xB1", "", "x \x1A y"};
  // Answers of a category that was never completed stay out of the file.
  form.Of(Category::kAnsi).answers = {"99", "99"};
  const std::string want = Banner() + General("Zed", " ", "\x80\x9F\xE1\xFF\x01\x07\x7F") +
                           ".,[ Liturature Information ],.\r\nYears Writing Lit: 12\r\n"
                           "Pieces Per Month : 3\r\n \r\n"
                           ".,[ Distro Information ],.\r\nBoard Name    : The Board\r\n"
                           "Board Number  : \xB0\xB1\r\nBoard Location: \r\n"
                           "Board Software: x \x1A y\r\n \r\n";
  EXPECT_EQ(Written(form), want);
}

TEST(ApplicationFile, OnlyAWholeYesMarksACategoryCompleted) {
  // Near misses in case, length and a trailing space. The mark is compared exactly, so the form
  // counts as unanswered and the file stays at its 326 bytes.
  for (const Text mark : {"yes", "Yes ", "YES", "Y", ""}) {
    ApplicationForm form;
    form.Of(Category::kAnsi).Completed = mark;
    EXPECT_EQ(Written(form).size(), 326u) << mark;
  }
}

TEST(ApplicationFile, EveryCategoryRowOfThePagesHasItsLabelInTheFile) {
  for (const CategoryInfo& info : kCategories) {
    std::size_t own_rows = 0;
    for (const FieldRow& row : RowsOf(info.category)) {
      // Counts just the rows that store into the category's own answers; alias, real name and
      // e-mail rows have other targets and sit in the general block.
      own_rows += row.target == FieldTarget::kCategoryAnswer ? 1 : 0;
    }
    ApplicationForm form = Completed({info.category});
    // Markers such as "#0" are two characters long, which the substr offsets below rely on. That
    // holds while a category has at most ten answers.
    for (std::size_t i = 0; i < own_rows; ++i) form.Of(info.category).answers[i] = "#" + std::to_string(i);
    const std::vector<Text> lines = ApplicationFileLines(form);
    // Banner, general block, heading, one line per answer, closing space.
    ASSERT_EQ(lines.size(), 8 + 1 + own_rows + 1) << info.menu_label;
    for (std::size_t i = 0; i < own_rows; ++i) {
      const Text& line = lines[9 + i];
      EXPECT_EQ(line.substr(line.size() - 2), "#" + std::to_string(i)) << info.menu_label;
      EXPECT_EQ(line.substr(line.size() - 4, 2), ": ") << info.menu_label;
    }
  }
}

}  // namespace
}  // namespace app
