// What terminfo says of the terminal type that TERM names. Kept apart from the screen code: the
// terminfo header defines macros under everyday names such as `lines` and `columns`.
#pragma once

#include <string>

namespace vemra::platform {

enum class TerminalKind {
  Addressable,     // described, and can place its cursor
  NotAddressable,  // described, but cannot place its cursor (no `cup`, such as TERM=dumb)
  Unknown,         // TERM names no description, or is not set
};

// Asked before ncurses' newterm(), which loses the memory it set up when the description is
// missing; the terminfo look-up finds that out and gives back all it took.
TerminalKind kindOfTerminal(int terminalFd);

// A string capability of the description in force (ncurses' current terminal), without its
// padding specifications ("$<5>"), which only tputs understands; empty when it has none.
std::string capability(const char* name);

}  // namespace vemra::platform
