#include "platform/terminal_description.h"

#include <curses.h>
#include <term.h>

namespace vemra::platform {

TerminalKind kindOfTerminal(int terminalFd) {
  int error = 0;
  if (setupterm(nullptr, terminalFd, &error) != OK) {
    return TerminalKind::Unknown;
  }
  const char* moveCursor = tigetstr("cup");
  const bool addressable = moveCursor != nullptr && moveCursor != reinterpret_cast<char*>(-1);
  del_curterm(cur_term);
  return addressable ? TerminalKind::Addressable : TerminalKind::NotAddressable;
}

}  // namespace vemra::platform
