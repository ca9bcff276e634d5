// What a description's flags and strings change in the bytes sent: moves with no attribute in
// force where the terminal cannot move safely with them, erasing in the colour in force, and the
// cursor's place and shape.
#include <gtest/gtest.h>
#include <vterm.h>

#include <string>

#include "tests/platform/terminal/screen_on_terminal.h"
#include "tests/support/vterm_screen.h"

namespace vemra::platform {
namespace {

using test_support::CursorPosition;

using TerminalBytesTest = ScreenOnTerminalTest;

int indexOf(const VTermColor& colour) {
  return VTERM_COLOR_IS_INDEXED(&colour) ? colour.indexed.idx : -1;
}

// Without `msgr`, every move of the cursor comes with bold, blink and reverse off: cells in them
// far apart, and the cursor mark placed after them.
TEST_F(TerminalBytesTest, WithoutMsgrTheCursorMovesWithNoAttributeInForce) {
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

// On a terminal that erases in the colour in force (`bce`), the blanks at a row's end are erased,
// not written; a bar of blanks in another colour before them keeps its colour.
TEST_F(TerminalBytesTest, ErasingToTheLineEndLeavesABarOfAnotherColourBeforeIt) {
  auto [terminal, screen] = drawnOn();
  ScreenToShow pc;
  pc.write(10, 1, "Dentist", 0x02);
  pc.write(10, 8, std::string(33, ' '), 0x12);
  pc.write(10, 41, std::string(40, ' '), 0x02);
  screen.flush(pc.view());
  const std::string bytes = terminal.pump();
  EXPECT_NE(bytes.find("\x1b[K"), std::string::npos) << "the row's end is erased";
  for (int column = 8; column <= 80; ++column) {
    SCOPED_TRACE(testing::Message() << "column " << column);
    EXPECT_EQ(indexOf(terminal.screen().rawCell(10, column).bg), column <= 40 ? 4 : 0);
  }
  EXPECT_EQ(terminal.screen().textAt(10, 1, 7), "Dentist");
}

// Column 81 is the pending move to the next row: the cursor shows on the last column, also where
// the terminal is wider than the screen.
TEST_F(TerminalBytesTest, ACursorPastTheLastColumnShowsOnItInAWiderTerminal) {
  auto [terminal, screen] = drawnOn(30, 100);
  ScreenToShow pc;
  pc.cursorRow = 13;
  pc.cursorColumn = 81;
  for (const CursorMark mark : {CursorMark::Underline, CursorMark::Block}) {
    pc.mark = mark;
    screen.flush(pc.view());
    terminal.pump();
    EXPECT_EQ(terminal.screen().cursor(), (CursorPosition{13, 80}));
  }
}

// Where the terminal sets the cursor's shape (`Ss`), the mark blinks, as on the PC: the underline
// and the block of the very visible cursor alike.
TEST_F(TerminalBytesTest, TheCursorMarkBlinksInItsShape) {
  struct Case {
    CursorMark mark;
    int shape;
  };
  auto [terminal, screen] = drawnOn();
  ScreenToShow pc;
  pc.cursorRow = 24;
  pc.cursorColumn = 27;
  for (const Case c : {Case{CursorMark::Underline, VTERM_PROP_CURSORSHAPE_UNDERLINE},
                       Case{CursorMark::Block, VTERM_PROP_CURSORSHAPE_BLOCK},
                       Case{CursorMark::Underline, VTERM_PROP_CURSORSHAPE_UNDERLINE}}) {
    SCOPED_TRACE(c.shape);
    pc.mark = c.mark;
    screen.flush(pc.view());
    terminal.pump();
    EXPECT_EQ(terminal.screen().cursorShape(), c.shape);
    EXPECT_TRUE(terminal.screen().cursorBlinks());
  }
}

}  // namespace
}  // namespace vemra::platform
