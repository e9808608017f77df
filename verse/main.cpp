#include "platform/terminal.h"
#include "verse/piece.h"
#include "verse/viewer.h"

int main() {
  return platform::RunInTerminal(VERSE_PROGRAM_NAME,
                                 [](platform::Machine& machine) { verse::RunViewer(machine, verse::ThisPiece()); });
}
