// The keyboard read from a file descriptor: a terminal's key sequences decoded into PC key texts,
// or, when the input is a file or pipe, each byte as one key.
#pragma once

#include <chrono>
#include <cstdint>
#include <deque>
#include <string>

#include "platform/keyboard/keyboard_locks.h"
#include "platform/portable/key_decoder.h"
#include "platform/portable/session_bytes.h"
#include "platform/ports.h"

namespace vemra::platform {

class TtyKeys final : public KeySource {
 public:
  // `fd` stays owned by the caller; a terminal's raw mode is set up elsewhere. A wait for a key
  // also ends early when `wakeFd` (when given) becomes readable, or with no key when a signal
  // interrupts it. `wakeFd` carries the terminal's changes, a byte each (kResizedNotice,
  // kContinuedNotice): the wait reads it empty and ends with the change, before any key that came
  // with it. It is read only when a poll finds it readable.
  TtyKeys(int fd, const TerminalKeyboardLocks& locks, int wakeFd = -1);

  KeyEvent next(std::chrono::milliseconds wait) override;

  // Whether the input came to its end (as opposed to a key that ended the program).
  bool inputEnded() const { return endTaken_; }

 private:
  using SteadyClock = std::chrono::steady_clock;
  enum class Readiness { Input, Woken, TimedOut };

  KeyEvent nextFromTerminal(SteadyClock::time_point waitEnd);
  KeyEvent nextFromStream(std::chrono::milliseconds wait);
  Readiness waitForInput(SteadyClock::time_point until);
  void emptyWakeFd();
  KeyEvent takeChange();
  void readTerminal();
  void collectDecodedKeys();
  std::string applyLocks(std::string key) const;

  int fd_;
  int wakeFd_;
  const TerminalKeyboardLocks& locks_;
  bool terminal_;
  bool ended_ = false;
  bool endTaken_ = false;  // an InputEnded event was given
  // The terminal's change read from `wakeFd`, not yet given: a continue over a resize.
  KeyEventKind change_ = KeyEventKind::None;
  KeyDecoder decoder_;
  // The type-ahead buffer: keys decoded but not yet taken. It grows as needed.
  std::deque<std::string> waiting_;
};

}  // namespace vemra::platform
