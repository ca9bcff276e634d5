// Whether terminfo describes the terminal type that TERM names. Kept apart from the screen code:
// the terminfo header defines macros under everyday names such as `lines` and `columns`.
#pragma once

namespace vemra::platform {

// Asked before ncurses' newterm(), which loses the memory it set up when the description is
// missing; the terminfo look-up finds that out and gives back all it took.
bool hasTerminalDescription(int terminalFd);

}  // namespace vemra::platform
