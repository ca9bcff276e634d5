// What the terminal session's signal handlers pass on, in one place for the wings that make and
// read it: the notices that end a wait on the keyboard, and the bytes that hand the terminal back
// at an abrupt end.
#pragma once

#include <cstddef>
#include <string_view>

namespace vemra::platform {

// A notice's byte on the session's notice pipe (TerminalSession::noticeFd), read by the wait on
// the keyboard (TtyKeys).
inline constexpr char kResizedNotice = 'w';    // the terminal's size may have changed
inline constexpr char kContinuedNotice = 'c';  // the program came back from a stop

// Keeps the bytes that a signal's handler writes to the terminal when the signal ends or stops
// the process. The writer makes them and hands them on; they change while the program runs, as
// what the terminal shows changes.
class ExitBytesHolder {
 public:
  // The most bytes held; longer texts are cut.
  static constexpr std::size_t kCapacity = 16384;

  // `bytes` go to `fd`, the terminal the screen is drawn on.
  virtual void setExitBytes(std::string_view bytes, int fd) = 0;

 protected:
  ~ExitBytesHolder() = default;
};

}  // namespace vemra::platform
