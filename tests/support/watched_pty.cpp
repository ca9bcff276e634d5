/*
 * Keeps every byte the program side writes and feeds each new stretch to the emulator, whose
 * answers go back through the pty while it parses.
 */
#include "tests/support/watched_pty.h"

namespace vemra::test_support {

WatchedPty::WatchedPty(int rows, int columns) : pty_(rows, columns), screen_(rows, columns) {
  screen_.answerWith([this](std::string_view answer) {
    // Answers are dropped when there is no controlling descriptor.
    if (pty_.controllingSide() >= 0) {
      pty_.send(answer);
    }
  });
}

bool WatchedPty::takeOutput() {
  const std::size_t before = everything_.size();
  const bool more = pty_.readAvailable(everything_);
  screen_.show(std::string_view(everything_).substr(before));
  return more;
}

std::string WatchedPty::pump(std::chrono::milliseconds quiet) {
  const std::size_t before = everything_.size();
  // The quiet time starts afresh after each read, so steady output prolongs the loop.
  while (pty_.waitForOutput(static_cast<int>(quiet.count())) && takeOutput()) {
  }
  return everything_.substr(before);
}

void WatchedPty::resize(int rows, int columns) {
  pty_.resize(rows, columns);
  screen_.resize(rows, columns);
}

}  // namespace vemra::test_support
