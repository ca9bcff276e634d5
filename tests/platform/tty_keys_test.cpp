/*
 * Checks how bytes written to a descriptor come back as key events. On a pipe each byte is its own
 * key, even inside an escape sequence, and the input ends once the writer is closed and the pipe
 * is empty. None means that a wait passed without a key.
 */
#include "platform/tty_keys.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <pty.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <string_view>
#include <thread>

#include "platform/keyboard_locks.h"
#include "platform/pc_keys.h"

namespace vemra::platform {
namespace {

using namespace std::chrono_literals;
using SteadyClock = std::chrono::steady_clock;

std::string extended(int scanCode) { return scan::extendedKey(static_cast<std::uint8_t>(scanCode)); }

// A short write fails here as well as an error. ASSERT leaves only this function, so the calling
// test goes on.
void writeAll(int fd, std::string_view bytes) {
  ASSERT_EQ(::write(fd, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
}

// Polls as the Console does, 10 ms at a time, until something other than None comes.
KeyEvent nextWithin(KeySource& keys, std::chrono::milliseconds limit) {
  const auto end = SteadyClock::now() + limit;
  KeyEvent event = keys.next(10ms);
  // One poll is made even with a limit of 0; when the limit passes, the last None is returned.
  while (event.kind == KeyEventKind::None && SteadyClock::now() < end) {
    event = keys.next(10ms);
  }
  return event;
}

std::chrono::milliseconds elapsedSince(SteadyClock::time_point start) {
  return std::chrono::duration_cast<std::chrono::milliseconds>(SteadyClock::now() - start);
}

class TtyKeysOnPipe : public testing::Test {
 protected:
  TtyKeysOnPipe() {
    int ends[2] = {-1, -1};
    EXPECT_EQ(::pipe2(ends, O_CLOEXEC), 0);
    readEnd_ = ends[0];
    writeEnd_ = ends[1];
  }
  ~TtyKeysOnPipe() override {
    ::close(readEnd_);
    closeWriter();
  }
  void closeWriter() {
    if (writeEnd_ >= 0) {
      ::close(writeEnd_);
      // Marks the end as closed, so the destructor does not close the number again when it may
      // already belong to another descriptor.
      writeEnd_ = -1;
    }
  }

  int readEnd_;
  int writeEnd_;
  TerminalKeyboardLocks locks_{readEnd_};
  TtyKeys keys_{readEnd_, locks_};
};

TEST_F(TtyKeysOnPipe, EachByteIsOneKeyThenInputEnds) {
  writeAll(writeEnd_, "a\x1b[A\r");
  // Closing does not discard the five bytes: they are read first, and only then does the input
  // end.
  closeWriter();
  for (const std::string expected : {"a", "\x1b", "[", "A", "\r"}) {
    const KeyEvent event = keys_.next(10ms);
    EXPECT_EQ(event.kind, KeyEventKind::Key);
    EXPECT_EQ(event.text, expected);
  }
  EXPECT_EQ(keys_.next(10ms).kind, KeyEventKind::InputEnded);
  EXPECT_EQ(keys_.next(10ms).kind, KeyEventKind::InputEnded);
}

TEST_F(TtyKeysOnPipe, EmptyPipeGivesNoneAfterTheWait) {
  const auto start = SteadyClock::now();
  EXPECT_EQ(keys_.next(30ms).kind, KeyEventKind::None);
  // elapsedSince cuts off fractions, so a wait of 29.9 ms reads as 29 and still passes.
  EXPECT_GE(elapsedSince(start), 29ms);
  EXPECT_LT(elapsedSince(start), 300ms);
}

TEST_F(TtyKeysOnPipe, CapsLockLeavesPipedBytesAlone) {
  locks_.set(0x60);
  // With the swap off, "a" would come through unchanged anyway and the test would prove nothing.
  ASSERT_TRUE(locks_.swapsLetterCase());
  writeAll(writeEnd_, "a");
  EXPECT_EQ(keys_.next(10ms).text, "a");
}

// The slave side of a pseudo-terminal in raw mode, as the terminal session leaves it.
class TtyKeysOnPty : public testing::Test {
 protected:
  TtyKeysOnPty() {
    EXPECT_EQ(::openpty(&master_, &slave_, nullptr, nullptr, nullptr), 0);
    termios mode{};
    EXPECT_EQ(::tcgetattr(slave_, &mode), 0);
    ::cfmakeraw(&mode);
    EXPECT_EQ(::tcsetattr(slave_, TCSANOW, &mode), 0);
  }
  ~TtyKeysOnPty() override {
    closeMaster();
    ::close(slave_);
  }
  void closeMaster() {
    if (master_ >= 0) {
      ::close(master_);
      master_ = -1;
    }
  }
  void type(std::string_view bytes) { writeAll(master_, bytes); }
  std::string nextKeyText() {
    const KeyEvent event = nextWithin(keys_, 1s);
    EXPECT_EQ(event.kind, KeyEventKind::Key);
    return event.text;
  }

  int master_ = -1;
  int slave_ = -1;
  // The comma runs openSlaveFirst() and then passes on slave_. Both descriptors must stay declared
  // above, or their -1 would overwrite the opened pair.
  TerminalKeyboardLocks locks_{(openSlaveFirst(), slave_)};
  TtyKeys keys_{slave_, locks_};

 private:
  // The members above need the descriptors, so the pair is opened before they are built.
  void openSlaveFirst() {
    EXPECT_EQ(::openpty(&master_, &slave_, nullptr, nullptr, nullptr), 0);
  }
};

}  // namespace
}  // namespace vemra::platform
