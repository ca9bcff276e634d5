// What the terminal is left with for the shell: after the signal handler's bytes and after the
// release, whatever attributes and colours the last frame left in force.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "tests/platform/terminal/screen_on_terminal.h"

namespace vemra::platform {
namespace {

using test_support::ScreenCell;
using test_support::toUtf8;

using ExitBytesTest = ScreenOnTerminalTest;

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

// The frame before the signal ends on a blinking light cyan date: on 8 colours bold and blink
// are in force, on 16 blink and the colours.
TEST_F(ExitBytesTest, AfterTheSignalsBytesTheShellsTextIsPlain) {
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
TEST_F(ExitBytesTest, WhereTheAttributesResetKeepsTheColoursTheyAreResetToo) {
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
