#include "platform/keyboard/keyboard_locks.h"

#include <gtest/gtest.h>
#include <linux/kd.h>

#include <cstdint>

namespace vemra::platform {
namespace {

TEST(KeyboardLocks, EachLockBitSetsItsOwnConsoleFlag) {
  struct Case {
    std::uint8_t lockByte;
    unsigned flags;
  };
  const Case cases[] = {
      {0x40, LED_CAP},            // Caps Lock
      {0x20, LED_NUM},            // Num Lock
      {0x10, LED_SCR},            // Scroll Lock
      {0x60, LED_CAP | LED_NUM},  // as at start-up
      {0x70, LED_CAP | LED_NUM | LED_SCR},
      {0x8F, 0},  // Insert and the shift keys have no flag
      {0x00, 0},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(consoleLockFlags(c.lockByte), c.flags) << "lock byte " << int{c.lockByte};
  }
}

}  // namespace
}  // namespace vemra::platform
