// Text drawn from glyph files: what lands on the pixel plane, and how the
// drawing fails.

#include "verse/glyph_text.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <functional>
#include <string>
#include <vector>

#include "platform/machine.h"
#include "platform/testing/scripted_backend.h"
#include "testsupport/glyph_font.h"

namespace verse {
namespace {

using glyph_test::GlyphFont;
using platform::PixelPlane;

// The file number that Open and Draw share; it comes back in error reports as "#1".
constexpr std::int16_t kFile = 1;
const platform::Text kFontName = "FONT.GLY";

// Gives each test a machine already in graphics mode and a glyph file it can rewrite at will. A
// test writes records, opens the file under kFile, draws, and then reads the pixel plane back as
// text.
class GlyphText : public ::testing::Test {
 protected:
  void SetUp() override {
    backend_.stdin_redirected = true;  // the error report waits for no key
    // Without the mode switch, drawing a column ends in "Illegal function call".
    machine_.EnterGraphicsMode();
  }

  // Writes the file without opening it, so a test can also swap the contents under a number that
  // is already open.
  void WriteRecords(const std::vector<std::uint16_t>& records) {
    glyph_test::WriteFile(backend_.folder() + "/" + kFontName, glyph_test::RecordBytes(records));
  }
  void Open(const GlyphFont& font) {
    WriteRecords(font.Records());
    OpenGlyphFile(machine_, kFontName, kFile);
  }
  // The default colour 14 shows as 'E' in the pictures below.
  void Draw(const platform::Text& text, std::int16_t x, std::int16_t y, std::int16_t colour = 14,
            std::int16_t file_number = kFile) {
    DrawGlyphString(machine_, text, x, y, colour, file_number);
  }

  // The pixels of a rectangle, a row a string: '.' where nothing is drawn,
  // else the colour in hex.
  std::vector<std::string> Picture(int x0, int y0, int width, int height) const {
    std::vector<std::string> rows;
    for (int y = y0; y < y0 + height; ++y) {
      std::string row;
      for (int x = x0; x < x0 + width; ++x) {
        std::uint8_t p = machine_.pixels().At(x, y);
        // kNone marks a pixel that was never drawn, so one drawn in colour 0 still shows, as '0'.
        // The mask keeps the index within the 16 digits.
        row.push_back(p == PixelPlane::kNone ? '.' : "0123456789ABCDEF"[p & 15]);
      }
      rows.push_back(row);
    }
    return rows;
  }
  // One pixel column, top to bottom.
  std::string Column(int x, int y0, int height) const {
    std::string column;
    for (const std::string& row : Picture(x, y0, 1, height)) column += row;
    return column;
  }
  // Counts over the whole plane, so that a test which compares a small picture can also prove that
  // nothing landed elsewhere.
  int DrawnPixels() const {
    int count = 0;
    for (const std::string& row : Picture(0, 0, PixelPlane::kWidth, PixelPlane::kHeight)) {
      for (char p : row) count += p != '.';
    }
    return count;
  }

  // Runs `body` as a program: the error report it ended with, empty when it
  // ended in order.
  std::string ReportOf(const std::function<void()>& body) {
    // The body draws through the fixture's own machine_, which is the machine the program runs on,
    // so the lambda can ignore its argument.
    int exit_code = platform::RunProgram(machine_, [&](platform::Machine&) { body(); });
    return exit_code == 0 ? std::string() : backend_.report_after_end;
  }

  // Must stay above machine_: members are built in order of declaration, and the machine is built
  // from the backend.
  platform::ScriptedBackend backend_;
  platform::Machine machine_{backend_, "test"};
};

GlyphFont OneColumnFont(std::uint16_t word) {
  GlyphFont font;
  font.glyphs['A'] = {word};
  return font;
}

// The top bit of a word is the top row of the band. 0xA00C has bits 15, 13, 3 and 2 set, which are
// rows 0, 2, 12 and 13.
TEST_F(GlyphText, ColumnWordBitsSetTheirRowsOfTheBand) {
  struct Case {
    std::uint16_t word;
    const char* column;  // rows y to y + 15
  } cases[] = {
      {0x8000, "E..............."}, {0x0001, "...............E"}, {0xFFFF, "EEEEEEEEEEEEEEEE"},
      {0x0000, "................"}, {0xA00C, "E.E.........EE.."},
  };
  for (const Case& c : cases) {
    machine_.pixels().Clear();
    // Opening a number that is still open is an error, so the file of the previous case has to be
    // closed first.
    machine_.files().CloseAll();
    Open(OneColumnFont(c.word));
    Draw("A", 10, 20, 14);
    EXPECT_EQ(Column(10, 20, 16), c.column) << std::hex << c.word;
    EXPECT_EQ(DrawnPixels(), static_cast<int>(std::count(c.column, c.column + 16, 'E')))
        << "nothing outside the column, word " << std::hex << c.word;
  }
}

TEST_F(GlyphText, GlyphsFollowOneAnotherByTheirColumnsAndTheGap) {
  GlyphFont font;
  font.glyph_gap = 2;
  font.glyphs['A'] = {0xFFFF, 0x8001};  // two columns
  font.glyphs['B'] = {0xF000};
  Open(font);
  Draw("ABA", 100, 50, 9);
  // A at 100-101, gap to 104, B at 104, gap to 107, A at 107-108.
  EXPECT_EQ(Picture(100, 50, 10, 16), (std::vector<std::string>{
                                          "99..9..99.",
                                          "9...9..9..",
                                          "9...9..9..",
                                          "9...9..9..",
                                          "9......9..",
                                          "9......9..",
                                          "9......9..",
                                          "9......9..",
                                          "9......9..",
                                          "9......9..",
                                          "9......9..",
                                          "9......9..",
                                          "9......9..",
                                          "9......9..",
                                          "9......9..",
                                          "99.....99.",
                                      }));
}

// A space adds its own advance without the glyph gap, while the gap after the preceding glyph
// still counts. Three spaces after an A therefore put the next one in column 1 + 2 + 3 * 5 = 18.
TEST_F(GlyphText, CodesUpTo32AdvanceBySpaceAloneAndDrawNothing) {
  GlyphFont font;
  font.space_advance = 5;
  font.glyph_gap = 2;
  font.glyphs['A'] = {0xFFFF};
  font.glyphs['!'] = {0xFFFF, 0xFFFF, 0xFFFF};  // code 33 is drawn, not spaced
  Open(font);
  for (int code = 0; code <= 32; ++code) {
    machine_.pixels().Clear();
    Draw(platform::Text("A") + static_cast<char>(code) + "A", 0, 0);
    // A, gap, space advance: the second A in column 1 + 2 + 5.
    EXPECT_EQ(Picture(0, 0, 10, 1)[0], "E.......E.") << "code " << code;
    EXPECT_EQ(DrawnPixels(), 32) << "code " << code;
  }
  machine_.pixels().Clear();
  // The length is given because the text holds a zero byte, at which a plain C string would end.
  // The literal is split because the A would otherwise be read as another hex digit of \x1f.
  Draw(platform::Text("A\0 \x1f"
                      "A",
                      5),
       0, 0);
  EXPECT_EQ(Picture(0, 0, 20, 1)[0], "E.................E.") << "three spaces add up";
  machine_.pixels().Clear();
  Draw("!A", 0, 0);
  EXPECT_EQ(Picture(0, 0, 8, 1)[0], "EEE..E..");
}

// The first A ends at column 1 and its gap leads to 4; E adds nothing but its gap of 3, so the
// second A stands in column 7.
TEST_F(GlyphText, AGlyphWithoutColumnsMovesOnByTheGapAlone) {
  GlyphFont font;
  font.glyph_gap = 3;
  font.glyphs['A'] = {0xFFFF};
  font.glyphs['E'] = {};  // B, C, D and E have no columns
  Open(font);
  Draw("AEA", 0, 0);
  EXPECT_EQ(Picture(0, 0, 10, 1)[0], "E......E..");
  EXPECT_EQ(DrawnPixels(), 32);
}

// The words of one column are stored together, upper band first, before those of the next column.
// A thus has two columns, not four, and with the gap of 1 B starts at x = 3.
TEST_F(GlyphText, TwoBandsStackEachColumnsWords) {
  GlyphFont font;
  font.bands = 2;
  font.glyph_gap = 1;
  font.glyphs['A'] = {0x8000, 0x0001,   // column 1: top of band 0, bottom of band 1
                      0x0001, 0x8000};  // column 2: bottom of band 0, top of band 1
  font.glyphs['B'] = {0x0000, 0xFFFF};
  Open(font);
  Draw("AB", 0, 0, 2);
  EXPECT_EQ(Column(0, 0, 32), "2..............................2");
  EXPECT_EQ(Column(1, 0, 32), "...............22...............");
  EXPECT_EQ(Column(3, 0, 32), "................2222222222222222");
  EXPECT_EQ(DrawnPixels(), 4 + 16);
}

// 0x0FF0 covers rows 4 to 11. At x = 5 the line in colour 4 must survive above and below them; at
// x = 6 the same rows stay undrawn.
TEST_F(GlyphText, ZeroBitsLeaveEarlierPixelsAsTheyWere) {
  Open(OneColumnFont(0x0FF0));
  machine_.pixels().DrawVerticalLine(5, 0, 15, 4, 0xFFFF);
  Draw("A", 5, 0, 14);
  Draw("A", 6, 0, 14);
  EXPECT_EQ(Column(5, 0, 16), "4444EEEEEEEE4444");
  EXPECT_EQ(Column(6, 0, 16), "....EEEEEEEE....");
}

// The screen is 640 by 480. With y = -10 the set rows 0 to 3 of the band lie above it, and rows 12
// to 15 land on y = 2 to 5. With x = 638 the third column would be at 640 and is dropped.
TEST_F(GlyphText, WhatFallsOffTheScreenIsNotDrawnAndTheRestIs) {
  GlyphFont font;
  font.glyphs['A'] = {0xF00F, 0xF00F, 0xF00F};
  Open(font);
  struct Case {
    const char* edge;
    std::int16_t x, y;
    int x0, y0;  // where the picture is taken
    std::vector<std::string> picture;
  } cases[] = {
      // Each row keeps the bit of its place in the band: the cut-off rows
      // take theirs with them.
      {"left",
       -2,
       100,
       0,
       100,
       {"E.", "E.", "E.", "E.", "..", "..", "..", "..", "..", "..", "..", "..", "E.", "E.", "E.", "E."}},
      {"right",
       638,
       100,
       637,
       100,
       {".EE", ".EE", ".EE", ".EE", "...", "...", "...", "...", "...", "...", "...", "...", ".EE", ".EE",
        ".EE", ".EE"}},
      {"top", 100, -10, 100, 0, {"...", "...", "EEE", "EEE", "EEE", "EEE", "...", "..."}},
      {"bottom", 100, 470, 100, 470, {"EEE", "EEE", "EEE", "EEE", "...", "...", "...", "...", "...", "..."}},
      {"top left corner", -1, -14, 0, 0, {"EE", "EE", ".."}},
      {"bottom right corner", 639, 476, 638, 476, {".E", ".E", ".E", ".E"}},
  };
  for (const Case& c : cases) {
    machine_.pixels().Clear();
    Draw("A", c.x, c.y);
    const int width = static_cast<int>(c.picture[0].size());
    const int height = static_cast<int>(c.picture.size());
    EXPECT_EQ(Picture(c.x0, c.y0, width, height), c.picture) << c.edge;
    int expected = 0;
    for (const std::string& row : c.picture)
      expected += static_cast<int>(std::count(row.begin(), row.end(), 'E'));
    // The total over the plane shows that a clipped part did not wrap round to the opposite edge.
    EXPECT_EQ(DrawnPixels(), expected) << c.edge;
  }
}

TEST_F(GlyphText, FarOffPositionsAndLargeAdvancesDrawNothingAndEnd) {
  GlyphFont font;
  font.bands = 2;
  // The space advance and the gap take the two extremes of a signed 16-bit value, so positions run
  // far beyond the screen. With two bands, A's two words make a single column.
  font.space_advance = 32767;
  font.glyph_gap = -32768;
  font.glyphs['A'] = {0xFFFF, 0xFFFF};
  Open(font);
  Draw("A A", 32767, 0);
  // The spaces alone move the position by 200 * 32767 = 6553400, well outside 16 bits, and the
  // call must still come to an end.
  Draw(platform::Text(200, ' ') + "A", 0, 0);
  Draw("A", 0, 32767);
  Draw("A", -32768, -32768);
  EXPECT_EQ(DrawnPixels(), 0);
  // The gap takes the drawing position back onto the screen.
  Draw(platform::Text("A") + "A", 32767, 0);
  // The first A is drawn out of sight at 32767; its one column and the gap then give 32767 + 1 -
  // 32768 = 0 for the second.
  EXPECT_EQ(Column(0, 0, 32), std::string(32, 'E'));
  EXPECT_EQ(DrawnPixels(), 32);
}

TEST_F(GlyphText, AGlyphReadsItsOwnTwoTableEntriesAndNoOther) {
  // Records count from 1 but the vector from 0, so record code - 29 is at index code - 30. For
  // code 33, record 4 holds 6 and record 5 holds 8: the columns are records 6 and 7, and the end
  // entry itself is not included.
  for (int code : {33, 128, 255}) {
    // Every record is 0 but the band count, the code's two entries (records
    // code - 29 and code - 28) and its two columns right after them: any other
    // entry read would be refused.
    std::vector<std::uint16_t> records(static_cast<std::size_t>(code - 28), 0);
    records[0] = 1;
    records[static_cast<std::size_t>(code - 30)] = static_cast<std::uint16_t>(code - 27);
    records[static_cast<std::size_t>(code - 29)] = static_cast<std::uint16_t>(code - 25);
    records.push_back(0xFFFF);
    records.push_back(0x8001);
    WriteRecords(records);
    machine_.pixels().Clear();
    machine_.files().CloseAll();
    OpenGlyphFile(machine_, kFontName, kFile);
    Draw(platform::Text(1, static_cast<char>(code)), 0, 0);
    EXPECT_EQ(Column(0, 0, 16), std::string(16, 'E')) << "code " << code;
    EXPECT_EQ(Column(1, 0, 16), "E..............E") << "code " << code;
    EXPECT_EQ(DrawnPixels(), 18) << "code " << code;
  }
}

// With the gap at 1 the second A stands in column 2, with 4 in column 5. No reopening happens in
// between, so a copy of the table or glyphs kept from the first call would fail here.
TEST_F(GlyphText, EveryCallReadsTheFileAfresh) {
  GlyphFont font;
  font.glyph_gap = 1;
  font.glyphs['A'] = {0xFFFF};
  Open(font);
  Draw("AA", 0, 0, 1);
  // The file changes under the open number: the gap (record 3) and A's only
  // column word.
  font.glyph_gap = 4;
  font.glyphs['A'] = {0x8000};
  WriteRecords(font.Records());
  Draw("AA", 0, 20, 2);
  EXPECT_EQ(Picture(0, 0, 6, 1)[0], "1.1...");
  EXPECT_EQ(Picture(0, 20, 6, 2), (std::vector<std::string>{"2....2", "......"}));
}

TEST_F(GlyphText, RecordsPastTheEndOfTheFileReadAsZero) {
  // The three columns of code 33 start at record 6; the file ends after
  // record 7.
  WriteRecords({1, 0, 0, 6, 9, 0xFFFF, 0x8000});
  OpenGlyphFile(machine_, kFontName, kFile);
  Draw("!", 0, 0);
  EXPECT_EQ(Picture(0, 0, 4, 2), (std::vector<std::string>{"EE..", "E..."}));
  // Record 6 gives 16 pixels and record 7 gives one; record 8, past the end, counts as an empty
  // column and raises no error.
  EXPECT_EQ(DrawnPixels(), 17);
}

// The count is read as a signed number: 0xFFFF is -1 and 0x8000 is -32768, so they stop the
// drawing just as 0 does.
TEST_F(GlyphText, ABandCountBelowOneDrawsNothingAndReadsNoFurther) {
  for (std::uint16_t bands : {std::uint16_t{0}, std::uint16_t{0xFFFF}, std::uint16_t{0x8000}}) {
    // Its table entry would be refused, were it read.
    WriteRecords({bands, 1, 1, 0, 0});
    machine_.files().CloseAll();
    OpenGlyphFile(machine_, kFontName, kFile);
    EXPECT_EQ(ReportOf([&] { Draw("A B", 0, 0); }), "") << bands;
  }
  EXPECT_EQ(DrawnPixels(), 0);
}

// A glyph runs from its own start record up to, but not including, the start of the next code.
// Here 33 would run from 9 to 7 and has no columns; 34 has record 7 alone, drawn at x = 2 after
// the gap.
TEST_F(GlyphText, StartRecordsOutOfOrderGiveNoColumns) {
  // Code 33 starts after code 34's start: no columns, only the gap; 34 then
  // runs to the end entry.
  WriteRecords({1, 0, 2, 9, 7, 8, 0xFFFF, 0x00FF});
  OpenGlyphFile(machine_, kFontName, kFile);
  Draw("!\"", 0, 0);
  EXPECT_EQ(Picture(0, 0, 4, 16)[0], "..E.");
  EXPECT_EQ(DrawnPixels(), 16);
}

// A program on a machine of its own with the glyph file FONT.GLY: the error
// report it ended with, empty when it ended in order.
std::string ReportOfProgram(const std::vector<std::uint16_t>& records, bool graphics,
                            const std::function<void(platform::Machine&)>& body) {
  // A fresh machine for each call, because these cases need one that is not yet in graphics mode
  // and has no file open from an earlier failure.
  platform::ScriptedBackend backend;
  backend.stdin_redirected = true;
  platform::Machine machine(backend, "test");
  glyph_test::WriteFile(backend.folder() + "/" + kFontName, glyph_test::RecordBytes(records));
  int exit_code = platform::RunProgram(machine, [&](platform::Machine& m) {
    if (graphics) m.EnterGraphicsMode();
    OpenGlyphFile(m, kFontName, kFile);
    body(m);
  });
  return exit_code == 0 ? std::string() : backend.report_after_end;
}

// Captures copies of the text and number, since the returned function runs long after this call
// has ended.
std::function<void(platform::Machine&)> Drawing(platform::Text text, std::int16_t file_number = kFile) {
  return [text, file_number](platform::Machine& m) { DrawGlyphString(m, text, 0, 0, 15, file_number); };
}

TEST(GlyphTextFailures, EndTheProgramWithTheirReport) {
  GlyphFont font;
  font.glyphs['A'] = {0xFFFF};
  font.glyphs['C'] = {};
  const std::vector<std::uint16_t> good = font.Records();
  // In the last two record cases a column takes three words, one for each band. Starting at 32766
  // it would need record 32768, which is refused; starting at 32765 it ends exactly on 32767. The
  // two cases before the mode switch show that reading the file works in text mode and that
  // drawing a column is what fails.
  struct Case {
    const char* name;
    std::vector<std::uint16_t> records;
    bool graphics;
    std::function<void(platform::Machine&)> body;
    const char* report;
  } cases[] = {
      {"an empty text still reads record 1", good, true, Drawing("", 2),
       "Bad file name or number in module test at GET #2"},
      {"a number not open", good, true, Drawing("A", 7), "Bad file name or number in module test at GET #7"},
      {"a number out of range", good, true, Drawing("A", -1),
       "Bad file name or number in module test at GET #-1"},
      {"opening an open number", good, true, [](platform::Machine& m) { OpenGlyphFile(m, kFontName, kFile); },
       "File already open in module test at OPEN #1"},
      {"opening a missing file", good, true, [](platform::Machine& m) { OpenGlyphFile(m, "NONE.GLY", 2); },
       "File not found in module test at OPEN #2"},
      {"a column before the mode switch", good, false, Drawing(" CA"),
       "Illegal function call in module test at LINE"},
      {"no column before the mode switch", good, false, Drawing(" C C"), ""},
      {"a start record of 0",
       {1, 0, 0, 0, 5},
       true,
       Drawing("!"),
       "Bad record number in module test at GET #1"},
      {"a negative start record",
       {1, 0, 0, 0xFFF0, 5},
       true,
       Drawing("!"),
       "Bad record number in module test at GET #1"},
      {"a column record beyond 32767",
       {3, 0, 0, 32766, 32767},
       true,
       Drawing("!"),
       "Bad record number in module test at GET #1"},
      {"columns up to record 32767", {3, 0, 0, 32765, 32767}, true, Drawing("!"), ""},
  };
  for (const Case& c : cases) {
    // An empty report stands for a program that ended in order.
    EXPECT_EQ(ReportOfProgram(c.records, c.graphics, c.body), c.report) << c.name;
  }
}

// With a handler that resumes, a refused read or line does not end the drawing, so the number of
// errors tells how many operations were tried.
TEST_F(GlyphText, AHandlerThatResumesFindsTheDrawingGoingOnToItsEnd) {
  std::vector<int> errors;
  machine_.SetErrorHandler([&](int number) {
    errors.push_back(number);
    return platform::ErrorAction::kResume;
  });
  // Columns from record -32768 to 32766: the 32769 below 1 are refused.
  WriteRecords({1, 0, 0, 0x8000, 32767});
  OpenGlyphFile(machine_, kFontName, kFile);
  Draw("!", 0, 0);
  // Records -32768 to 0 are 32769 in number. Record 1, the first that can be read, belongs to a
  // column 32769 pixels to the right, so the valid words land off the screen as well.
  EXPECT_EQ(errors, std::vector<int>(32769, platform::kBadRecordNumber));
  EXPECT_EQ(DrawnPixels(), 0);

  errors.clear();
  // Leaves graphics mode while the file stays open, so now the reads succeed and the lines are
  // refused.
  machine_.RestoreDisplayMode();
  WriteRecords({2, 0, 0, 6, 8, 0xFFFF, 0xFFFF});
  Draw("!!", 0, 0);
  // Two glyphs of one column in two bands make four lines, each refused on its own.
  EXPECT_EQ(errors, std::vector<int>(4, platform::kIllegalFunctionCall));
  EXPECT_EQ(DrawnPixels(), 0);
}

}  // namespace
}  // namespace verse
