// The writer's bytes on a terminal: erasing in the colour in force (`bce`), the cursor's place and
// shape, and what the terminal is left with for the shell after the signal handler's bytes and
// after the release, whatever attributes and colours the last frame left in force.
#include <gtest/gtest.h>
#include <vterm.h>

#include <functional>
#include <string>

#include "tests/platform/terminal/screen_on_terminal.h"

namespace vemra::platform {
namespace {

using test_support::CursorPosition;
using test_support::ScreenCell;
using test_support::toUtf8;

using TerminalWriterTest = ScreenOnTerminalTest;

int indexOf(const VTermColor& colour) {
  return VTERM_COLOR_IS_INDEXED(&colour) ? colour.indexed.idx : -1;
}

::testing::AssertionResult isPlain(const ScreenCell& cell) {
  if (cell.bold || cell.blink || cell.reverse || !cell.defaultForeground ||
      !cell.defaultBackground) {
    return ::testing::AssertionFailure()
           << "\"" << toUtf8(cell.text) << "\" is" << (cell.bold ? " bold" : "")
           << (cell.blink ? " blinking" : "") << (cell.reverse ? " reversed" : "")
           << (cell.defaultForeground ? "" : " in a foreground of the program's")
           << (cell.defaultBackground ? "" : " on a background of the program's");
  }
  return ::testing::AssertionSuccess();
}

// On a terminal that erases in the colour in force (`bce`), the blanks at a row's end are erased,
// not written; a bar of blanks in another colour before them keeps its colour.
TEST_F(TerminalWriterTest, ErasingToTheLineEndLeavesABarOfAnotherColourBeforeIt) {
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
TEST_F(TerminalWriterTest, ACursorPastTheLastColumnShowsOnItInAWiderTerminal) {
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
TEST_F(TerminalWriterTest, TheCursorMarkBlinksInItsShape) {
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

// The frame before the signal ends on a blinking light cyan date: on 8 colours bold and blink
// are in force, on 16 blink and the colours.
TEST_F(TerminalWriterTest, AfterTheSignalsBytesTheShellsTextIsPlain) {
  for (const char* terminalType : {"xterm", "xterm-256color"}) {
    SCOPED_TRACE(terminalType);
    ::setenv("TERM", terminalType, 1);
    auto [terminal, screen] = drawnOn(30, 80);
    ScreenToShow pc;
    pc.write(4, 32, "APPOINTMENTS", 0x0B);
    screen.flush(pc.view());
    pc.write(9, 15, "05-15-90", 0x8B);
    screen.flush(pc.view());
    terminal.pump();
    ASSERT_TRUE(terminal.screen().cell(9, 15).blink);

    writeAsTheShell(exitBytes() + "shell$");
    EXPECT_EQ(terminal.screen().textAt(26, 1, 6), "shell$");
    EXPECT_TRUE(isPlain(terminal.screen().cell(26, 1)));
  }
}

// Where resetting the attributes leaves the colours as they are, the colours are reset by their
// own string: at the release as after a signal.
TEST_F(TerminalWriterTest, WhereTheAttributesResetKeepsTheColoursTheyAreResetToo) {
  describeAs("vemra-keeps-colours",
             "vemra-keeps-colours|xterm-256color whose sgr0 leaves the colours,\n"
             "\tsgr0=\\E[22;25;27m,\n"
             "\tuse=xterm-256color,\n");
  struct Case {
    const char* name;
    std::function<std::string(TerminalScreen&, const ScreenToShow&)> leave;
  };
  const Case cases[] = {
      {"the release",
       [](TerminalScreen& screen, const ScreenToShow& pc) {
         screen.release(pc.view());
         return std::string();
       }},
      {"a signal", [this](TerminalScreen&, const ScreenToShow&) { return exitBytes(); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto [terminal, screen] = drawnOn(30, 80);
    ScreenToShow pc;
    pc.write(1, 1, "listed", 0x1E);
    pc.write(2, 1, "last", 0x4A);
    pc.cursorRow = 3;
    screen.flush(pc.view());
    terminal.pump();
    writeAsTheShell(c.leave(screen, pc));
    const test_support::CursorPosition shellAt = terminal.screen().cursor();
    writeAsTheShell("shell$");
    EXPECT_EQ(terminal.screen().textAt(shellAt.row, shellAt.column, 6), "shell$");
    EXPECT_TRUE(isPlain(terminal.screen().cell(shellAt.row, shellAt.column)));
  }
}

}  // namespace
}  // namespace vemra::platform
