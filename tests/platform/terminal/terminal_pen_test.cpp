// The pen's bytes on a terminal: where it cannot move the cursor safely with attributes set (no
// `msgr`), every move comes with none in force; bold is turned off only by resetting every
// attribute, which also selects the normal character set, so the line-drawing set is selected
// again.
#include <gtest/gtest.h>

#include <string>

#include "tests/platform/terminal/screen_on_terminal.h"
#include "tests/support/vterm_screen.h"

namespace vemra::platform {
namespace {

using test_support::CursorPosition;

using TerminalPenTest = ScreenOnTerminalTest;

// Without `msgr`, every move of the cursor comes with bold, blink and reverse off: cells in them
// far apart, and the cursor mark placed after them.
TEST_F(TerminalPenTest, WithoutMsgrTheCursorMovesWithNoAttributeInForce) {
  struct Case {
    const char* name;
    bool colours;  // false: NO_COLOR, bright as bold and backgrounds reversed
  };
  describeAs("vemra-no-msgr",
             "vemra-no-msgr|xterm that cannot move with attributes set,\n"
             "\tmsgr@,\n"
             "\tuse=xterm,\n");
  for (const Case c : {Case{"8 colours", true}, Case{"no colours", false}}) {
    SCOPED_TRACE(c.name);
    if (!c.colours) {
      ::setenv("NO_COLOR", "1", 1);
    }
    auto [terminal, screen] = drawnOn();
    ScreenToShow pc;
    pc.write(3, 10, "AB", 0x0E);
    pc.write(3, 40, "CD", 0x8B);
    pc.write(7, 5, "EF", 0x70);
    pc.write(20, 70, "GH", 0x1F);
    pc.mark = CursorMark::Underline;
    pc.cursorRow = 12;
    pc.cursorColumn = 30;
    screen.flush(pc.view());
    const std::string bytes = terminal.pump();
    EXPECT_EQ(test_support::movesWithAttributesSet(bytes, 25, 80), std::nullopt) << bytes;
    EXPECT_EQ(terminal.screen().textAt(20, 70, 2), "GH");
    EXPECT_EQ(terminal.screen().cursor(), (CursorPosition{12, 30}));
  }
}

// On 8 colours in the C locale, lines are drawn in the terminal's line-drawing set. A line in
// yellow that goes on in green, or in blinking cyan that goes on in steady cyan, is reset on the
// way, and the reset selects the normal set: the line-drawing set is selected again.
TEST_F(TerminalPenTest, OnEightColoursALineGoesOnInTheLineDrawingSetAfterTheAttributesAreReset) {
  ::setenv("TERM", "xterm", 1);
  ::setenv("LC_ALL", "C", 1);
  auto [terminal, screen] = drawnOn();
  ScreenToShow pc;
  pc.write(3, 10, "\xda\xc4\xc4", 0x0E);
  pc.write(3, 13, "\xc4\xbf", 0x02);
  pc.write(4, 10, "\xb3", 0x8B);
  pc.write(4, 11, "\xb3", 0x0B);
  screen.flush(pc.view());
  terminal.pump();
  EXPECT_EQ(terminal.screen().textAt(3, 10, 5), "┌───┐");
  EXPECT_EQ(terminal.screen().textAt(4, 10, 2), "││");
  EXPECT_TRUE(terminal.screen().cell(3, 12).bold);
  EXPECT_FALSE(terminal.screen().cell(3, 13).bold);
}

}  // namespace
}  // namespace vemra::platform
