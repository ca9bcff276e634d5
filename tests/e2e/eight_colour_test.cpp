// The program on an xterm of 8 colours in the C locale: bright colours are bold, the boxes of
// the notes are drawn in the terminal's line-drawing set, and after SIGTERM what the shell writes
// is plain, whatever the last frame left in force.
#include <gtest/gtest.h>

#include <csignal>
#include <string>

#include "tests/e2e/vemra_session.h"

namespace vemra::test_support {
namespace {

using EndToEndEightColours = VemraTest;

// The PC colours of the terminal's 8 (xterm's 6, cyan, is PC colour 3).
constexpr int kCyan = 3;
constexpr int kBrown = 6;
constexpr int kWhite = 7;

// From row, column on: `utf8`, every cell that is not blank in `foreground` (0-7), bold or not.
::testing::AssertionResult showsIn(const ProgramOnTerminal& terminal, int row, int column,
                                   std::string_view utf8, int foreground, bool bold) {
  const std::string shown = terminal.textAt(row, column, static_cast<int>(fromUtf8(utf8).size()));
  if (shown != utf8) {
    return ::testing::AssertionFailure() << "row " << row << " reads \"" << shown << "\"\n"
                                         << terminal.screenDump();
  }
  for (int at = column; at < column + static_cast<int>(fromUtf8(utf8).size()); ++at) {
    const ScreenCell cell = terminal.cell(row, at);
    if (cell.text != U" " && (cell.foreground != foreground || cell.bold != bold)) {
      return ::testing::AssertionFailure()
             << "row " << row << ", column " << at << " is in " << cell.foreground
             << (cell.bold ? " bold" : "") << " instead of " << foreground << (bold ? " bold" : "");
    }
  }
  return ::testing::AssertionSuccess();
}

TEST_F(EndToEndEightColours, BrightIsBoldBoxesAreLinesAndTheShellsTextIsPlainAfterSigterm) {
  workspace.writeAppointments(
      {"05-15-90,┌──┐ Dentist", "05-16-90,│  │ Call the bank", "05-20-90,└──┘ Meeting"});
  LaunchOptions launchOptions = options();
  launchOptions.environment.emplace_back("TERM", "xterm");
  launchOptions.environment.emplace_back("LANG", "C");
  launchOptions.environment.emplace_back("LC_ALL", "C");
  auto terminal = launch(launchOptions);
  ASSERT_TRUE(waitForMenu(*terminal)) << terminal->screenDump();

  EXPECT_TRUE(showsIn(*terminal, 9, 12, "*", kWhite, true));
  EXPECT_TRUE(showsIn(*terminal, 9, 15, "05-15-90", kCyan, true));
  EXPECT_TRUE(terminal->cell(9, 15).blink);
  EXPECT_TRUE(showsIn(*terminal, 9, 29, "┌──┐ Dentist", kCyan, true));
  EXPECT_TRUE(showsIn(*terminal, 10, 12, "+", kBrown, true));
  EXPECT_TRUE(showsIn(*terminal, 10, 29, "│  │ Call the bank", kBrown, true));
  EXPECT_TRUE(showsIn(*terminal, 11, 15, "05-20-90      └──┘ Meeting", kGreen, false));
  EXPECT_TRUE(showsIn(*terminal, 4, 52, "Time = ", kCyan, true));

  terminal->signal(SIGTERM);
  ASSERT_TRUE(terminal->waitForExit().has_value());
  terminal->pumpFor(100ms);
  const CursorPosition shellAt = terminal->cursor();
  terminal->writeAsAnotherProgram("shell$ ");
  terminal->pumpFor(100ms);
  ASSERT_EQ(terminal->textAt(shellAt.row, shellAt.column, 6), "shell$") << terminal->screenDump();
  const ScreenCell shell = terminal->cell(shellAt.row, shellAt.column);
  EXPECT_TRUE(shell.defaultForeground && shell.defaultBackground && !shell.bold && !shell.blink &&
              !shell.reverse)
      << "colours " << shell.foreground << " on " << shell.background
      << (shell.bold ? ", bold" : "") << (shell.blink ? ", blinking" : "");
  // The screen stays, a row higher: the cursor left it on a new line below the last row.
  EXPECT_EQ(terminal->textAt(10, 29, 4), "└──┘") << terminal->screenDump();
}

}  // namespace
}  // namespace vemra::test_support
