// The window a terminal emulator opens, 80x24: the whole screen, drawn as on 25 rows but for the
// bottom row, which the run leaves blank. A window too small: the notice, keys dropped while it
// stands, the midnight restart behind it, and Ctrl-C as the way out. The whole screen drawn again
// after a window change or a stop and continue.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/syscall.h>
#include <termios.h>

#include <fstream>
#include <functional>
#include <memory>
#include <ostream>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "tests/e2e/vemra_session.h"
#include "tests/support/libfaketime.h"

namespace vemra::test_support {
namespace {

constexpr int kViewRows = 24;
// Long enough for the start-up tones and the record pass: the menu is waiting for a key by then.
constexpr auto kMenuReached = 2500ms;
constexpr std::string_view kLeftAtTheNotice =
    "vemra: left by Ctrl-C while the terminal was too small";

// Rows 1 to 24 of `view` cell by cell as those of `whole`, 80x25: glyphs, colours and
// attributes; and the cursor, where it shows.
::testing::AssertionResult showsTheSameRows(const ProgramOnTerminal& view,
                                            const ProgramOnTerminal& whole) {
  for (int row = 1; row <= kViewRows; ++row) {
    for (int column = 1; column <= 80; ++column) {
      if (!looksTheSame(view.cell(row, column), whole.cell(row, column)) &&
          !isClockCell(row, column)) {
        return ::testing::AssertionFailure()
               << "row " << row << ", column " << column << " differs; at 80x24:\n"
               << view.screenDump() << "at 80x25:\n"
               << whole.screenDump();
      }
    }
  }
  if (view.cursorVisible() != whole.cursorVisible() ||
      (whole.cursorVisible() && view.cursor() != whole.cursor())) {
    return ::testing::AssertionFailure() << "the cursor differs";
  }
  return ::testing::AssertionSuccess();
}

// Every row the notice does not use is blank, and the notice is in the terminal's own colours.
::testing::AssertionResult showsTheNotice(const ProgramOnTerminal& terminal,
                                          const std::vector<std::string>& lines) {
  for (int row = 1; row <= terminal.rows(); ++row) {
    const std::size_t at = static_cast<std::size_t>(row - 1);
    const std::string wanted = at < lines.size() ? lines[at] : "";
    if (terminal.rowText(row) != wanted) {
      return ::testing::AssertionFailure() << "row " << row << " is not \"" << wanted << "\"\n"
                                           << terminal.screenDump();
    }
    for (int column = 1; column <= terminal.columns(); ++column) {
      const ScreenCell cell = terminal.cell(row, column);
      if (!cell.defaultForeground || !cell.defaultBackground) {
        return ::testing::AssertionFailure()
               << "row " << row << ", column " << column << " is in colours of its own";
      }
    }
  }
  return ::testing::AssertionSuccess();
}

const std::vector<std::string> kNoticeAt60x20 = {
    "vemra needs 80x24; this one is 60x20. Make it bigger, or", "press Ctrl-C to leave."};

bool waitForNoticeAt60x20(ProgramOnTerminal& terminal) {
  return terminal.waitUntil(
      [&] { return static_cast<bool>(showsTheNotice(terminal, kNoticeAt60x20)); });
}

::testing::AssertionResult waitForPagingPrompt(ProgramOnTerminal& terminal) {
  return waitForScreen(terminal, "the paging prompt",
                       {{24, 15, std::string(kPagingPrompt)}, {4, 52, "Time = "}});
}

// Ten records bring the paging prompt; three of them are listed, one of each kind.
std::vector<std::string> elevenRecords() {
  std::vector<std::string> lines = {"05-15-90,Dentist", "05-16-90,Call the bank",
                                    "05-20-90,Meeting"};
  for (int day = 1; day <= 8; ++day) {
    lines.push_back("04-0" + std::to_string(day) + "-90,Past " + std::to_string(day));
  }
  return lines;
}

using EndToEndRepaint = VemraTest;

// Once the menu is back, the key 1 typed at the notice has not ended the program, and key 1 does.
void expectTheMenuToHaveDroppedTheKey(ProgramOnTerminal& terminal) {
  ASSERT_TRUE(waitForMenuSettled(terminal, kBroughtByTheClock)) << terminal.screenDump();
  terminal.pumpFor(500ms);
  EXPECT_TRUE(terminal.running()) << "the key typed at the notice was kept";
  terminal.send("1");
  EXPECT_EQ(terminal.waitForExit(), ProcessEnd::exited(0));
}

class EndToEndWindowSize : public VemraScreenTest {
 protected:
  // The same run in a window of 80x24 and in one of 80x25.
  struct Twins {
    std::unique_ptr<ProgramOnTerminal> view;
    std::unique_ptr<ProgramOnTerminal> whole;
    ::testing::AssertionResult reach(
        const std::function<::testing::AssertionResult(ProgramOnTerminal&)>& stage) const {
      ::testing::AssertionResult onView = stage(*view);
      return onView ? stage(*whole) : onView;
    }
    void send(std::string_view keys) const {
      view->send(keys);
      whole->send(keys);
    }
  };

  Twins launchTwins(LaunchOptions launchOptions) const {
    launchOptions.rows = kViewRows;
    auto view = launchOnEmulator(launchOptions);
    launchOptions.rows = 25;
    return {std::move(view), launchOnEmulator(launchOptions)};
  }

  LaunchOptions at(int rows, int columns) const {
    LaunchOptions launchOptions = options();
    launchOptions.rows = rows;
    launchOptions.columns = columns;
    return launchOptions;
  }
};

TEST_P(EndToEndWindowSize, ThePagesPromptAndMenuShowAsOn25RowsAndKeyOneLeaves) {
  workspace.writeAppointments(elevenRecords());
  const Twins twins = launchTwins(options());
  ASSERT_TRUE(twins.reach(waitForPagingPrompt)) << twins.view->screenDump();
  EXPECT_TRUE(showsInColour(*twins.view, 24, 15, kPagingPrompt, kGreen));
  EXPECT_TRUE(showsInColour(*twins.view, 9, 15, "05-15-90", kLightCyan, true));
  EXPECT_TRUE(showsTheSameRows(*twins.view, *twins.whole));

  twins.send(" ");
  ASSERT_TRUE(twins.reach(waitForMenu)) << twins.view->screenDump();
  EXPECT_TRUE(showsTheSameRows(*twins.view, *twins.whole));
  const ProgramOnTerminal& view = *twins.view;
  const std::string firstTime = view.textAt(4, 59, 8);
  EXPECT_TRUE(twins.view->waitUntil([&] { return view.textAt(4, 59, 8) != firstTime; }))
      << "the clock stands still at " << firstTime;
  EXPECT_TRUE(showsInColour(view, 4, 52, "Time = " + view.textAt(4, 59, 8), kLightCyan));

  twins.view->send("1");
  EXPECT_EQ(twins.view->waitForExit(), ProcessEnd::exited(0)) << view.screenDump();
  EXPECT_TRUE(view.screenIsBlank()) << view.screenDump();
  EXPECT_EQ(view.cursor(), (CursorPosition{1, 1}));
  EXPECT_TRUE(view.cursorVisible());
}

TEST_P(EndToEndWindowSize, TheMissingDataScreenShowsAsOn25RowsAndEnterLeaves) {
  const Twins twins = launchTwins(options());  // no app.txt
  ASSERT_TRUE(twins.reach([](ProgramOnTerminal& terminal) {
    return waitForMissingDataScreen(terminal);
  })) << twins.view->screenDump();
  EXPECT_TRUE(showsTheSameRows(*twins.view, *twins.whole));
  twins.view->send("\r");
  EXPECT_EQ(twins.view->waitForExit(), ProcessEnd::exited(0)) << twins.view->screenDump();
  // The screen cleared, and the note on standard error at the top.
  EXPECT_EQ(twins.view->textAt(1, 1, 17), "vemra: no app.txt") << twins.view->screenDump();
  EXPECT_EQ(twins.view->rowText(3), "");
}

// Key 2 at 80x24: the screen cleared, and the companion writes from row 2, as on 25 rows.
TEST_P(EndToEndWindowSize, KeyTwoHandsOffToTheCompanionFromRowTwo) {
  workspace.writeAppointments({"05-15-90,Dentist"});
  workspace.writeScript("ml.exe", "printf 'companion ran\\n'\nexit 7");
  const Twins twins = launchTwins(options());
  ASSERT_TRUE(twins.reach(waitForMenu)) << twins.view->screenDump();
  twins.send("2");
  for (ProgramOnTerminal* terminal : {twins.view.get(), twins.whole.get()}) {
    EXPECT_EQ(terminal->waitForExit(), ProcessEnd::exited(7)) << terminal->screenDump();
    terminal->pumpFor(100ms);
    EXPECT_EQ(terminal->rowText(2), "companion ran") << terminal->screenDump();
    for (int row = 1; row <= kViewRows; ++row) {
      if (row != 2) {
        EXPECT_EQ(terminal->rowText(row), "") << "row " << row << "\n" << terminal->screenDump();
      }
    }
    EXPECT_EQ(terminal->cursor(), (CursorPosition{3, 1}));
  }
}

// 80x25, 80x24, 100x24, 60x20 and 80x24 again: the screen at each size that takes it, the border
// beyond it, and the notice with the key typed at it dropped.
TEST_P(EndToEndWindowSize, ResizesShowTheScreenOrTheNoticeAndDropTheKeysTypedAtIt) {
  workspace.writeAppointments({"05-15-90,Dentist"});
  auto terminal = launchOnEmulator();
  ASSERT_TRUE(waitForMenu(*terminal)) << terminal->screenDump();

  terminal->resize(kViewRows, 80);
  terminal->pumpFor(300ms);
  ASSERT_TRUE(waitForMenu(*terminal)) << terminal->screenDump();
  EXPECT_TRUE(showsInColour(*terminal, 2, 22, kBanner, kLightCyan));
  EXPECT_TRUE(showsInColour(*terminal, 9, 29, "Dentist", kLightCyan));

  terminal->resize(kViewRows, 100);
  ASSERT_TRUE(terminal->waitUntil([&] { return !terminal->cell(24, 100).defaultBackground; }))
      << "the border's black beyond the screen\n"
      << terminal->screenDump();
  EXPECT_FALSE(terminal->cell(1, 81).defaultBackground);
  EXPECT_TRUE(showsInColour(*terminal, 22, 11, kMenuText, kGreen));

  terminal->resize(20, 60);
  ASSERT_TRUE(waitForNoticeAt60x20(*terminal));
  terminal->send("1");
  terminal->pumpFor(500ms);
  ASSERT_TRUE(terminal->running()) << "key 1 acted on a screen that could not be seen";

  terminal->resize(kViewRows, 80);
  expectTheMenuToHaveDroppedTheKey(*terminal);
}

// Ctrl-C is an ordinary key while the screen shows; at the notice it leaves at once, the notice
// kept, one line below it, and the terminal handed back.
TEST_P(EndToEndWindowSize, CtrlCAtTheNoticeLeavesWithStatus130) {
  workspace.writeAppointments({"05-15-90,Dentist"});
  auto terminal = launchOnEmulator(at(kViewRows, 80));
  ASSERT_TRUE(waitForMenu(*terminal)) << terminal->screenDump();
  terminal->send("\x03");
  terminal->pumpFor(500ms);
  ASSERT_TRUE(terminal->running()) << "Ctrl-C ended the menu";

  terminal->resize(20, 60);
  ASSERT_TRUE(waitForNoticeAt60x20(*terminal));
  terminal->send("\x03");
  EXPECT_EQ(terminal->waitForExit(), ProcessEnd::exited(130)) << terminal->screenDump();
  terminal->pumpFor(100ms);
  EXPECT_EQ(terminal->rowText(1), kNoticeAt60x20[0]) << terminal->screenDump();
  EXPECT_EQ(terminal->rowText(2), kNoticeAt60x20[1]);
  EXPECT_EQ(terminal->rowText(3), kLeftAtTheNotice);
  EXPECT_EQ(terminal->rowText(4), "");
  EXPECT_EQ(terminal->cursor(), (CursorPosition{4, 1}));
  EXPECT_TRUE(terminal->cursorVisible());
  if (const ProgramOnPty* pty = onLibvterm(*terminal)) {
    const tcflag_t modes = pty->terminalModes().c_lflag;
    EXPECT_EQ(modes & (ICANON | ECHO | ISIG), static_cast<tcflag_t>(ICANON | ECHO | ISIG));
  }
}

// Resizes that keep the terminal too small: each notice whole, in lines that fit the terminal it
// is on, none left over from the notice before, cut off by the smaller window.
TEST_P(EndToEndWindowSize, EachResizeThatStaysTooSmallShowsItsOwnNotice) {
  workspace.writeAppointments({"05-15-90,Dentist"});
  auto terminal = launchOnEmulator();
  ASSERT_TRUE(waitForMenu(*terminal)) << terminal->screenDump();
  const struct {
    int rows;
    int columns;
    std::vector<std::string> notice;
  } smaller[] = {
      {20, 60, kNoticeAt60x20},
      {15,
       50,
       {"vemra needs 80x24; this one is 50x15. Make it", "bigger, or press Ctrl-C to leave."}},
      {10,
       30,
       {"vemra needs 80x24; this one is", "30x10. Make it bigger, or", "press Ctrl-C to leave."}},
  };
  for (const auto& [rows, columns, notice] : smaller) {
    terminal->resize(rows, columns);
    EXPECT_TRUE(terminal->waitUntil([&] {
      return static_cast<bool>(showsTheNotice(*terminal, notice));
    })) << rows
        << "x" << columns << "\n"
        << showsTheNotice(*terminal, notice).message();
  }
  terminal->send("\x03");
  EXPECT_EQ(terminal->waitForExit(), ProcessEnd::exited(130)) << terminal->screenDump();
}

// Keys from a pipe that stays open, as `sleep 20 | vemra` gives: a resize still shows the notice,
// and the screen again once the terminal is large enough.
TEST_P(EndToEndWindowSize, KeysFromAPipeStillLetAResizeShowTheNotice) {
  workspace.writeAppointments({"05-15-90,Dentist"});
  LaunchOptions keysPiped = options();
  keysPiped.program = "/bin/bash";
  keysPiped.arguments = {"-c", "exec \"$0\" < <(exec sleep 20 </dev/null 2>/dev/null)",
                         VEMRA_BINARY};
  auto terminal = launchOnEmulator(keysPiped);
  ASSERT_TRUE(waitForMenu(*terminal)) << terminal->screenDump();
  terminal->resize(20, 60);
  EXPECT_TRUE(waitForNoticeAt60x20(*terminal)) << terminal->screenDump();
  terminal->resize(25, 80);
  EXPECT_TRUE(waitForMenu(*terminal)) << terminal->screenDump();
  terminal->signal(SIGTERM);
  EXPECT_EQ(terminal->waitForExit(), ProcessEnd::signalled(SIGTERM));
}

TEST_P(EndToEndWindowSize, CtrlCWhileTheProgramIsStartedTooSmallLeavesToo) {
  workspace.writeAppointments({"05-15-90,Dentist"});
  auto terminal = launchOnEmulator(at(20, 60));
  ASSERT_TRUE(waitForNoticeAt60x20(*terminal));
  terminal->pumpFor(kMenuReached);
  terminal->send("\x03");
  EXPECT_EQ(terminal->waitForExit(), ProcessEnd::exited(130)) << terminal->screenDump();
  EXPECT_EQ(terminal->rowText(3), kLeftAtTheNotice) << terminal->screenDump();
}

// A glance (keys at their end) on a terminal too small ends by itself: the notice, whose Ctrl-C no
// one is there to press, gives way to the screen as text, and one line says what size shows it.
TEST_P(EndToEndWindowSize, AGlanceTooSmallEndsWithTheScreenAsTextAndTheSizeNeeded) {
  workspace.writeAppointments({"05-15-90,Dentist"});
  LaunchOptions launchOptions = at(kViewRows, 70);
  launchOptions.arguments = {"-c", "exec \"$0\" </dev/null", launchOptions.program.string()};
  launchOptions.program = "/bin/sh";
  auto terminal = launchOnEmulator(launchOptions);
  EXPECT_EQ(terminal->waitForExit(), ProcessEnd::exited(0)) << terminal->screenDump();
  terminal->pumpFor(100ms);
  const std::string dump = terminal->screenDump();
  EXPECT_EQ(dump.find("Ctrl-C"), std::string::npos) << dump;
  EXPECT_NE(dump.find("05-15-90      Dentist"), std::string::npos) << dump;
  EXPECT_NE(dump.find("Today is 05-15-1990"), std::string::npos) << dump;
  const CursorPosition cursor = terminal->cursor();
  EXPECT_EQ(cursor.column, 1);
  EXPECT_EQ(terminal->rowText(cursor.row - 1),
            "vemra: shown as text: the screen needs 80x24, this terminal is 70x24")
      << dump;
}

// Eleven records, and then `more` listed ones for the pass after the space bar.
std::vector<std::string> elevenRecordsAndMore(int more) {
  std::vector<std::string> lines = elevenRecords();
  lines.insert(lines.end(), static_cast<std::size_t>(more), "05-20-90,Meeting");
  return lines;
}

// The program stopped by SIGSTOP, once it is.
void stopProgram(ProgramOnTerminal& terminal) {
  terminal.signal(SIGSTOP);
  const auto deadline = steady_clock::now() + kPatience;
  while (steady_clock::now() < deadline) {
    std::ifstream stat("/proc/" + std::to_string(terminal.pid()) + "/stat");
    std::string pid;
    std::string name;
    std::string state;
    stat >> pid >> name >> state;
    if (state == "T") {
      return;
    }
    std::this_thread::sleep_for(1ms);
  }
  ADD_FAILURE() << "the program did not stop";
}

// Whether the stopped program's main thread is in a wait for a key: a poll.
bool waitsForAKey(const ProgramOnTerminal& terminal) {
  std::ifstream syscall("/proc/" + std::to_string(terminal.pid()) + "/syscall");
  long number = -1;
  syscall >> number;
  return number == SYS_poll || number == SYS_ppoll;
}

// Made too small during a long pass: the notice at the pass's next frame, not at the next wait,
// and a key typed at it dropped although the terminal is large again when the menu reads keys.
// Each read of app.txt takes a millisecond: the pass lasts some seconds.
TEST_P(EndToEndWindowSize, ALongPassMadeTooSmallShowsTheNoticeAtOnceAndDropsItsKeys) {
  workspace.writeAppointments(elevenRecordsAndMore(100'000));
  LaunchOptions slowReads = options();
  slowReads.environment.emplace_back("LD_PRELOAD",
                                     fakeClockLibrary().string() + ":" + VEMRA_SLOW_FILE_READS);
  auto terminal = launchOnEmulator(slowReads);
  ASSERT_TRUE(waitForPagingPrompt(*terminal)) << terminal->screenDump();
  terminal->send(" ");
  // The listing scrolled the title away.
  ASSERT_TRUE(terminal->waitUntil([&] { return terminal->textAt(1, 15, 8) == "05-20-90"; }))
      << terminal->screenDump();

  terminal->resize(20, 60);
  ASSERT_TRUE(waitForNoticeAt60x20(*terminal));
  terminal->send("1");
  terminal->pumpFor(200ms);
  stopProgram(*terminal);
  EXPECT_FALSE(waitsForAKey(*terminal)) << "the notice came only at the wait after the pass";
  terminal->resize(25, 80);
  terminal->pumpFor(100ms);
  terminal->signal(SIGCONT);
  expectTheMenuToHaveDroppedTheKey(*terminal);
}

// A SIGWINCH without a change of size repaints the whole terminal too: what another program wrote
// on it (a broadcast to every terminal) goes at once, over the screen and over the notice, as in
// programs that draw a whole screen, where a window change is the way to ask for a repaint.
TEST_F(EndToEndRepaint, EachWindowChangeRepaintsWhatAnotherProgramWroteOver) {
  workspace.writeAppointments({"05-15-90,Dentist"});
  auto terminal = launch();
  ASSERT_TRUE(waitForMenu(*terminal)) << terminal->screenDump();
  const std::vector<ScreenCell> menu = cellsOf(*terminal);

  constexpr std::string_view kBroadcast = "Broadcast message from root";
  terminal->writeAsAnotherProgram("\x1b[9;20H\x1b[41m" + std::string(kBroadcast) + "\x1b[m");
  ASSERT_TRUE(waitForText(*terminal, 9, 20, kBroadcast));
  terminal->signal(SIGWINCH);
  EXPECT_TRUE(terminal->waitUntil([&] { return showsAgain(*terminal, menu); }))
      << terminal->screenDump();

  terminal->resize(20, 60);
  ASSERT_TRUE(waitForNoticeAt60x20(*terminal));
  terminal->writeAsAnotherProgram("\x1b[1;30H" + std::string(kBroadcast));
  ASSERT_TRUE(waitForText(*terminal, 1, 30, kBroadcast));
  terminal->signal(SIGWINCH);
  EXPECT_TRUE(waitForNoticeAt60x20(*terminal));
  terminal->send("\x03");
  EXPECT_EQ(terminal->waitForExit(), ProcessEnd::exited(130));
}

TEST_F(EndToEndRepaint, ContinuedAfterAStopItDrawsTheWholeScreenAgain) {
  workspace.writeAppointments({"05-15-90,Dentist"});
  auto terminal = launch();
  ASSERT_TRUE(waitForMenu(*terminal)) << terminal->screenDump();
  terminal->signal(SIGSTOP);
  terminal->pumpFor(100ms);
  // A shell had the terminal meanwhile: it cleared it and showed its cursor.
  terminal->writeAsAnotherProgram("\x1b[2J\x1b[Hshell$ fg\r\n\x1b[?25h");
  terminal->pumpFor(100ms);
  ASSERT_EQ(terminal->rowText(1), "shell$ fg") << terminal->screenDump();

  terminal->signal(SIGCONT);
  EXPECT_TRUE(terminal->waitUntil([&] {
    return terminal->rowText(1).empty() && terminal->textAt(2, 22, 13) == "Morrowlet 2.6" &&
           terminal->textAt(9, 29, 7) == "Dentist" &&
           terminal->textAt(22, 11, static_cast<int>(kMenuText.size())) == kMenuText &&
           !terminal->cursorVisible();
  })) << terminal->screenDump();
  EXPECT_TRUE(showsInColour(*terminal, 2, 22, kBanner, kLightCyan));
  EXPECT_TRUE(showsInColour(*terminal, 9, 29, "Dentist", kLightCyan));
}

// --- keys dropped while the notice of a too small terminal stands ---

::testing::AssertionResult noticeStands(ProgramOnTerminal& terminal) {
  return waitForText(terminal, 1, 1, "vemra needs 80x24");
}

// The keys act on a screen the user could not see: none of them is kept for it.
TEST_P(EndToEndWindowSize, KeysTypedWhileTheNoticeStandsAreDropped) {
  workspace.writeAppointments({"05-15-90,Dentist"});
  LaunchOptions launchOptions = options();
  launchOptions.rows = 24;
  launchOptions.columns = 79;
  auto terminal = launchOnEmulator(launchOptions);
  ASSERT_TRUE(noticeStands(*terminal)) << terminal->screenDump();
  terminal->pumpFor(kMenuReached);
  terminal->send(std::string(15, '3') + "1");
  terminal->pumpFor(300ms);
  ASSERT_TRUE(terminal->running()) << "key 1 acted while the screen could not be seen";

  terminal->resize(25, 80);
  ASSERT_TRUE(waitForMenu(*terminal)) << terminal->screenDump();
  terminal->pumpFor(500ms);
  EXPECT_TRUE(terminal->running()) << "a key typed at the notice was kept";
  terminal->send("1");
  EXPECT_EQ(terminal->waitForExit(), ProcessEnd::exited(0));
}

TEST_P(EndToEndWindowSize, TheMidnightRestartGoesOnWhileTheNoticeStands) {
  constexpr sys_seconds kShortlyBeforeMidnight{sys_days{1990y / May / 15} + 23h + 59min + 57s};
  workspace.writeAppointments({"05-16-90,Tomorrow"});
  linkVemraIntoCurrentDirectory();
  LaunchOptions launchOptions = options(kShortlyBeforeMidnight);
  launchOptions.rows = 23;
  launchOptions.columns = 80;
  auto terminal = launchOnEmulator(launchOptions);
  ASSERT_TRUE(noticeStands(*terminal)) << terminal->screenDump();
  terminal->pumpFor(4500ms);  // midnight comes 3 s after the start
  terminal->resize(25, 80);
  ASSERT_TRUE(waitForMenu(*terminal)) << terminal->screenDump();
  EXPECT_TRUE(showsInColour(*terminal, 4, 9, "  Today is 05-16-1990", kLightCyan));
  EXPECT_EQ(terminal->textAt(9, 12, 1), "*") << "listed again for the new day\n"
                                             << terminal->screenDump();
}

INSTANTIATE_TEST_SUITE_P(Emulators, EndToEndWindowSize, kEveryEmulator, emulatorParamName);

}  // namespace
}  // namespace vemra::test_support
