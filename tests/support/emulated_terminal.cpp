/*
 * Joins a pseudo-terminal to a screen model: output read from pty_ gathers in everything_ and goes
 * on to screen_, whose answers return through pty_.
 */
#include "tests/support/emulated_terminal.h"

namespace vemra::test_support {

EmulatedTerminal::EmulatedTerminal(int rows, int columns)
    : pty_(rows, columns), screen_(rows, columns) {
  screen_.answerWith([this](std::string_view answer) {
    if (pty_.controllingSide() >= 0) {
      pty_.send(answer);
    }
  });
}

bool EmulatedTerminal::takeOutput() {
  // Marks where the new bytes start, so only those are shown.
  const std::size_t before = everything_.size();
  const bool more = pty_.readAvailable(everything_);
  screen_.show(std::string_view(everything_).substr(before));
  return more;
}

std::string EmulatedTerminal::pump(std::chrono::milliseconds quiet) {
  const std::size_t before = everything_.size();
  // Ends after a quiet spell or when takeOutput() returns false.
  while (pty_.waitForOutput(static_cast<int>(quiet.count())) && takeOutput()) {
  }
  return everything_.substr(before);
}

void EmulatedTerminal::resize(int rows, int columns) {
  pty_.resize(rows, columns);
  screen_.resize(rows, columns);
}

}  // namespace vemra::test_support
