// A pseudo-terminal whose output a terminal emulator shows, as a user's terminal would: the
// program side for the code under test, the emulated screen and every byte for the test.
#pragma once

#include <chrono>
#include <string>
#include <string_view>

#include "tests/support/pty_pair.h"
#include "tests/support/vterm_screen.h"

namespace vemra::test_support {

class WatchedPty {
 public:
  // The emulator's answers to the program's queries go back to it, as a terminal's would.
  WatchedPty(int rows, int columns);

  PtyPair& pty() { return pty_; }
  const PtyPair& pty() const { return pty_; }
  const VtermScreen& screen() const { return screen_; }
  int programSide() const { return pty_.programSide(); }

  // Types bytes at the terminal, as a keyboard would.
  void send(std::string_view bytes) const { pty_.send(bytes); }
  // Shows what has been written so far, without waiting; false once nothing more can come.
  bool takeOutput();
  // Shows what the program side writes until it has been quiet for `quiet`, and returns those
  // bytes: for code under test that writes from this same process.
  std::string pump(std::chrono::milliseconds quiet = std::chrono::milliseconds{30});
  // Every byte shown so far.
  const std::string& everything() const { return everything_; }

  // Both the size a program sees and the emulator's.
  void resize(int rows, int columns);

 private:
  PtyPair pty_;
  VtermScreen screen_;
  std::string everything_;
};

}  // namespace vemra::test_support
