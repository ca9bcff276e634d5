// Reading one edited line from the keyboard at the cursor, echoed on the screen.
#pragma once

#include <functional>
#include <optional>
#include <string>

#include "console/screen.h"
#include "platform/ports.h"

namespace vemra {

struct LineReaderPorts {
  // Shows the screen with the given cursor mark at the cursor, on the terminal before returning.
  std::function<void(platform::CursorMark)> show;
  // Waits for the next key; gives InputEnded when the keyboard is gone.
  std::function<platform::KeyEvent()> waitForKey;
  // Sounds the bell, for a key that is refused or means nothing.
  std::function<void()> bell;
};

// Reads keys until ENTER and returns the line as shown. Gives nothing when Ctrl+C ended the input
// instead, after writing "*Break*" just after the typed text. Throws InputPastEndOfFile (62) when
// the keyboard input ends before ENTER.
std::optional<std::string> readLine(Screen& screen, const LineReaderPorts& ports);

}  // namespace vemra
