// Today's date blinking: by the terminal where it blinks, by the program where it does not (no
// blink in its description, a terminal known not to blink, the Linux console) or where asked
// (VEMRA_BLINK); and the date shown again when a signal ends the run mid-blink.
#include <gtest/gtest.h>
#include <signal.h>

#include <string>
#include <string_view>
#include <tuple>
#include <vector>

#include "tests/e2e/vemra_session.h"
#include "tests/support/terminal_description.h"

namespace vemra::test_support {
namespace {

using EndToEndSoftBlink = VemraTest;

enum class BlinkBy {
  Terminal,
  ProgramForNoBlink,
  ProgramAskedFor,
  ProgramForAKnownNonBlinker,  // rxvt-unicode: its description has blink, but it does not blink
  TerminalAskedFor,            // the same terminal with VEMRA_BLINK=attribute
  ProgramForTheLinuxConsole,   // TERM=linux: its console shows blink as a steady bar
};

class EndToEndBlink : public VemraTest,
                      public ::testing::WithParamInterface<std::tuple<BlinkBy, Emulator>> {};

TEST_P(EndToEndBlink, TodaysDateBlinksByTheTerminalOrByTheProgram) {
  const auto [blinkBy, emulator] = GetParam();
  workspace.writeAppointments({"05-15-90,Dentist"});
  LaunchOptions launchOptions = options();
  if (blinkBy == BlinkBy::ProgramForNoBlink) {
    for (const auto& setting :
         xtermWithout(workspace.root(), "xterm-noblink", {"blink"}).environment()) {
      launchOptions.environment.push_back(setting);
    }
  } else if (blinkBy == BlinkBy::ProgramAskedFor) {
    launchOptions.environment.push_back({"VEMRA_BLINK", "soft"});
  } else if (blinkBy == BlinkBy::ProgramForAKnownNonBlinker) {
    launchOptions.environment.push_back({"TERM", "rxvt-unicode-256color"});
  } else if (blinkBy == BlinkBy::TerminalAskedFor) {
    launchOptions.environment.push_back({"TERM", "rxvt-unicode-256color"});
    launchOptions.environment.push_back({"VEMRA_BLINK", "attribute"});
  } else if (blinkBy == BlinkBy::ProgramForTheLinuxConsole) {
    launchOptions.environment.push_back({"TERM", "linux"});
  }
  auto terminal = startOn(emulator, launchOptions);
  ASSERT_TRUE(waitForMenu(*terminal)) << terminal->screenDump();
  const ProgramOnPty* pty = onLibvterm(*terminal);
  const std::size_t drawn = pty != nullptr ? pty->rawOutput().size() : 0;

  // Samples of the date over a little more than two blinks.
  std::vector<steady_clock::time_point> changes;
  bool offSeen = false;
  std::string last = terminal->textAt(9, 15, 8);
  const auto end = steady_clock::now() + 1200ms;
  while (steady_clock::now() < end) {
    terminal->pumpFor(5ms);
    const std::string date = terminal->textAt(9, 15, 8);
    ASSERT_TRUE(date == "05-15-90" || date == "        ") << date;
    if (date == "        ") {
      offSeen = true;
      const ScreenCell blank = terminal->cell(9, 18);
      EXPECT_EQ(blank.background, 0);
      EXPECT_FALSE(blank.defaultBackground) << "a blank in the cell's own background colour";
    }
    if (date != last) {
      changes.push_back(steady_clock::now());
      last = date;
    }
  }
  if (blinkBy == BlinkBy::ProgramForTheLinuxConsole) {
    // Eight colours: light cyan is bold cyan.
    EXPECT_EQ(terminal->textAt(9, 29, 7), "Dentist") << "the note stays";
    EXPECT_EQ(terminal->cell(9, 29).foreground, 3);
    EXPECT_TRUE(terminal->cell(9, 29).bold);
  } else {
    EXPECT_TRUE(showsInColour(*terminal, 9, 29, "Dentist", kLightCyan)) << "the note stays";
  }

  if (blinkBy == BlinkBy::Terminal || blinkBy == BlinkBy::TerminalAskedFor) {
    EXPECT_TRUE(changes.empty());
    EXPECT_TRUE(terminal->cell(9, 15).blink);
    return;
  }
  EXPECT_TRUE(offSeen);
  EXPECT_FALSE(terminal->cell(9, 15).blink) << "the terminal is not asked to blink";
  ASSERT_GE(changes.size(), 3U) << "about 1.9 blinks a second, each half on and half off";
  // Each phase about 267 ms; one late wake-up on a busy machine shifts a single change.
  for (std::size_t i = 1; i < changes.size(); ++i) {
    const auto phase = duration_cast<milliseconds>(changes[i] - changes[i - 1]);
    EXPECT_GT(phase, 120ms);
    EXPECT_LT(phase, 450ms);
  }
  const auto meanPhase = duration_cast<milliseconds>(changes.back() - changes.front()) /
                         static_cast<int>(changes.size() - 1);
  EXPECT_GT(meanPhase, 200ms);
  EXPECT_LT(meanPhase, 340ms);
  // Only the blinking cells are sent again: the rest of their row is not.
  if (pty != nullptr) {
    EXPECT_EQ(pty->rawOutput().find("Dentist", drawn), std::string::npos);
  }
}

std::string blinkName(const ::testing::TestParamInfo<std::tuple<BlinkBy, Emulator>>& info) {
  static constexpr std::string_view kNames[] = {"Terminal",         "ProgramForNoBlink",
                                                "ProgramAskedFor",  "ProgramForAKnownNonBlinker",
                                                "TerminalAskedFor", "ProgramForTheLinuxConsole"};
  const auto [blinkBy, emulator] = info.param;
  return std::string(kNames[static_cast<int>(blinkBy)]) + emulatorName(emulator);
}

INSTANTIATE_TEST_SUITE_P(Terminals, EndToEndBlink,
                         ::testing::Combine(::testing::Values(BlinkBy::Terminal,
                                                              BlinkBy::ProgramForNoBlink,
                                                              BlinkBy::ProgramAskedFor,
                                                              BlinkBy::ProgramForAKnownNonBlinker,
                                                              BlinkBy::TerminalAskedFor,
                                                              BlinkBy::ProgramForTheLinuxConsole),
                                            kEveryEmulator),
                         blinkName);

// Ended by a signal while the program shows the blinking date as blanks, it leaves the date shown.
TEST_F(EndToEndSoftBlink, ASignalDuringTheBlankPhaseLeavesTheBlinkingDateShown) {
  workspace.writeAppointments({"05-15-90,Dentist"});
  LaunchOptions launchOptions = options();
  launchOptions.environment.push_back({"VEMRA_BLINK", "soft"});
  auto terminal = launch(launchOptions);
  ASSERT_TRUE(waitForMenu(*terminal)) << terminal->screenDump();
  ASSERT_TRUE(terminal->waitUntil([&] { return terminal->textAt(9, 15, 8) == "        "; }, 2s))
      << terminal->screenDump();

  terminal->signal(SIGTERM);
  EXPECT_EQ(terminal->waitForExit(), ProcessEnd::signalled(SIGTERM));
  // The cursor goes to a new line below the screen: on a terminal of 25 rows, the screen moves
  // up one.
  EXPECT_TRUE(showsInColour(*terminal, 8, 15, "05-15-90", kLightCyan)) << terminal->screenDump();
  EXPECT_FALSE(terminal->cell(8, 15).blink);
  EXPECT_TRUE(showsInColour(*terminal, 8, 29, "Dentist", kLightCyan));
  EXPECT_TRUE(terminal->cursorVisible());
  EXPECT_EQ(terminal->cursor(), (CursorPosition{25, 1}));
}

}  // namespace
}  // namespace vemra::test_support
