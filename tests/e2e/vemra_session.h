// What the end-to-end tests of vemra share: the built binary started in a fresh workspace, the
// screen texts the program shows, and checks of text and colour on the emulated screen.
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "tests/e2e/screen_waits.h"
#include "tests/support/program_on_pty.h"
#include "tests/support/workspace.h"

namespace vemra::test_support {

using namespace std::chrono;
using namespace std::chrono_literals;

// 15 May 1990, nine in the morning: an ordinary day in the middle of a 31-day month.
inline constexpr sys_seconds kOrdinaryDay{sys_days{1990y / May / 15} + 9h};

inline constexpr std::string_view kBanner = "Morrowlet 2.6    √";
inline constexpr std::string_view kRule =
    "----------------------------------------------------------------";
inline constexpr std::string_view kMenuText =
    "[[[[[[ 1) Exit to system or  ==  2) Call Morrowlet ]]]]]]";
inline constexpr std::string_view kNoAppointments = "NO APPOINTMENTS WAITING !!!";
inline constexpr std::string_view kPressEnter = "Press ENTER to continue > ";
inline constexpr std::string_view kPagingPrompt = "Press any key for more ";

// PC colour numbers as the screen shows them.
inline constexpr int kGreen = 2;
inline constexpr int kLightCyan = 11;
inline constexpr int kLightMagenta = 13;
inline constexpr int kYellow = 14;
inline constexpr int kBrightWhite = 15;

class VemraTest : public ::testing::Test {
 protected:
  // The built binary with the workspace's drive and current directory and the clock set.
  LaunchOptions options(std::optional<sys_seconds> clockStart = kOrdinaryDay) const;
  std::unique_ptr<ProgramOnPty> launch(const LaunchOptions& launchOptions) const;
  std::unique_ptr<ProgramOnPty> launch(sys_seconds clockStart = kOrdinaryDay) const;
  // A `vemra` in the current directory that the midnight restart can start.
  void linkVemraIntoCurrentDirectory() const;

  Workspace workspace;
};

// A test of the screen that runs once on each emulator (instantiated over kEveryEmulator).
class VemraScreenTest : public VemraTest, public ::testing::WithParamInterface<Emulator> {
 protected:
  // The built binary on this run's emulator.
  std::unique_ptr<ProgramOnTerminal> launchOnEmulator(const LaunchOptions& launchOptions) const {
    return startOn(GetParam(), launchOptions);
  }
  std::unique_ptr<ProgramOnTerminal> launchOnEmulator(sys_seconds clockStart = kOrdinaryDay) const {
    return launchOnEmulator(options(clockStart));
  }
};
inline const auto kEveryEmulator = ::testing::Values(Emulator::Libvterm, Emulator::Tmux);
// The program on libvterm, whose bytes and terminal modes a test can read too; null on tmux.
inline const ProgramOnPty* onLibvterm(const ProgramOnTerminal& terminal) {
  return dynamic_cast<const ProgramOnPty*>(&terminal);
}
// Test names ending in the emulator's name.
std::string emulatorParamName(const ::testing::TestParamInfo<Emulator>& info);

// Waits until a whole turn of the closing menu is on the screen.
::testing::AssertionResult waitForMenu(ProgramOnTerminal& terminal);
// The same, stopping early only once the screen has stood for `settled` (a long pass of lines
// alike looks like a screen that stands still).
::testing::AssertionResult waitForMenuSettled(ProgramOnTerminal& terminal,
                                              std::chrono::milliseconds settled);
::testing::AssertionResult waitForMissingDataScreen(ProgramOnTerminal& terminal,
                                                    std::chrono::milliseconds settled = kSettled);

// Whether `utf8` stands from row, column on, every cell on a black background, and every
// non-blank cell in `foreground` with the blink state given.
::testing::AssertionResult showsInColour(const ProgramOnTerminal& terminal, int row, int column,
                                         std::string_view utf8, int foreground, bool blink = false);

// Whether the terminal is handed back after the program ended: its modes echo, edit lines and
// send signals again, the cursor shows, and what a shell writes next at the cursor is in the
// terminal's own colours. Writes "shell$" there to see.
::testing::AssertionResult handedBack(ProgramOnPty& terminal);
// Whether the terminal's modes echo and edit lines again.
bool terminalModesRestored(const ProgramOnPty& terminal);

// The clock's cells, which change from one second to the next: two runs started a moment apart,
// or one screen drawn again, may show a second apart.
bool isClockCell(int row, int column);
// The same glyph, colours and attributes; a colour the program set as the terminal's own.
bool looksTheSame(const ScreenCell& shown, const ScreenCell& wanted);
// Every cell as the terminal shows it now, row by row.
std::vector<ScreenCell> cellsOf(const ProgramOnTerminal& terminal);
// Whether the terminal shows `cells` (from cellsOf) again, cell by cell, the clock's cells aside.
bool showsAgain(const ProgramOnTerminal& terminal, const std::vector<ScreenCell>& cells);

// Whether `text` is a time of day as the program shows it, HH:MM:SS, within the minute `hhmm`
// ("09:00").
bool isTimeInMinute(std::string_view text, std::string_view hhmm);

// The text between two columns (inclusive), blanks kept.
std::string columns(const ProgramOnTerminal& terminal, int row, int first, int last);

std::u32string fromUtf8(std::string_view utf8);
// An ISO-8859-1 locale (en_US) compiled with localedef into the workspace: the LOCPATH, LANG and
// LC_ALL that choose it. Throws std::runtime_error when it cannot be made.
std::vector<std::pair<std::string, std::string>> latin1Locale(const Workspace& workspace);
// ISO-8859-1 text as UTF-8: every byte is the character of the same number.
std::string latin1ToUtf8(std::string_view bytes);
bool isValidUtf8(std::string_view bytes);

}  // namespace vemra::test_support
