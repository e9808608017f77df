/*
 * Runs the viewer in a terminal, with VERSE_NUMBER choosing both the name and the piece.
 */
#include <string>

#include "platform/terminal.h"
#include "verse/pieces.h"
#include "verse/viewer.h"

int main() {
  return platform::RunInTerminal("verse" + std::to_string(VERSE_NUMBER), [](platform::Machine& machine) {
    verse::RunViewer(machine, verse::pieces::OfDeliverable(VERSE_NUMBER));
  });
}
