// The screen's colours where the user asks for none (NO_COLOR) or the terminal has none: the
// terminal's own colours, with bold and blink kept; an empty NO_COLOR keeps the colours.
#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <tuple>
#include <utility>
#include <vector>

#include "tests/e2e/vemra_session.h"

namespace vemra::test_support {
namespace {

using EndToEndColoursOnEachEmulator = VemraScreenTest;

// 15 May 1990: today's record (its date blinks), tomorrow's (bold yellow), a plain one.
const std::vector<std::string> kThreeKinds = {"05-15-90,Dentist", "05-16-90,Call the bank",
                                              "05-20-90,Meeting"};

// Collects the parameters of each complete SGR sequence, each list closed by "|": the bytes
// "\x1b[1;33mHi\x1b[2J\x1b[0m" give "1;33|0|". The result also serves as the failure message
// below.
std::string sgrParameters(std::string_view bytes) {
  std::string all;
  for (std::size_t at = 0; (at = bytes.find("\x1b[", at)) != std::string_view::npos; at += 2) {
    // The first byte that is neither digit nor ";" decides the kind of sequence. "\x1b[2J" stops
    // at "J" and "\x1b[?25h" at "?", so both are passed over, as is a sequence cut off at the end
    // of the bytes, where nothing is found.
    const std::size_t end = bytes.find_first_not_of("0123456789;", at + 2);
    if (end != std::string_view::npos && bytes[end] == 'm') {
      all += std::string(bytes.substr(at + 2, end - at - 2)) + "|";
    }
  }
  return all;
}

// Whether any SGR sequence sets a foreground or background colour (30-49, 90-107).
bool setsAColour(std::string_view bytes) {
  const std::string parameters = sgrParameters(bytes);
  std::size_t start = 0;
  for (std::size_t i = 0; i <= parameters.size(); ++i) {
    // Both separators end a number, and so does the end of the string. "0;1;33|" is read as 0, 1
    // and 33, and the 33 answers true.
    if (i == parameters.size() || parameters[i] == ';' || parameters[i] == '|') {
      const std::string number = parameters.substr(start, i - start);
      start = i + 1;
      // "\x1b[m" has no parameters and leaves an empty piece, as does the end after the last "|";
      // std::stoi would throw on it.
      if (number.empty()) {
        continue;
      }
      const int value = std::stoi(number);
      // 39 and 49 are left out because they select the terminal's default colours, which a screen
      // without colours may still send. 38 and 48 open an extended colour, so the numbers after
      // them need no decoding.
      if ((value >= 30 && value <= 38) || (value >= 40 && value <= 48) ||
          (value >= 90 && value <= 107)) {
        return true;
      }
    }
  }
  return false;
}

using EnvironmentSetting = std::pair<std::string, std::string>;

// Each setting runs on each emulator, so the parameter is a pair of the two.
class EndToEndWithoutColours
    : public VemraTest,
      public ::testing::WithParamInterface<std::tuple<EnvironmentSetting, Emulator>> {};

TEST_P(EndToEndWithoutColours, DrawsInTheTerminalsColoursWithBoldAndBlinkKept) {
  const auto& [setting, emulator] = GetParam();
  workspace.writeAppointments(kThreeKinds);
  LaunchOptions launchOptions = options();
  launchOptions.environment.push_back(setting);
  auto terminal = startOn(emulator, launchOptions);
  ASSERT_TRUE(waitForMenu(*terminal)) << terminal->screenDump();

  // The raw bytes are checked only where onLibvterm gives a program; the cell checks below run for
  // every emulator.
  if (const ProgramOnPty* pty = onLibvterm(*terminal)) {
    EXPECT_FALSE(setsAColour(pty->rawOutput())) << sgrParameters(pty->rawOutput());
  }
  // Rows and columns count from 1. The ASSERT stops at the first coloured cell instead of
  // reporting up to 2000 of them.
  for (int row = 1; row <= 25; ++row) {
    for (int column = 1; column <= 80; ++column) {
      const ScreenCell cell = terminal->cell(row, column);
      ASSERT_TRUE(cell.defaultForeground && cell.defaultBackground) << row << "," << column << "\n"
                                                                    << terminal->screenDump();
    }
  }
  // Today: "*" bright white (bold), the date blinking light cyan (bold), the note light cyan.
  EXPECT_EQ(terminal->textAt(9, 12, 1), "*");
  EXPECT_TRUE(terminal->cell(9, 12).bold);
  // The eight characters of "05-15-90" fill columns 15 to 22; the note starts at column 29.
  for (int column = 15; column <= 22; ++column) {
    EXPECT_TRUE(terminal->cell(9, column).blink) << column;
    EXPECT_TRUE(terminal->cell(9, column).bold) << column;
  }
  EXPECT_FALSE(terminal->cell(9, 29).blink);
  // Tomorrow: bold yellow; a plain day: green, neither bold nor blinking.
  EXPECT_TRUE(terminal->cell(10, 15).bold);
  EXPECT_FALSE(terminal->cell(10, 15).blink);
  EXPECT_FALSE(terminal->cell(11, 15).bold);
  EXPECT_FALSE(terminal->cell(11, 15).blink);
}

INSTANTIATE_TEST_SUITE_P(Terminals, EndToEndWithoutColours,
                         ::testing::Combine(::testing::Values(EnvironmentSetting{"NO_COLOR", "1"},
                                                              EnvironmentSetting{"TERM", "vt100"}),
                                            kEveryEmulator),
                         [](const auto& info) {
                           // Only the variable's name goes into the test name, so two settings of
                           // the same variable would clash.
                           return std::get<0>(info.param).first +
                                  emulatorName(std::get<1>(info.param));
                         });

TEST_P(EndToEndColoursOnEachEmulator, AnEmptyNoColorKeepsTheColours) {
  workspace.writeAppointments(kThreeKinds);
  LaunchOptions launchOptions = options();
  launchOptions.environment.push_back({"NO_COLOR", ""});
  auto terminal = launchOnEmulator(launchOptions);
  ASSERT_TRUE(waitForMenu(*terminal)) << terminal->screenDump();
  EXPECT_TRUE(showsInColour(*terminal, 9, 15, "05-15-90", kLightCyan, true));
  EXPECT_TRUE(showsInColour(*terminal, 10, 15, "05-16-90", kYellow));
}

INSTANTIATE_TEST_SUITE_P(Emulators, EndToEndColoursOnEachEmulator, kEveryEmulator,
                         emulatorParamName);

}  // namespace
}  // namespace vemra::test_support
