// Keys read while the terminal may change beneath the screen.
#pragma once

#include <chrono>
#include <cstddef>
#include <deque>
#include <string>

#include "platform/ports.h"
#include "platform/terminal/terminal_screen.h"

namespace vemra::platform {

// Keys from the terminal; a change of the terminal's size, or the return from a stop, wakes the
// wait and redraws the screen, and the wait goes on for the rest of its time. While the notice of
// a too small terminal stands in place of the screen, keys are held back in the order they came,
// up to kHeldKeys, and taken once the screen shows again; the end of the input is not held.
class RedrawingKeys final : public KeySource {
 public:
  // The PC's type-ahead buffer holds 15 keys.
  static constexpr std::size_t kHeldKeys = 15;

  RedrawingKeys(KeySource& keys, TerminalScreen& screen) : keys_(keys), screen_(screen) {}

  KeyEvent next(std::chrono::milliseconds wait) override;

  // Whether the input came to its end (as opposed to a key that ended the program).
  bool inputEnded() const { return inputEnded_; }

 private:
  void redrawAfterTerminalChanges();

  KeySource& keys_;
  TerminalScreen& screen_;
  std::deque<std::string> held_;
  bool inputEnded_ = false;
};

}  // namespace vemra::platform
