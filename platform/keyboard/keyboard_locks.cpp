#include "platform/keyboard/keyboard_locks.h"

#include <linux/kd.h>
#include <sys/ioctl.h>

namespace vemra::platform {
namespace {

constexpr std::uint8_t kCapsLockBit = 0x40;
constexpr std::uint8_t kNumLockBit = 0x20;
constexpr std::uint8_t kScrollLockBit = 0x10;

bool isVirtualConsole(int fd) {
  char type = 0;
  return ioctl(fd, KDGKBTYPE, &type) == 0;
}

}  // namespace

unsigned consoleLockFlags(std::uint8_t lockByte) {
  unsigned flags = 0;
  if (lockByte & kCapsLockBit) {
    flags |= LED_CAP;
  }
  if (lockByte & kNumLockBit) {
    flags |= LED_NUM;
  }
  if (lockByte & kScrollLockBit) {
    flags |= LED_SCR;
  }
  return flags;
}

TerminalKeyboardLocks::TerminalKeyboardLocks(int ttyFd)
    : ttyFd_(ttyFd), virtualConsole_(isVirtualConsole(ttyFd)) {}

void TerminalKeyboardLocks::set(std::uint8_t lockByte) {
  lockByte_ = lockByte;
  // Without the right to change the console's keyboard the byte is kept here instead.
  keptHere_ = !(virtualConsole_ && setOnConsole(lockByte));
}

bool TerminalKeyboardLocks::swapsLetterCase() const {
  return keptHere_ && (lockByte_ & kCapsLockBit) != 0;
}

// Sets the lock flags, keeping the console's default flags (the high nibble), and lets the
// lights show the flags again.
bool TerminalKeyboardLocks::setOnConsole(std::uint8_t lockByte) const {
  char current = 0;
  if (ioctl(ttyFd_, KDGKBLED, &current) != 0) {
    return false;
  }
  const unsigned defaults = static_cast<unsigned char>(current) & 0x70U;
  const unsigned long flags = defaults | consoleLockFlags(lockByte);
  constexpr unsigned long kLightsFollowFlags = 0xff;
  return ioctl(ttyFd_, KDSKBLED, flags) == 0 && ioctl(ttyFd_, KDSETLED, kLightsFollowFlags) == 0;
}

}  // namespace vemra::platform
