// What a terminal too small for the screen shows instead of it: what size is needed, what size
// the terminal is, and how to leave, in lines that fit the terminal.
#pragma once

#include <string>
#include <vector>

namespace vemra::platform {

struct TerminalSize {
  int lines = 0;
  int columns = 0;
};

// The notice for a terminal of `terminal` size when the screen needs `needed`, as the lines to
// show from the top left: the whole sentence, wrapped at word ends to the terminal's width; where
// that takes more lines than the terminal has, a shorter one; on a terminal too small even for
// that, the shortest, cut to the cells there are. No line is wider than the terminal, and there
// are never more lines than it has.
std::vector<std::string> sizeNoticeLines(TerminalSize needed, TerminalSize terminal);

}  // namespace vemra::platform
