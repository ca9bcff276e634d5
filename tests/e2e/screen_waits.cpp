/*
 * Turns the outcome of a wait on the emulated terminal into a googletest result; waitForText wraps
 * its single text in a list and hands it to waitForScreen, which does the waiting.
 */
#include "tests/e2e/screen_waits.h"

#include <string>

namespace vemra::test_support {

::testing::AssertionResult waitForScreen(ProgramOnTerminal& terminal, std::string_view what,
                                         const std::vector<ExpectedText>& expected,
                                         std::chrono::milliseconds timeout,
                                         std::chrono::milliseconds settled) {
  const std::string failure = terminal.waitForTexts(what, expected, timeout, settled);
  if (failure.empty()) {
    return ::testing::AssertionSuccess();
  }
  return ::testing::AssertionFailure() << failure;
}

::testing::AssertionResult waitForText(ProgramOnTerminal& terminal, int row, int column,
                                       std::string_view utf8, std::chrono::milliseconds timeout) {
  // The quoted text serves as the `what` of a failure message; `settled` keeps its default here.
  return waitForScreen(terminal, "\"" + std::string(utf8) + "\"",
                       {{row, column, std::string(utf8)}}, timeout);
}

}  // namespace vemra::test_support
