// A frame the terminal takes only in part or not at all: its descriptor left non-blocking (by
// another program that shares it, or by the signal handler's write) and its reader stopped, so
// that the write ends in EAGAIN. What the terminal shows is then unknown, and the next frame draws
// the whole screen, not only what changed since the frame that was lost.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <string>
#include <thread>

#include "tests/platform/terminal/screen_on_terminal.h"

namespace vemra::platform {
namespace {

using FailedWriteTest = ScreenOnTerminalTest;

// Writes filler to the terminal until it takes no more: bytes 0, which the emulator ignores.
// Returns how many it took.
std::size_t fillUp(int programSide, std::size_t most = SIZE_MAX) {
  const std::string filler(256, '\0');
  std::size_t taken = 0;
  while (taken < most) {
    const ssize_t written =
        ::write(programSide, filler.data(), std::min(filler.size(), most - taken));
    if (written <= 0) {
      break;
    }
    taken += static_cast<std::size_t>(written);
  }
  return taken;
}

// Fills the terminal until it has stayed full for a while: the kernel moves what was written on
// to the reader's side in the background, and a busy machine may make room again after the
// first EAGAIN.
void fillToTheBrim(int programSide) {
  for (int stillFull = 0; stillFull < 3;) {
    stillFull = fillUp(programSide) == 0 ? stillFull + 1 : 0;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
}

TEST_F(FailedWriteTest, TheFrameAfterOneCutShortDrawsTheWholeScreen) {
  const struct {
    const char* name;
    std::size_t roomLeft;  // about what the terminal still takes of the frame lost
  } cases[] = {{"a full terminal", 0}, {"room for a few bytes", 64}};
  for (const auto& [name, roomLeft] : cases) {
    SCOPED_TRACE(name);
    auto [terminal, screen] = drawnOn();
    ScreenToShow pc;
    pc.write(1, 1, "The first frame", 0x0B);
    screen.flush(pc.view());
    terminal.pump();
    const int programSide = terminal.programSide();
    ::fcntl(programSide, F_SETFL, ::fcntl(programSide, F_GETFL) | O_NONBLOCK);
    fillToTheBrim(programSide);
    ASSERT_EQ(errno, EAGAIN);
    // The reader takes a few bytes of the filler, which the emulator would not show anyway.
    std::string taken(roomLeft, '\0');
    ASSERT_EQ(::read(terminal.pty().controllingSide(), taken.data(), roomLeft),
              static_cast<ssize_t>(roomLeft));

    for (int row = 5; row <= 20; ++row) {
      pc.write(row, 10, "A frame the terminal lost", 0x1E);
    }
    screen.flush(pc.view());
    terminal.pump();
    ASSERT_NE(terminal.screen().text(20, 10, 25), U"A frame the terminal lost")
        << "the frame was not cut short";
    pc.write(24, 1, "The next frame", 0x0A);
    screen.flush(pc.view());
    terminal.pump();

    EXPECT_EQ(terminal.screen().text(1, 1, 15), U"The first frame");
    for (int row = 5; row <= 20; ++row) {
      EXPECT_EQ(terminal.screen().text(row, 10, 25), U"A frame the terminal lost") << "row " << row;
    }
    EXPECT_EQ(terminal.screen().text(24, 1, 14), U"The next frame");
  }
}

}  // namespace
}  // namespace vemra::platform
