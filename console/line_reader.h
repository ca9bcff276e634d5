// Reading one edited line from the keyboard at the cursor, echoed on the screen.
#pragma once

#include <optional>
#include <string>

#include "console/screen.h"
#include "platform/ports.h"

namespace vemra {

// What the line reader needs besides the screen model.
class LineReaderPorts {
 public:
  virtual ~LineReaderPorts() = default;
  // Shows the screen with the given cursor mark at the cursor, on the terminal before returning.
  virtual void show(platform::CursorMark mark) = 0;
  // Waits for the next key; gives InputEnded when the keyboard is gone. A bell the reader rang
  // on the screen (a key refused or meaning nothing) sounds before the wait.
  virtual platform::KeyEvent waitForKey() = 0;
};

// Reads keys until ENTER and returns the line as shown. Gives nothing when Ctrl+C ended the input
// instead, after writing "*Break*" just after the typed text. Throws InputPastEndOfFile (62) when
// the keyboard input ends before ENTER.
std::optional<std::string> readLine(Screen& screen, LineReaderPorts& ports);

}  // namespace vemra
