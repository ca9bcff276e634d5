// How the program ends and what it leaves on the terminal, on each way out: key 1, Enter on the
// missing-data screen, the companion, the end of the input, Ctrl-C, a hang-up and every ending
// signal, also on a terminal that takes no output. The cursor where the program last put it,
// the attributes reset, the cursor shown, the normal screen throughout, the whole terminal
// scrolling again, in a window of 80x24 as of 80x25.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>

#include <cstring>
#include <functional>
#include <ostream>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

#include "tests/e2e/vemra_session.h"

namespace vemra::test_support {
namespace {

// --- key 2: the companion ---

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

// --- every way out in a terminal larger than the screen ---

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

// --- the normal screen, never the alternate one ---

enum class Ending { KeyOne, EndOfInput, Signal };

struct Size {
  int rows;
  int columns;
};

using SizeAndWayOut = std::tuple<Size, Ending>;

std::string nameOf(const ::testing::TestParamInfo<SizeAndWayOut>& info) {
  static constexpr std::string_view kNames[] = {"KeyOne", "EndOfInput", "Signal"};
  const auto [size, wayOut] = info.param;
  return std::to_string(size.columns) + "x" + std::to_string(size.rows) +
         std::string(kNames[static_cast<int>(wayOut)]);
}

class EndToEndAlternateScreen : public VemraTest,
                                public ::testing::WithParamInterface<SizeAndWayOut> {};

TEST_P(EndToEndAlternateScreen, IsNeverEnteredDuringTheRunOrAfterItsEnd) {
  const auto [size, wayOut] = GetParam();
  const auto [rows, columns] = size;
  const bool fits = rows >= 24 && columns >= 80;
  workspace.writeAppointments({"05-15-90,Dentist"});
  LaunchOptions launchOptions = options();
  launchOptions.rows = rows;
  launchOptions.columns = columns;
  if (wayOut == Ending::EndOfInput) {
    launchOptions.standardInput = "";
  }
  auto terminal = launch(launchOptions);
  if (wayOut == Ending::EndOfInput) {
    terminal->waitForExit();
  } else if (fits) {
    ASSERT_TRUE(waitForMenu(*terminal)) << terminal->screenDump();
  } else {
    // The start-up tones take a second and a half; the menu is reached by then.
    terminal->pumpFor(2500ms);
  }
  EXPECT_FALSE(terminal->altScreen()) << "during the run";

  switch (wayOut) {
    case Ending::KeyOne:
      terminal->send("1");
      if (!fits) {
        terminal->pumpFor(300ms);
        terminal->resize(25, 80);  // the key was dropped: it is typed again at the screen
        ASSERT_TRUE(waitForMenu(*terminal)) << terminal->screenDump();
        terminal->send("1");
      }
      EXPECT_EQ(terminal->waitForExit(), ProcessEnd::exited(0)) << terminal->screenDump();
      break;
    case Ending::EndOfInput:
      EXPECT_EQ(terminal->waitForExit(), ProcessEnd::exited(0)) << terminal->screenDump();
      break;
    case Ending::Signal:
      terminal->signal(SIGTERM);
      EXPECT_EQ(terminal->waitForExit(), ProcessEnd::signalled(SIGTERM));
      break;
  }
  EXPECT_FALSE(terminal->altScreen()) << "after the end";
  EXPECT_EQ(terminal->rawOutput().find("\x1b[?1049h"), std::string::npos);
  EXPECT_EQ(terminal->rawOutput().find("\x1b[?47h"), std::string::npos);
  EXPECT_EQ(terminal->rawOutput().find("\x1b[?1047h"), std::string::npos);
}

INSTANTIATE_TEST_SUITE_P(Sizes, EndToEndAlternateScreen,
                         ::testing::Combine(::testing::Values(Size{1, 1}, Size{3, 3}, Size{24, 79},
                                                              Size{24, 80}, Size{25, 80}),
                                            ::testing::Values(Ending::KeyOne, Ending::EndOfInput,
                                                              Ending::Signal)),
                         nameOf);

// --- key 1 and Enter: a blank screen in the terminal's own colours ---

using EndToEndWaysOut = VemraTest;

// Every cell in the terminal's own colours, without attributes.
::testing::AssertionResult inTerminalColours(const ProgramOnPty& terminal) {
  for (int row = 1; row <= terminal.rows(); ++row) {
    for (int column = 1; column <= terminal.columns(); ++column) {
      const ScreenCell cell = terminal.cell(row, column);
      if (!cell.defaultForeground || !cell.defaultBackground || cell.bold || cell.blink) {
        return ::testing::AssertionFailure()
               << "row " << row << ", column " << column << " has colours " << cell.foreground
               << " on " << cell.background << (cell.bold ? ", bold" : "")
               << (cell.blink ? ", blinking" : "");
      }
    }
  }
  return ::testing::AssertionSuccess();
}

// A blank screen in the terminal's own colours, the cursor at the top left, visible, a block,
// and in the terminal's own colour (xterm-256color: Cr).
void expectHandedBackBlank(const ProgramOnPty& terminal) {
  EXPECT_TRUE(terminal.screenIsBlank()) << terminal.screenDump();
  EXPECT_TRUE(inTerminalColours(terminal));
  EXPECT_EQ(terminal.cursor(), (CursorPosition{1, 1}));
  EXPECT_TRUE(terminal.cursorVisible());
  EXPECT_EQ(terminal.cursorShape(), 1);
  const std::string& bytes = terminal.rawOutput();
  const std::size_t lastClear = bytes.rfind("\x1b[2J");
  ASSERT_NE(lastClear, std::string::npos);
  EXPECT_NE(bytes.find("\x1b]112\x07", lastClear), std::string::npos) << "cursor colour reset";
}

TEST_F(EndToEndWaysOut, KeyOneClearsTheScreenAndExitsWithStatusZero) {
  workspace.writeAppointments({"05-15-90,Dentist"});
  auto terminal = launch();
  ASSERT_TRUE(waitForMenu(*terminal)) << terminal->screenDump();
  terminal->send("1");
  EXPECT_EQ(terminal->waitForExit(), ProcessEnd::exited(0));
  EXPECT_TRUE(terminal->screenIsBlank()) << terminal->screenDump();
  EXPECT_TRUE(terminalModesRestored(*terminal));
  EXPECT_TRUE(terminal->cursorVisible());
}

TEST_F(EndToEndWaysOut, KeyOneLeavesABlankScreenInTheTerminalsOwnColours) {
  workspace.writeAppointments({"05-15-90,Dentist"});
  auto terminal = launch();
  ASSERT_TRUE(waitForMenu(*terminal)) << terminal->screenDump();
  ASSERT_FALSE(terminal->cell(10, 10).defaultBackground) << "black is painted while running";
  terminal->send("1");
  EXPECT_EQ(terminal->waitForExit(), ProcessEnd::exited(0));

  expectHandedBackBlank(*terminal);
}

TEST_F(EndToEndWaysOut, EnterOnTheMissingDataScreenLeavesItInTheTerminalsOwnColours) {
  LaunchOptions launchOptions = options();                        // no app.txt
  launchOptions.standardError = workspace.root() / "errors.txt";  // where it was looked for
  auto terminal = launch(launchOptions);
  ASSERT_TRUE(waitForMissingDataScreen(*terminal)) << terminal->screenDump();
  terminal->send("\r");
  EXPECT_EQ(terminal->waitForExit(), ProcessEnd::exited(0));
  // The line's underline cursor is put back to the terminal's block.
  expectHandedBackBlank(*terminal);
}

// --- the glance: the end of the input leaves the screen, and the prompt goes below it ---

TEST_F(EndToEndWaysOut, AtTheEndOfItsInputTheCursorGoesBelowTheScreenInTheTerminalsColours) {
  workspace.writeAppointments({"05-15-90,Dentist"});
  LaunchOptions launchOptions = options();
  launchOptions.standardInput = "";
  auto terminal = launch(launchOptions);
  EXPECT_EQ(terminal->waitForExit(), ProcessEnd::exited(0));
  EXPECT_EQ(terminal->textAt(22, 11, static_cast<int>(kMenuText.size())), kMenuText)
      << terminal->screenDump();
  EXPECT_TRUE(showsInColour(*terminal, 9, 29, "Dentist", kLightCyan));
  EXPECT_TRUE(showsInColour(*terminal, 4, 52, "Time = ", kLightCyan)) << terminal->screenDump();
  EXPECT_TRUE(isTimeInMinute(terminal->textAt(4, 59, 8), "09:00")) << terminal->screenDump();
  EXPECT_EQ(terminal->cursor(), (CursorPosition{23, 1})) << "below the menu, the last row used";
  EXPECT_TRUE(terminal->cursorVisible());
  for (int row = 23; row <= 25; ++row) {
    for (const int column : {1, 40, 80}) {
      const ScreenCell cell = terminal->cell(row, column);
      EXPECT_TRUE(cell.defaultBackground && cell.defaultForeground)
          << "row " << row << ", column " << column;
    }
  }
  // The shell's prompt that follows stands below the listing, in the terminal's colours.
  terminal->writeAsAnotherProgram("ann@desk:~$ ");
  terminal->pumpFor(100ms);
  EXPECT_EQ(terminal->rowText(23), "ann@desk:~$") << terminal->screenDump();
  EXPECT_TRUE(terminal->cell(23, 1).defaultForeground && terminal->cell(23, 1).defaultBackground);
  EXPECT_EQ(terminal->textAt(22, 11, static_cast<int>(kMenuText.size())), kMenuText);
}

TEST_F(EndToEndWaysOut, CtrlCLeavesTheCursorWhereTheProgramPutIt) {
  LaunchOptions launchOptions = options();  // no app.txt: the missing-data screen reads a line
  launchOptions.standardError = workspace.root() / "errors.txt";
  auto terminal = launch(launchOptions);
  ASSERT_TRUE(waitForMissingDataScreen(*terminal)) << terminal->screenDump();
  terminal->send("\x03");
  EXPECT_EQ(terminal->waitForExit(), ProcessEnd::exited(0));
  EXPECT_EQ(terminal->textAt(11, 25, 27), kNoAppointments) << terminal->screenDump();
  EXPECT_EQ(terminal->textAt(13, 51, 7), "*Break*");
  EXPECT_EQ(terminal->cursor(), (CursorPosition{13, 58})) << terminal->screenDump();
}

TEST_F(EndToEndWaysOut, TheEndOfInputOnTheMissingDataScreenLeavesTheCursorBelowIt) {
  LaunchOptions launchOptions = options();
  launchOptions.standardInput = "";
  auto terminal = launch(launchOptions);
  EXPECT_TRUE(terminal->waitForExit().has_value());
  EXPECT_EQ(terminal->textAt(11, 25, 27), kNoAppointments) << terminal->screenDump();
  // The line that reports the end of the input starts on the row below the screen.
  EXPECT_EQ(terminal->textAt(14, 1, 7), "vemra: ") << terminal->screenDump();
}

// --- signals, also to a terminal that takes no output ---

class EndToEndEndingSignal : public VemraTest, public ::testing::WithParamInterface<int> {
 protected:
  // The faults among them would leave a core file in the workspace.
  void SetUp() override {
    rlimit core{};
    ::getrlimit(RLIMIT_CORE, &core);
    core.rlim_cur = 0;
    ::setrlimit(RLIMIT_CORE, &core);
  }
};

// The faults that the sanitizer runtime of that build reports, after the terminal is back, with
// status 1.
bool sanitizerReports(int signal) {
#ifdef VEMRA_SANITIZER_BUILD
  return signal == SIGSEGV || signal == SIGBUS || signal == SIGFPE;
#else
  static_cast<void>(signal);
  return false;
#endif
}

// Every signal whose default action ends the process, sent from outside at the menu.
TEST_P(EndToEndEndingSignal, HandsTheTerminalBackAndEndsByTheSignal) {
  const int signalNumber = GetParam();
  workspace.writeAppointments({});
  auto terminal = launch();
  ASSERT_TRUE(waitForMenu(*terminal)) << terminal->screenDump();
  const termios whileRunning = terminal->terminalModes();
  ASSERT_EQ(whileRunning.c_lflag & (ECHO | ICANON | ISIG), 0U) << "the program reads keys raw";

  terminal->signal(signalNumber);
  if (sanitizerReports(signalNumber)) {
    EXPECT_EQ(terminal->waitForExit(), ProcessEnd::exited(1));
    EXPECT_NE(terminal->rawOutput().find("AddressSanitizer"), std::string::npos);
  } else {
    EXPECT_EQ(terminal->waitForExit(), ProcessEnd::signalled(signalNumber));
    EXPECT_TRUE(terminal->screenDump().find(kMenuText) != std::string::npos)
        << "the screen keeps what it showed\n"
        << terminal->screenDump();
  }
  EXPECT_TRUE(handedBack(*terminal));
}

INSTANTIATE_TEST_SUITE_P(Signals, EndToEndEndingSignal,
                         ::testing::Values(SIGHUP, SIGINT, SIGQUIT, SIGILL, SIGTRAP, SIGABRT,
                                           SIGBUS, SIGFPE, SIGUSR1, SIGSEGV, SIGUSR2, SIGALRM,
                                           SIGTERM, SIGSTKFLT, SIGXCPU, SIGXFSZ, SIGVTALRM, SIGPROF,
                                           SIGIO, SIGPWR, SIGSYS, SIGRTMIN, SIGRTMAX),
                         [](const auto& info) {
                           if (info.param == SIGRTMIN || info.param == SIGRTMAX) {
                             return std::string(info.param == SIGRTMIN ? "RTMIN" : "RTMAX");
                           }
                           return std::string(info.param == SIGIO ? "IO"
                                                                  : sigabbrev_np(info.param));
                         });

struct SignalToAStuckTerminal {
  const char* name;
  int signalNumber;
  // How long the terminal takes no output before the signal: at once, the program waits for
  // keys; after more than a second, its drawing of the clock's next second waits for the terminal.
  std::chrono::milliseconds stuckFor;
};
void PrintTo(const SignalToAStuckTerminal& stuck, std::ostream* out) {
  *out << stuck.name;
}

class EndToEndSignalToAStuckTerminal
    : public VemraTest,
      public ::testing::WithParamInterface<SignalToAStuckTerminal> {};

// The terminal takes no more output, as one that is never read: neither the program's drawing nor
// the handler's leaving bytes may hold the end back.
TEST_P(EndToEndSignalToAStuckTerminal, EndsWithinASecondWithTheModesRestored) {
  workspace.writeAppointments({});
  auto terminal = launch();
  ASSERT_TRUE(waitForMenu(*terminal)) << terminal->screenDump();
  terminal->suspendOutput();
  terminal->pumpFor(GetParam().stuckFor);

  terminal->signal(GetParam().signalNumber);
  EXPECT_EQ(terminal->waitForExit(1s), ProcessEnd::signalled(GetParam().signalNumber));
  const termios afterwards = terminal->terminalModes();
  EXPECT_EQ(afterwards.c_lflag & (ECHO | ICANON | ISIG), tcflag_t{ECHO | ICANON | ISIG});
}

INSTANTIATE_TEST_SUITE_P(
    Signals, EndToEndSignalToAStuckTerminal,
    ::testing::Values(SignalToAStuckTerminal{"TermWhileWaitingForKeys", SIGTERM, 0ms},
                      SignalToAStuckTerminal{"TermWhileDrawing", SIGTERM, 1500ms},
                      SignalToAStuckTerminal{"HupWhileDrawing", SIGHUP, 1500ms}),
    [](const auto& info) { return std::string(info.param.name); });

// --- a hang-up, and keys from a pipe ---

TEST_F(EndToEndWaysOut, EndsWhenTheTerminalHangsUp) {
  workspace.writeAppointments({"05-15-90,Dentist"});
  auto terminal = launch();
  ASSERT_TRUE(waitForMenu(*terminal)) << terminal->screenDump();
  terminal->hangUp();
  EXPECT_TRUE(terminal->waitForExit().has_value()) << "still running after the hang-up";
}

TEST_F(EndToEndWaysOut, EndsAtThePagingPromptWhenTheTerminalHangsUp) {
  std::vector<std::string> lines(12, "04-01-90,Not listed");
  workspace.writeAppointments(lines);
  auto terminal = launch();
  ASSERT_TRUE(waitForText(*terminal, 24, 15, kPagingPrompt)) << terminal->screenDump();
  terminal->hangUp();
  EXPECT_TRUE(terminal->waitForExit().has_value()) << "still running after the hang-up";
}

TEST_F(EndToEndWaysOut, PipedKeyOneExitsWithStatusZero) {
  workspace.writeAppointments({"05-15-90,Dentist"});
  auto launchOptions = options();
  launchOptions.standardInput = "1";
  auto terminal = launch(launchOptions);
  EXPECT_EQ(terminal->waitForExit(), ProcessEnd::exited(0)) << terminal->screenDump();
  EXPECT_NE(terminal->rawOutput().find("Dentist"), std::string::npos) << "the listing was shown";
  EXPECT_TRUE(terminal->screenIsBlank()) << terminal->screenDump();
}

TEST_F(EndToEndWaysOut, PipedKeysUsedUpEndTheProgramWithStatusZero) {
  workspace.writeAppointments({"05-15-90,Dentist"});
  auto launchOptions = options();
  launchOptions.standardInput = "3a";  // keys that do nothing in the menu, then the end
  auto terminal = launch(launchOptions);
  EXPECT_EQ(terminal->waitForExit(), ProcessEnd::exited(0)) << terminal->screenDump();
  EXPECT_EQ(terminal->textAt(22, 11, static_cast<int>(kMenuText.size())), kMenuText)
      << "the screen keeps what it showed\n"
      << terminal->screenDump();
}

// --- a window of 80x24 ---

// Where each way out leaves the cursor in a window of 80x24: below the last row used, and after a
// signal on a new line below the screen, which moves up a row.
struct WayOutAt24Rows {
  const char* name;
  bool keysPiped;
  std::function<void(ProgramOnPty&)> leave;
  CursorPosition cursor;
  int menuRow;  // where the menu's line stands after the end; 0 when the screen is cleared
};
void PrintTo(const WayOutAt24Rows& wayOut, std::ostream* out) {
  *out << wayOut.name;
}

class EndToEndWayOutAt24Rows : public VemraTest,
                               public ::testing::WithParamInterface<WayOutAt24Rows> {};

TEST_P(EndToEndWayOutAt24Rows, LeavesTheCursorWhereItLeavesItOn25Rows) {
  const WayOutAt24Rows& wayOut = GetParam();
  workspace.writeAppointments({"05-15-90,Dentist"});
  LaunchOptions launchOptions = options();
  launchOptions.rows = 24;
  if (wayOut.keysPiped) {
    launchOptions.standardInput = "";
  }
  auto terminal = launch(launchOptions);
  if (!wayOut.keysPiped) {
    ASSERT_TRUE(waitForMenu(*terminal)) << terminal->screenDump();
  }
  wayOut.leave(*terminal);
  ASSERT_TRUE(terminal->waitForExit().has_value());
  terminal->pumpFor(100ms);
  EXPECT_EQ(terminal->cursor(), wayOut.cursor) << terminal->screenDump();
  EXPECT_TRUE(terminal->cursorVisible());
  if (wayOut.menuRow > 0) {
    EXPECT_EQ(terminal->textAt(wayOut.menuRow, 11, static_cast<int>(kMenuText.size())), kMenuText)
        << terminal->screenDump();
  } else {
    EXPECT_TRUE(terminal->screenIsBlank()) << terminal->screenDump();
  }
}

INSTANTIATE_TEST_SUITE_P(
    Ways, EndToEndWayOutAt24Rows,
    ::testing::Values(
        WayOutAt24Rows{
            "KeyOne", false, [](ProgramOnPty& terminal) { terminal.send("1"); }, {1, 1}, 0},
        WayOutAt24Rows{"GlanceAtTheEndOfInput", true, [](ProgramOnPty&) {}, {23, 1}, 22},
        WayOutAt24Rows{"Sigterm",
                       false,
                       [](ProgramOnPty& terminal) { terminal.signal(SIGTERM); },
                       {24, 1},
                       21}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace vemra::test_support
