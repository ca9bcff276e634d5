// The keyboard's lock state on a Linux terminal. On a virtual console the real Caps, Num and
// Scroll Lock states and their lights are set; on any other terminal the lock byte is kept here
// and the key layer applies it.
#pragma once

#include <cstdint>

#include "platform/ports.h"

namespace vemra::platform {

// The virtual console's lock flags (LED_CAP, LED_NUM, LED_SCR) for the lock bits of a PC
// keyboard status byte: bit 6 Caps Lock, bit 5 Num Lock, bit 4 Scroll Lock. Other bits (Insert,
// the shift keys) have no flag.
unsigned consoleLockFlags(std::uint8_t lockByte);

class TerminalKeyboardLocks final : public KeyboardLocks {
 public:
  explicit TerminalKeyboardLocks(int ttyFd);

  void set(std::uint8_t lockByte) override;

  // True when the locks are kept here and Caps Lock is on: letters typed must change case, as
  // the PC keyboard would give them.
  bool swapsLetterCase() const;

 private:
  bool setOnConsole(std::uint8_t lockByte) const;

  int ttyFd_;
  bool virtualConsole_;
  bool keptHere_ = true;
  std::uint8_t lockByte_ = 0;
};

}  // namespace vemra::platform
