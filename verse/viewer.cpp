/*
 * Shows one piece as a title card, then its pages, then a signature, drawing each screen between a
 * fade-out and a fade-in. The card and signature are timed through the door kit, while pages wait
 * on the machine's own keyboard. The rule and word helpers leave the screen colour changed, so
 * later text either inherits it or sets its own.
 */
#include "verse/viewer.h"

#include <string>

#include "doorkit/doorkit.h"
#include "platform/colour.h"
#include "verse/fades.h"

namespace verse {

namespace colour = platform::colour;
namespace {

// The count must not be negative, as the cast would turn it into a huge length.
std::string Spaces(int count) { return std::string(static_cast<std::size_t>(count), ' '); }

void WriteTitleCardRule(platform::Screen& screen) {
  WriteGlowRule(screen, kTitleCardRuleWidth, kTitleCardIndent);
}

// Reads the keyboard itself, not through the door kit, so that only the
// local keyboard turns a page; every other key text is dropped.
void WaitForPageKey(platform::Machine& machine, std::string_view key) {
  for (;;) {
    const platform::KeyText read = machine.ReadKey();
    if (read == key) return;
    // Sleeps just when nothing was read; after a wrong key the loop reads again at once, using up
    // queued keys.
    if (read.empty()) machine.WaitForKey();
  }
}

}  // namespace

// The width counts dashes without the indent and must be at least 4: 56 gives two bright dashes at
// each end and 52 dark ones between.
void WriteGlowRule(platform::Screen& screen, int width, int leading_spaces) {
  screen.SetColour(colour::kWhite);
  screen.Print(Spaces(leading_spaces) + "-");
  screen.SetColour(colour::kLightGrey);
  screen.Print("-");
  screen.SetColour(colour::kDarkGrey);
  screen.Print(std::string(static_cast<std::size_t>(width - 4), '-'));
  screen.SetColour(colour::kLightGrey);
  screen.Print("-");
  screen.SetColour(colour::kWhite);
  screen.Print("-");
  screen.NewLine();
}

// Needs at least four characters, since n - 4 is unsigned. "Mirewick" splits into M, i, rewi, c,
// k.
void WriteShadedWord(platform::Screen& screen, std::string_view word, int leading_spaces) {
  const std::size_t n = word.size();
  screen.SetColour(colour::kLightCyan);
  screen.Print(Spaces(leading_spaces) + std::string(word.substr(0, 1)));
  screen.SetColour(colour::kCyan);
  screen.Print(word.substr(1, 1));
  screen.SetColour(colour::kDarkGrey);
  screen.Print(word.substr(2, n - 4));
  screen.SetColour(colour::kCyan);
  screen.Print(word.substr(n - 2, 1));
  screen.SetColour(colour::kLightCyan);
  screen.Print(word.substr(n - 1, 1));
  screen.NewLine();
}

void RunViewer(platform::Machine& machine, const Piece& piece) {
  platform::Screen& screen = machine.screen();
  doorkit::DoorKit kit(machine);
  Fades fades(machine.bus());

  machine.EnterGraphicsMode();
  fades.FadeOut();
  screen.Clear();

  WriteTitleCardRule(screen);
  WriteShadedWord(screen, kLiteratureLine, kTitleCardIndent);
  WriteTitleCardRule(screen);
  // Subtracting the length right-aligns handles: an eight-letter one starts two columns left of a
  // six-letter one.
  WriteShadedWord(screen, piece.Handle, kHandleLastColumn - static_cast<int>(piece.Handle.size()));
  WriteTitleCardRule(screen);
  fades.FadeIn();
  {
    std::int16_t seconds = 2;
    kit.WaitSeconds(seconds);
  }
  fades.FadeOut();
  screen.Clear();

  for (std::size_t page = 0; page < piece.Pages.size(); ++page) {
    const PiecePage& this_page = piece.Pages[page];
    WriteGlowRule(screen, this_page.OpeningRuleWidth, 0);
    screen.PrintLine(std::string(kTitleIndent) + std::string(piece.Title));
    WriteGlowRule(screen, this_page.OpeningRuleWidth, 0);
    // The rule left white set, which the title used; the body needs grey again.
    screen.SetColour(colour::kLightGrey);
    for (std::string_view line : this_page.Lines) screen.PrintLine(line);
    WriteGlowRule(screen, this_page.ClosingRuleWidth, 0);
    fades.FadeIn();
    // A one-page piece takes kLastPageKey at once, as 0 + 1 equals its size.
    WaitForPageKey(machine, page + 1 == piece.Pages.size() ? kLastPageKey : kNextPageKey);
    fades.FadeOut();
    screen.Clear();
  }

  screen.Locate(1, 1);
  screen.SetColour(colour::kLightGrey);
  screen.Print(piece.Handle);
  screen.SetColour(colour::kWhite);
  screen.Print(kSignatureSeparator);
  screen.SetColour(colour::kLightGrey);
  screen.Print(kSignatureGroupWord);
  screen.NewLine();
  fades.FadeIn();
  {
    std::int16_t seconds = 1;
    kit.WaitSeconds(seconds);
  }
}

}  // namespace verse
