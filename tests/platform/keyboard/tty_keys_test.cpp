/*
 * Drives TtyKeys over real descriptors: a pipe, where each byte is a key of its own, and a raw
 * pseudo-terminal, where escape sequences are decoded into PC keys. A test writes at one end and
 * asks next() at the other; the locks object it shares with TtyKeys decides letter case on the
 * terminal alone. The last tests add a wake-up pipe, whose bytes end a wait without a key. Lower
 * time bounds show that a wait really lasted, and the looser upper ones that it ended early
 * enough, with room for a slow machine.
 */
#include "platform/keyboard/tty_keys.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <string_view>
#include <thread>

#include "platform/keyboard/keyboard_locks.h"
#include "platform/portable/pc_keys.h"

namespace vemra::platform {
namespace {

using namespace std::chrono_literals;
using SteadyClock = std::chrono::steady_clock;

// The text expected for a key without a character, from its PC scan code: 72 is Up, 80 Down, 59
// F1.
std::string extended(int scanCode) {
  return scan::extendedKey(static_cast<std::uint8_t>(scanCode));
}

// A failed ASSERT leaves only this helper, not the test that called it, so the test then goes on
// without its input.
void writeAll(int fd, std::string_view bytes) {
  ASSERT_EQ(::write(fd, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
}

// Polls as the Console does, 10 ms at a time, until something other than None comes.
KeyEvent nextWithin(KeySource& keys, std::chrono::milliseconds limit) {
  const auto end = SteadyClock::now() + limit;
  // Asked once before the clock is looked at, so even a limit of zero polls. When time runs out
  // the last None is returned, and the caller has to check the kind.
  KeyEvent event = keys.next(10ms);
  while (event.kind == KeyEventKind::None && SteadyClock::now() < end) {
    event = keys.next(10ms);
  }
  return event;
}

std::chrono::milliseconds elapsedSince(SteadyClock::time_point start) {
  return std::chrono::duration_cast<std::chrono::milliseconds>(SteadyClock::now() - start);
}

// Both ends of a pipe; the writing end can be closed early to end the input.
struct PipeEnds {
  PipeEnds() {
    int ends[2] = {-1, -1};
    EXPECT_EQ(::pipe2(ends, O_CLOEXEC), 0);
    reading = ends[0];
    writing = ends[1];
  }
  ~PipeEnds() {
    ::close(reading);
    closeWriting();
  }
  void closeWriting() {
    if (writing >= 0) {
      ::close(writing);
      // Marks the end as closed: the destructor calls this again, and a second close could hit a
      // descriptor that has since been given the same number.
      writing = -1;
    }
  }
  int reading = -1;
  int writing = -1;
};

class TtyKeysOnPipe : public testing::Test {
 protected:
  // Declared first because locks_ and keys_ are built from its descriptor; it is also destroyed
  // last, after both of them.
  PipeEnds pipe_;
  TerminalKeyboardLocks locks_{pipe_.reading};
  TtyKeys keys_{pipe_.reading, locks_};
};

TEST_F(TtyKeysOnPipe, EachByteIsOneKeyThenInputEnds) {
  writeAll(pipe_.writing, "a\x1b[A\r");
  // With no writer left, a read gives the bytes still in the pipe and then end of file, rather
  // than an empty pipe to wait on.
  pipe_.closeWriting();
  for (const std::string expected : {"a", "\x1b", "[", "A", "\r"}) {
    const KeyEvent event = keys_.next(10ms);
    EXPECT_EQ(event.kind, KeyEventKind::Key);
    EXPECT_EQ(event.text, expected);
  }
  EXPECT_EQ(keys_.next(10ms).kind, KeyEventKind::InputEnded);
  // The end is lasting: asking again reports it again.
  EXPECT_EQ(keys_.next(10ms).kind, KeyEventKind::InputEnded);
}

TEST_F(TtyKeysOnPipe, EmptyPipeGivesNoneAfterTheWait) {
  const auto start = SteadyClock::now();
  EXPECT_EQ(keys_.next(30ms).kind, KeyEventKind::None);
  // One millisecond under the wait, since elapsedSince cuts off fractions: 29.9 ms counts as 29.
  EXPECT_GE(elapsedSince(start), 29ms);
  EXPECT_LT(elapsedSince(start), 300ms);
}

TEST_F(TtyKeysOnPipe, CapsLockLeavesPipedBytesAlone) {
  locks_.set(0x60);
  // Makes sure Caps Lock is on, or the unchanged letter below would prove nothing.
  ASSERT_TRUE(locks_.swapsLetterCase());
  writeAll(pipe_.writing, "a");
  EXPECT_EQ(keys_.next(10ms).text, "a");
}

// A pseudo-terminal whose slave side is in raw mode, as the terminal session leaves it.
struct PtyPair {
  PtyPair() {
    EXPECT_EQ(::openpty(&master, &slave, nullptr, nullptr, nullptr), 0);
    termios mode{};
    EXPECT_EQ(::tcgetattr(slave, &mode), 0);
    ::cfmakeraw(&mode);
    // Without raw mode the terminal would hold typed bytes back until a line ends, and echo them
    // to the master.
    EXPECT_EQ(::tcsetattr(slave, TCSANOW, &mode), 0);
  }
  ~PtyPair() {
    hangUp();
    ::close(slave);
  }
  // Closing the only master descriptor is what the slave sees as a hangup.
  void hangUp() {
    if (master >= 0) {
      ::close(master);
      master = -1;
    }
  }
  int master = -1;
  int slave = -1;
};

class TtyKeysOnPty : public testing::Test {
 protected:
  void type(std::string_view bytes) { writeAll(pty_.master, bytes); }
  std::string nextKeyText() {
    const KeyEvent event = nextWithin(keys_, 1s);
    EXPECT_EQ(event.kind, KeyEventKind::Key);
    return event.text;
  }

  PtyPair pty_;
  TerminalKeyboardLocks locks_{pty_.slave};
  TtyKeys keys_{pty_.slave, locks_};
};

TEST_F(TtyKeysOnPty, DecodesKeySequences) {
  // Up, F1, a plain x, Ctrl-F12 (scan code 138) and DEL, which has to come out as a backspace.
  type("\x1b[A\x1bOPx\x1b[24;5~\x7f");
  EXPECT_EQ(nextKeyText(), extended(72));
  EXPECT_EQ(nextKeyText(), extended(59));
  EXPECT_EQ(nextKeyText(), "x");
  EXPECT_EQ(nextKeyText(), extended(138));
  EXPECT_EQ(nextKeyText(), "\b");
}

TEST_F(TtyKeysOnPty, KeepsALongTypeAheadInOrder) {
  std::string typed;
  for (int i = 0; i < 300; ++i) {
    typed += "\x1b[Bz";
  }
  // 300 pairs of 4 bytes, 1200 in all, are written before the first key is asked for. Wherever a
  // read happens to end, a sequence must still come out whole.
  type(typed);
  for (int i = 0; i < 300; ++i) {
    ASSERT_EQ(nextKeyText(), extended(80)) << "pair " << i;
    ASSERT_EQ(nextKeyText(), "z") << "pair " << i;
  }
}

TEST_F(TtyKeysOnPty, WaitingKeysComeAtOnce) {
  type("xyz");
  // Reading x may already take y and z off the terminal. If next() then waited on the descriptor
  // instead of handing them out, the 2 s waits would break the limit below.
  ASSERT_EQ(nextKeyText(), "x");
  const auto start = SteadyClock::now();
  EXPECT_EQ(keys_.next(2s).text, "y");
  EXPECT_EQ(keys_.next(2s).text, "z");
  EXPECT_LT(elapsedSince(start), 200ms);
}

TEST_F(TtyKeysOnPty, NoKeyGivesNoneAfterAtMostTheWait) {
  auto start = SteadyClock::now();
  EXPECT_EQ(keys_.next(30ms).kind, KeyEventKind::None);
  EXPECT_GE(elapsedSince(start), 29ms);
  EXPECT_LT(elapsedSince(start), 300ms);

  start = SteadyClock::now();
  EXPECT_EQ(keys_.next(0ms).kind, KeyEventKind::None);
  EXPECT_LT(elapsedSince(start), 100ms);
}

TEST_F(TtyKeysOnPty, KeyTypedDuringTheWaitEndsIt) {
  std::thread typist([this] {
    std::this_thread::sleep_for(30ms);
    type("k");
  });
  const auto start = SteadyClock::now();
  // A single long call, not nextWithin, whose 10 ms polls would hide a wait that a key does not
  // end.
  const KeyEvent event = keys_.next(5s);
  const auto waited = elapsedSince(start);
  typist.join();
  EXPECT_EQ(event.text, "k");
  EXPECT_LT(waited, 1s);
}

TEST_F(TtyKeysOnPty, LoneEscapeComesAfterTheEscapeDelay) {
  const auto typedAt = SteadyClock::now();
  type("\x1b");
  // An escape may be the start of a sequence, so it is held back at first and given as a key only
  // when nothing has followed it in time.
  EXPECT_EQ(keys_.next(10ms).kind, KeyEventKind::None);
  EXPECT_EQ(nextKeyText(), "\x1b");
  // The clock was started before the byte was written, so the measured time cannot fall short of
  // the delay.
  EXPECT_GE(elapsedSince(typedAt), KeyDecoder::kEscapeDelay);
  EXPECT_LT(elapsedSince(typedAt), 500ms);
}

TEST_F(TtyKeysOnPty, HangupEndsTheInput) {
  pty_.hangUp();
  const auto start = SteadyClock::now();
  EXPECT_EQ(keys_.next(2s).kind, KeyEventKind::InputEnded);
  EXPECT_LT(elapsedSince(start), 1s);
  EXPECT_EQ(keys_.next(10ms).kind, KeyEventKind::InputEnded);
}

TEST_F(TtyKeysOnPty, SoftCapsLockSwapsLetterCase) {
  EXPECT_FALSE(locks_.swapsLetterCase());
  locks_.set(0x60);
  EXPECT_TRUE(locks_.swapsLetterCase()) << "a pseudo-terminal keeps the locks in the program";
  // Escape and q together are Alt-Q, scan code 16, which Caps Lock leaves as it is; the digit
  // stays the same too.
  type("aB1\x1bq");
  EXPECT_EQ(nextKeyText(), "A");
  EXPECT_EQ(nextKeyText(), "b");
  EXPECT_EQ(nextKeyText(), "1");
  EXPECT_EQ(nextKeyText(), extended(16));

  // Clears the Caps Lock bit 0x40 and keeps Num Lock, which has no effect on letters.
  locks_.set(0x20);
  EXPECT_FALSE(locks_.swapsLetterCase());
  type("aB");
  EXPECT_EQ(nextKeyText(), "a");
  EXPECT_EQ(nextKeyText(), "B");
}

// A wait for a key also ends, with no key, when the wake-up descriptor becomes readable: a
// signal's notice reaches a wait that would otherwise sleep for long. The wait reads the notice,
// so the next wait sleeps again; keys keep coming after it.
TEST(TtyKeysWakeUp, AWakeUpEndsALongWaitAtOnceOnATerminalAndOnAPipe) {
  for (const bool onTerminal : {true, false}) {
    SCOPED_TRACE(onTerminal ? "terminal" : "pipe");
    PtyPair pty;
    PipeEnds input;
    PipeEnds wakeUp;
    const int keyboard = onTerminal ? pty.slave : input.reading;
    TerminalKeyboardLocks locks{keyboard};
    TtyKeys keys{keyboard, locks, wakeUp.reading};

    const auto start = SteadyClock::now();
    // Declared after the pipes, so the thread is joined before the descriptor it writes to is
    // closed.
    std::jthread waker([&] {
      std::this_thread::sleep_for(50ms);
      writeAll(wakeUp.writing, "n");
    });
    EXPECT_EQ(keys.next(10s).kind, KeyEventKind::None);
    EXPECT_GE(elapsedSince(start), 45ms);
    EXPECT_LT(elapsedSince(start), 2s);

    pollfd notice{wakeUp.reading, POLLIN, 0};
    // Polled without waiting: 0 means nothing is readable. A byte left behind would cut short the
    // 100 ms wait that follows.
    EXPECT_EQ(::poll(&notice, 1, 0), 0) << "the notice was left to be read";
    const auto quiet = SteadyClock::now();
    EXPECT_EQ(keys.next(100ms).kind, KeyEventKind::None);
    EXPECT_GE(elapsedSince(quiet), 95ms);
    writeAll(onTerminal ? pty.master : input.writing, "k");
    const KeyEvent key = keys.next(1s);
    EXPECT_EQ(key.kind, KeyEventKind::Key);
    EXPECT_EQ(key.text, "k");
  }
}

// The wake-up bytes of the terminal's changes end the wait with the change, before the keys that
// came with it; a continue stands for a resize read with it.
TEST(TtyKeysWakeUp, TheTerminalsChangesEndTheWaitBeforeTheKeysThatCameWithThem) {
  struct Case {
    const char* notices;
    KeyEventKind change;
  };
  for (const Case& c : {Case{"w", KeyEventKind::Resized}, Case{"c", KeyEventKind::Continued},
                        Case{"wcw", KeyEventKind::Continued}, Case{"ww", KeyEventKind::Resized}}) {
    SCOPED_TRACE(c.notices);
    PtyPair pty;
    PipeEnds wakeUp;
    TerminalKeyboardLocks locks{pty.slave};
    TtyKeys keys{pty.slave, locks, wakeUp.reading};
    writeAll(pty.master, "k");
    writeAll(wakeUp.writing, c.notices);
    // Lets the key and the notices all arrive first, so that their order is the choice of next()
    // and not of timing.
    std::this_thread::sleep_for(20ms);
    EXPECT_EQ(keys.next(1s).kind, c.change);
    const KeyEvent key = keys.next(1s);
    EXPECT_EQ(key.kind, KeyEventKind::Key);
    EXPECT_EQ(key.text, "k");
    // Notices read together count once: were the bytes of "ww" reported one by one, a second
    // change would come in place of the key or here.
    EXPECT_EQ(keys.next(0ms).kind, KeyEventKind::None) << "one change for one read";
  }
}

}  // namespace
}  // namespace vemra::platform
