// How the program hands the terminal back on each way out: the cursor where the program last put
// it, the attributes reset, the cursor shown, and the whole terminal scrolling again; and that
// terminal types without a size in their description draw at the terminal's real size.
#include <gtest/gtest.h>
#include <signal.h>

#include <algorithm>
#include <array>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "tests/e2e/vemra_session.h"

namespace vemra::test_support {
namespace {

class EndToEndHandOffOnEachEmulator : public VemraScreenTest {};

// Key 2 with an executable ml: the screen is cleared and a line end written before the companion
// starts, so its first line stands on row 2; in a window of 80x24 too.
TEST_P(EndToEndHandOffOnEachEmulator, TheCompanionsFirstLineStandsOnRowTwo) {
  workspace.writeAppointments({"05-15-90,Dentist"});
  workspace.writeScript("ml", "printf 'companion line\\n'", true);
  for (const int rows : {25, 24}) {
    SCOPED_TRACE(testing::Message() << rows << " rows");
    LaunchOptions launchOptions = options();
    launchOptions.rows = rows;
    auto terminal = launchOnEmulator(launchOptions);
    ASSERT_TRUE(waitForMenu(*terminal)) << terminal->screenDump();
    terminal->send("2");
    EXPECT_EQ(terminal->waitForExit(), ProcessEnd::exited(0));
    EXPECT_EQ(terminal->rowText(2), "companion line") << terminal->screenDump();
    EXPECT_EQ(terminal->rowText(1), "") << terminal->screenDump();
    EXPECT_EQ(terminal->cursor(), (CursorPosition{3, 1}));
  }
}

// In a terminal larger than the screen, what the companion writes scrolls the whole terminal.
TEST_P(EndToEndHandOffOnEachEmulator, TheCompanionScrollsTheWholeTerminal) {
  workspace.writeAppointments({"05-15-90,Dentist"});
  workspace.writeScript(
      "ml", "i=1; while [ $i -le 60 ]; do printf 'line %d\\n' $i; i=$((i+1)); done", true);
  LaunchOptions launchOptions = options();
  launchOptions.rows = 50;
  launchOptions.columns = 120;
  auto terminal = launchOnEmulator(launchOptions);
  ASSERT_TRUE(waitForMenu(*terminal)) << terminal->screenDump();
  terminal->send("2");
  EXPECT_EQ(terminal->waitForExit(), ProcessEnd::exited(0));
  // Lines 1 to 60 from row 2 on, and the cursor on the line after them: the last row.
  EXPECT_EQ(terminal->rowText(49), "line 60") << terminal->screenDump();
  EXPECT_EQ(terminal->rowText(30), "line 41") << terminal->screenDump();
  EXPECT_EQ(terminal->rowText(1), "line 12") << terminal->screenDump();
}

INSTANTIATE_TEST_SUITE_P(Emulators, EndToEndHandOffOnEachEmulator, kEveryEmulator,
                         emulatorParamName);

struct WayOut {
  const char* name;
  bool withAppointments;
  bool keysPiped;  // the input is used up at once: the glance at the end
  // Leads the program out once its screen shows.
  std::function<void(ProgramOnPty&)> leave;
  // Where the cursor stands after the end, before anything else writes; for the hand-off,
  // after the companion's line.
  CursorPosition cursor;
};
void PrintTo(const WayOut& wayOut, std::ostream* out) {
  *out << wayOut.name;
}

class EndToEndWayOut : public VemraTest, public ::testing::WithParamInterface<WayOut> {};

// In a terminal larger than the screen. What a shell writes after the end is in the terminal's
// own colours, and enough lines of it reach the rows below the screen's 25.
TEST_P(EndToEndWayOut, LeavesTheCursorPlacedShownResetAndTheWholeTerminalScrolling) {
  const WayOut& wayOut = GetParam();
  if (wayOut.withAppointments) {
    workspace.writeAppointments({"05-15-90,Dentist"});
  }
  workspace.writeScript("ml", "printf 'companion line\\n'", true);
  LaunchOptions launchOptions = options();
  launchOptions.rows = 50;
  launchOptions.columns = 120;
  launchOptions.standardError = workspace.root() / "errors.txt";
  if (wayOut.keysPiped) {
    launchOptions.standardInput = "";
  }
  auto terminal = launch(launchOptions);
  if (!wayOut.keysPiped) {
    ASSERT_TRUE(wayOut.withAppointments ? waitForMenu(*terminal)
                                        : waitForMissingDataScreen(*terminal))
        << terminal->screenDump();
  }
  wayOut.leave(*terminal);
  ASSERT_TRUE(terminal->waitForExit().has_value());
  terminal->pumpFor(100ms);
  EXPECT_EQ(terminal->cursor(), wayOut.cursor) << terminal->screenDump();
  EXPECT_TRUE(terminal->cursorVisible());

  std::string shell = "shell";
  for (int line = 1; line <= 60; ++line) {
    shell += "\r\nline " + std::to_string(line);
  }
  terminal->writeAsAnotherProgram(shell);
  terminal->pumpFor(100ms);
  EXPECT_EQ(terminal->rowText(50), "line 60") << terminal->screenDump();
  EXPECT_EQ(terminal->rowText(30), "line 40") << terminal->screenDump();
  EXPECT_EQ(terminal->rowText(1), "line 11") << terminal->screenDump();
  for (const int row : {1, 30, 50}) {
    const ScreenCell cell = terminal->cell(row, 1);
    EXPECT_TRUE(cell.defaultForeground && cell.defaultBackground && !cell.bold && !cell.blink)
        << "row " << row << ": colours " << cell.foreground << " on " << cell.background;
  }
}

INSTANTIATE_TEST_SUITE_P(
    Ways, EndToEndWayOut,
    ::testing::Values(
        WayOut{"KeyOne", true, false, [](ProgramOnPty& terminal) { terminal.send("1"); }, {1, 1}},
        WayOut{"EnterOnTheMissingDataScreen",
               false,
               false,
               [](ProgramOnPty& terminal) { terminal.send("\r"); },
               {1, 1}},
        WayOut{"HandOff", true, false, [](ProgramOnPty& terminal) { terminal.send("2"); }, {3, 1}},
        WayOut{"GlanceAtTheEndOfInput", true, true, [](ProgramOnPty&) {}, {23, 1}},
        WayOut{"Sigterm",
               true,
               false,
               [](ProgramOnPty& terminal) { terminal.signal(SIGTERM); },
               {26, 1}},
        WayOut{"EndOfInputOnTheMissingDataScreen", false, true, [](ProgramOnPty&) {}, {14, 1}}),
    [](const auto& info) { return std::string(info.param.name); });

// Descriptions without lines and columns: the size comes from the terminal.
struct InstalledDescription {
  const char* name;
  const char* package;
};

void PrintTo(const InstalledDescription& description, std::ostream* out) {
  *out << description.name;
}

// Whether the system's terminfo folders hold the entry: Debian 12 keeps some of ncurses-base's in
// /lib/terminfo, Debian 13 all of them in /usr/share/terminfo.
bool entryInstalled(const std::string& name) {
  return std::ranges::any_of(
      std::array{"/etc/terminfo", "/lib/terminfo", "/usr/share/terminfo"}, [&](const char* folder) {
        return std::filesystem::exists(std::string(folder) + "/" + name.front() + "/" + name);
      });
}

class EndToEndUnsizedDescription : public VemraTest,
                                   public ::testing::WithParamInterface<InstalledDescription> {};

TEST_P(EndToEndUnsizedDescription, DrawsAtTheTerminalsRealSize) {
  const InstalledDescription& description = GetParam();
  ASSERT_TRUE(entryInstalled(description.name))
      << "/usr/share/terminfo/" << description.name[0] << "/" << description.name
      << " is missing: it comes from the package " << description.package
      << " (scripts/install-deps installs it)";
  workspace.writeAppointments({"05-15-90,Dentist"});
  LaunchOptions launchOptions = options();
  launchOptions.environment.push_back({"TERM", description.name});
  launchOptions.rows = 30;
  launchOptions.columns = 100;
  auto terminal = launch(launchOptions);
  ASSERT_TRUE(waitForMenu(*terminal)) << terminal->screenDump();
  // Eight colours: light cyan is bold cyan.
  EXPECT_EQ(terminal->textAt(9, 29, 7), "Dentist") << terminal->screenDump();
  EXPECT_EQ(terminal->cell(9, 29).foreground, 3);
  EXPECT_TRUE(terminal->cell(9, 29).bold);
  // Beyond the screen, the border's black is painted to the terminal's edges.
  for (const auto& [row, column] : {std::pair{1, 100}, {30, 1}, {30, 99}}) {
    EXPECT_FALSE(terminal->cell(row, column).defaultBackground) << row << "," << column;
  }
  terminal->send("1");
  EXPECT_EQ(terminal->waitForExit(), ProcessEnd::exited(0));
  EXPECT_EQ(terminal->cursor(), (CursorPosition{1, 1}));
}

INSTANTIATE_TEST_SUITE_P(Terminals, EndToEndUnsizedDescription,
                         ::testing::Values(InstalledDescription{"linux", "ncurses-base"},
                                           InstalledDescription{"putty", "ncurses-term"}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace vemra::test_support
