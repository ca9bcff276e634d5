/*
 * Asks terminfo about the terminal, either loading a description for one question and freeing it,
 * or reading the one in force.
 */
#include "platform/terminal_description.h"

#include <curses.h>
#include <term.h>

#include <string_view>

namespace vemra::platform {

TerminalKind kindOfTerminal(int terminalFd) {
  // Given somewhere to put the error, setupterm() returns on failure instead of ending the
  // program.
  int error = 0;
  if (setupterm(nullptr, terminalFd, &error) != OK) {
    return TerminalKind::Unknown;
  }
  const char* moveCursor = tigetstr("cup");
  const bool addressable = moveCursor != nullptr && moveCursor != reinterpret_cast<char*>(-1);
  del_curterm(cur_term);
  return addressable ? TerminalKind::Addressable : TerminalKind::NotAddressable;
}

std::string capability(const char* name) {
  const char* value = tigetstr(name);
  if (value == nullptr || value == reinterpret_cast<const char*>(-1)) {
    return {};
  }
  std::string text;
  for (std::string_view rest = value; !rest.empty();) {
    // "a$<5>b" becomes "ab"; a "$<" with no ">" after it is kept as text.
    if (rest.starts_with("$<") && rest.find('>') != std::string_view::npos) {
      rest.remove_prefix(rest.find('>') + 1);
    } else {
      text += rest.front();
      rest.remove_prefix(1);
    }
  }
  return text;
}

}  // namespace vemra::platform
