// The keyboard read from a file descriptor: a terminal's key sequences decoded into PC key texts,
// or, when the input is a file or pipe, each byte as one key.
#pragma once

#include <chrono>
#include <cstdint>
#include <deque>
#include <string>

#include "platform/keyboard/keyboard_locks.h"
#include "platform/portable/key_decoder.h"
#include "platform/ports.h"

namespace vemra::platform {

class TtyKeys final : public KeySource {
 public:
  // `fd` stays owned by the caller; a terminal's raw mode is set up elsewhere. A wait for a key
  // also ends early, with no key, when `wakeFd` (when given) becomes readable or a signal
  // interrupts it: the wait reads `wakeFd` empty, and the caller looks at what woke it and waits
  // again. `wakeFd` is read only when a poll finds it readable.
  TtyKeys(int fd, const TerminalKeyboardLocks& locks, int wakeFd = -1);

  KeyEvent next(std::chrono::milliseconds wait) override;

 private:
  using SteadyClock = std::chrono::steady_clock;
  enum class Readiness { Input, Woken, TimedOut };

  KeyEvent nextFromTerminal(SteadyClock::time_point waitEnd);
  KeyEvent nextFromStream(std::chrono::milliseconds wait);
  Readiness waitForInput(SteadyClock::time_point until);
  void emptyWakeFd() const;
  void readTerminal();
  void collectDecodedKeys();
  std::string applyLocks(std::string key) const;

  int fd_;
  int wakeFd_;
  const TerminalKeyboardLocks& locks_;
  bool terminal_;
  bool ended_ = false;
  KeyDecoder decoder_;
  // The type-ahead buffer: keys decoded but not yet taken. It grows as needed.
  std::deque<std::string> waiting_;
};

}  // namespace vemra::platform
