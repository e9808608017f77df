/*
 * Turns a filled form into the application file. ApplicationFileLines builds the text in memory:
 * three banner lines, the general block, then a block for each completed category, with the
 * headings and labels taken from kBlocks. WriteApplicationFile sends those lines to the file
 * layer. The form is only read here, and the answers go in unchanged, so the page rows and the
 * labels must agree on what each answer slot means.
 */
#include "app/application_file.h"

#include <array>
#include <string_view>

namespace app {
namespace {

// Code page 437.
constexpr char kMediumShade = '\xB1';
constexpr char kDarkShade = '\xB2';
constexpr char kLowerHalf = '\xDC';
constexpr char kUpperHalf = '\xDF';

// Banner line: a five-character end piece, a middle of 69 and the end piece again.
Text BannerLine(char end_outer, char end_inner, std::string_view middle) {
  // The middle operand is a Text so that + joins characters; two bare chars would be added as
  // integers.
  Text end = end_outer + Text(3, end_inner) + end_outer;
  return end + Text(middle) + end;
}

Text BannerName() {
  const Text name = "q u i l l h a r b o u r";
  // The spaced name is 23 characters, and 23 on both sides gives the 69 that BannerLine expects,
  // so the line is 79 wide with its end pieces.
  const Text pad(23, ' ');
  return pad + name + pad;
}

// A category block: its heading, then one label per answer in the order of
// the category's page rows, then a line holding one space.
struct FileBlock {
  Category category;
  std::string_view heading;
  // A block with fewer than four labels leaves the rest empty, and the first empty one ends the
  // block.
  std::array<std::string_view, kMaxCategoryAnswers> labels;
};

constexpr std::array<FileBlock, kCategoryCount> kBlocks{{
    {Category::kAnsi, ".,[ Ansi Information ],.", {"Years Drawing Ansi: ", "Pieces Per Month  : "}},
    {Category::kAscii, ".,[ Ascii Information ],.", {"Years Drawing Ascii: ", "Pieces Per Month   : "}},
    {Category::kVga, ".,[ VGA Information ],.", {"Years Drawing VGA: ", "Pieces Per Month : "}},
    // The page asks "Years Drawing"; the file speaks of writing.
    {Category::kLiterature, ".,[ Liturature Information ],.", {"Years Writing Lit: ", "Pieces Per Month : "}},
    {Category::kModding,
     ".,[ Modding Information ],.",
     {"BBS Programs Modded: ", "Time Mod Takes     : ", "Pieces Per Month   : "}},
    {Category::kCoding,
     ".,[ Coding Information ],.",
     {"Languages Used  : ", "Time Per Program: ", "Pieces Per Month: "}},
    {Category::kTracking,
     ".,[ Tracking Information ],.",
     {"Programs Used   : ", "Time Per Track  : ", "Pieces Per Month: "}},
    {Category::kDistro,
     ".,[ Distro Information ],.",
     {"Board Name    : ", "Board Number  : ", "Board Location: ", "Board Software: "}},
}};

// The file follows the order of kBlocks, so a block that is moved or left out would change the
// file; this check stops the build instead.
constexpr bool BlocksInMenuOrder() {
  for (std::size_t i = 0; i < kBlocks.size(); ++i) {
    if (kBlocks[i].category != kCategories[i].category) return false;
  }
  return true;
}
static_assert(BlocksInMenuOrder());

}  // namespace

std::vector<Text> ApplicationFileLines(const ApplicationForm& form) {
  std::vector<Text> lines;
  lines.push_back(BannerLine(kMediumShade, kDarkShade, Text(69, kUpperHalf)));
  lines.push_back(BannerLine(kDarkShade, kUpperHalf, BannerName()));
  lines.push_back(BannerLine(kLowerHalf, kMediumShade, Text(69, kLowerHalf)));

  lines.push_back(".,[ General information ],.");
  lines.push_back("Alias        : " + form.Alias);
  lines.push_back("Real Name    : " + form.RealName);
  lines.push_back("Email Address: " + form.EmailAddress);
  lines.push_back(" ");

  for (const FileBlock& block : kBlocks) {
    const CategoryRecord& record = form.Of(block.category);
    if (record.Completed != "Yes") continue;
    lines.push_back(Text(block.heading));
    // Ansi has two labels and stops at slot 2; Distro fills all four and stops on the size check.
    // An empty answer still gets its label line.
    for (std::size_t i = 0; i < block.labels.size() && !block.labels[i].empty(); ++i) {
      lines.push_back(Text(block.labels[i]) + record.answers[i]);
    }
    lines.push_back(" ");
  }
  return lines;
}

void WriteApplicationFile(platform::Files& files, const Text& name, const ApplicationForm& form) {
  const std::int16_t number = files.FreeFile();
  files.OpenPlainFile(name, platform::FileMode::kOutput, number);
  for (const Text& line : ApplicationFileLines(form)) files.Write(number, line + "\r\n");
  files.Close(number);
}

}  // namespace app
