#pragma once
// Frames as plain lines of text, for a terminal that cannot move its cursor
// (TERM=dumb, a printing terminal): not one escape sequence. Such a terminal
// can only go on below what it printed, so a change prints the rows again
// from the first changed one down to the last that holds anything.

#include <string>
#include <vector>

#include "platform/frame.h"

namespace platform::term {

class LineRenderer {
 public:
  std::string Render(const Frame& frame);

 private:
  std::vector<std::string> shown_;  // each row as last printed, trailing blanks cut
};

}  // namespace platform::term
