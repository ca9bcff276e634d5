#include "platform/terminal_description.h"

#include <curses.h>
#include <term.h>

namespace vemra::platform {

bool hasTerminalDescription(int terminalFd) {
  int error = 0;
  if (setupterm(nullptr, terminalFd, &error) != OK) {
    return false;
  }
  del_curterm(cur_term);
  return true;
}

}  // namespace vemra::platform
