// Waits for text on the screen of a program on an emulated terminal, as test assertions whose
// failure says what was waited for and what the screen shows instead.
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <string_view>
#include <vector>

#include "tests/support/program_on_terminal.h"

namespace vemra::test_support {

// Waits until every expected text stands on the screen. A failure's first line says what it
// waited for (`what`), how long and why it stopped; each text that differs follows, beside what
// stands in its place. It stops early once the screen has settled on something else.
::testing::AssertionResult waitForScreen(ProgramOnTerminal& terminal, std::string_view what,
                                         const std::vector<ExpectedText>& expected,
                                         std::chrono::milliseconds timeout = kPatience,
                                         std::chrono::milliseconds settled = kSettled);
// A screen that the clock brings, not a key (the midnight restart): the screen before it may
// stand still but for its clock until then.
inline constexpr std::chrono::milliseconds kBroughtByTheClock = kPatience;
// Waits until `utf8` stands on the screen from row, column on.
::testing::AssertionResult waitForText(ProgramOnTerminal& terminal, int row, int column,
                                       std::string_view utf8,
                                       std::chrono::milliseconds timeout = kPatience);

}  // namespace vemra::test_support
