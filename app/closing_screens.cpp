/*
 * Draws the two screens on which the program can finish. The closing instructions are a table of
 * coloured pieces that PrintPiece writes in order, putting the submission address in at the piece
 * flagged for it. Both screens finish through the machine's End, and their callers depend on not
 * getting control back.
 */
#include "app/closing_screens.h"

#include <array>

#include "platform/colour.h"

#ifndef QH_SUBMISSION_ADDRESS
#error "QH_SUBMISSION_ADDRESS comes from the build (app/CMakeLists.txt)"
#endif

namespace app {

namespace colour = platform::colour;
namespace {

struct Piece {
  std::string_view text;  // ignored for the address, which is filled in
  int colour;
  bool ends_line;
  bool is_address = false;
};

// A line is split wherever its colour changes. The first numbered step takes three pieces so that
// its digit can be white, and only the third of them ends the line.
constexpr std::array<Piece, 15> kClosingInstructions{{
    {"Now do the following:", colour::kLightGrey, true},
    {"  ", colour::kLightGrey, false},
    {"1", colour::kWhite, false},
    {") Put some of your work into a .ZIP file with the gnereated app file.", colour::kLightGrey, true},
    {"  ", colour::kLightGrey, false},
    {"2", colour::kWhite, false},
    {") Email the .ZIP file to ", colour::kLightGrey, false},
    {"", colour::kYellow, true, true},
    {"                            or", colour::kLightGrey, true},
    {"     DCC send it to ", colour::kLightGrey, false},
    {"_[vorn]_", colour::kYellow, false},
    {" on EFNet irc in the channel #quillharbour", colour::kLightGrey, true},
    {"", colour::kLightGrey, true},
    {"We will email back to you wether you are accepted or not to let you know your", colour::kLightGrey,
     true},
    {"current status.", colour::kLightGrey, true},
}};

void PrintPiece(platform::Screen& screen, const Piece& piece, std::string_view address) {
  screen.SetColour(piece.colour);
  const std::string_view text = piece.is_address ? address : piece.text;
  if (piece.ends_line) {
    screen.PrintLine(text);
  } else {
    screen.Print(text);
  }
}

}  // namespace

// Only a view is returned, so the macro has to expand to text that lives as long as the program,
// as a string literal does.
std::string_view SubmissionAddress() { return QH_SUBMISSION_ADDRESS; }

void ShowClosingInstructions(platform::Machine& machine, std::string_view submission_address) {
  platform::Screen& screen = machine.screen();
  screen.Clear();
  screen.Locate(1, 1);
  for (const Piece& piece : kClosingInstructions) PrintPiece(screen, piece, submission_address);
  machine.End(0);
}

void ShowAbortScreen(platform::Machine& machine) {
  platform::Screen& screen = machine.screen();
  screen.Clear();
  screen.Locate(1, 1);
  screen.SetColour(colour::kDarkGrey);
  screen.PrintLine("Aborted.");
  // RunApplicationDoor has no return after calling this screen; ending here is what keeps an empty
  // name from reaching WriteApplicationFile.
  machine.End(0);
}

}  // namespace app
