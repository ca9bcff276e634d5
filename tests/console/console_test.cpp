// The Console facade over fake ports: what reaches the terminal before a wait, how the keyboard's
// end and the program ends come out, and how starting a program fails without changing anything.
#include "console/console.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "platform/portable/pc_keys.h"
#include "tests/support/fakes/fake_platform.h"

namespace vemra {
namespace {

using platform::KeyEventKind;

class ConsoleTest : public ::testing::Test {
 protected:
  test_support::FakeMachine machine;
  Console console{ConsolePorts{machine.screen, machine.keys, machine.locks, machine.speaker,
                               machine.clock, machine.process, machine.files}};
};

// The fake clock stands at 12:00:00.00: the time text changes at 12:00:00.50.
TEST_F(ConsoleTest, PollKeyShowsTheScreenFirstAndWaitsUntilTheClockTextChanges) {
  console.printItem("A", PrintSeparator::Stay);
  const int flushesBefore = machine.screen.flushes;
  EXPECT_EQ(console.pollKey(), "");
  EXPECT_EQ(machine.screen.flushes, flushesBefore + 1);
  EXPECT_EQ(machine.keys.lastWait, std::chrono::milliseconds(500));
}

// A sink that keeps the first cell of every frame it is made to show.
class FirstCellRecorder final : public platform::ScreenSink {
 public:
  void changed(const platform::ScreenView&) override {}
  void flush(const platform::ScreenView& view) override {
    shownFirstCells.push_back(view.row(0)[0].glyph);
  }
  std::vector<std::uint8_t> shownFirstCells;
};

// A sink that takes one change in three, and keeps the glyph left of the cursor at each.
class EveryThirdChange final : public platform::ScreenSink {
 public:
  void changed(const platform::ScreenView& view) override {
    glyphsSeen.push_back(view.row(view.cursorRow - 1)[view.cursorColumn - 2].glyph);
    passOver(2);
  }
  void flush(const platform::ScreenView&) override {}
  std::string glyphsSeen;
};

TEST_F(ConsoleTest, ChangesTheSinkPassesOverDoNotReachItAndTheNextItTakesShowsThemAll) {
  EveryThirdChange sink;
  Console passing{ConsolePorts{sink, machine.keys, machine.locks, machine.speaker, machine.clock,
                               machine.process, machine.files}};
  for (const char* item : {"a", "b", "c", "d", "e", "f", "g"}) {
    passing.printItem(item, PrintSeparator::Stay);
  }
  EXPECT_EQ(sink.glyphsSeen, "adg");
  passing.moveCursor(1, 3);
  passing.moveCursor(1, 4);
  passing.printItem("z", PrintSeparator::Stay);
  EXPECT_EQ(sink.glyphsSeen, "adgz") << "cursor moves count as changes";
}

TEST_F(ConsoleTest, WhatIsClearedAwayWasShownFirst) {
  FirstCellRecorder recorder;
  Console recorded{ConsolePorts{recorder, machine.keys, machine.locks, machine.speaker,
                                machine.clock, machine.process, machine.files}};
  recorded.printItem("T", PrintSeparator::Stay);
  recorded.clearScreen();
  recorded.pollKey();
  EXPECT_EQ(recorder.shownFirstCells, (std::vector<std::uint8_t>{'T', ' '}));
}

TEST_F(ConsoleTest, ABorderColourReachesTheScreenAtOnce) {
  for (const int border : {1, 12, 0}) {
    console.setColor(std::nullopt, std::nullopt, border);
    EXPECT_EQ(machine.screen.border, border);
  }
  console.setColor(14, 1);
  EXPECT_EQ(machine.screen.border, 0) << "colours without a border keep the border";
}

// The colours in force set again change nothing; each value that differs takes effect, and a
// value out of range fails even beside values that are in force.
TEST_F(ConsoleTest, SetColorTakesEachNewValueAndRefusesAnyOutOfRange) {
  struct Case {
    std::optional<int> foreground, background, border;
    ColourState after;
    bool refused;
  };
  const std::vector<Case> cases{
      {2, 0, std::nullopt, {2, 0, 0}, false},
      {3, std::nullopt, std::nullopt, {3, 0, 0}, false},
      {std::nullopt, 1, std::nullopt, {2, 1, 0}, false},
      {2, 0, 5, {2, 0, 5}, false},
      {std::nullopt, std::nullopt, 0, {2, 0, 0}, false},
      {2, 16, std::nullopt, {2, 0, 0}, true},
      {32, 0, std::nullopt, {2, 0, 0}, true},
      {2, 0, -1, {2, 0, 0}, true},
      {std::nullopt, std::nullopt, std::nullopt, {2, 0, 0}, true},
  };
  for (const Case& c : cases) {
    console.setColor(2, 0, 0);
    bool refused = false;
    try {
      console.setColor(c.foreground, c.background, c.border);
    } catch (const Failure& failure) {
      EXPECT_EQ(failure.kind(), FailureKind::IllegalFunctionCall);
      refused = true;
    }
    const ColourState& colours = console.screen().colours();
    SCOPED_TRACE(::testing::Message() << c.foreground.value_or(-9) << ","
                                      << c.background.value_or(-9) << "," << c.border.value_or(-9));
    EXPECT_EQ(refused, c.refused);
    EXPECT_EQ(colours.foreground, c.after.foreground);
    EXPECT_EQ(colours.background, c.after.background);
    EXPECT_EQ(colours.border, c.after.border);
    EXPECT_EQ(machine.screen.border, c.after.border) << "the sink shows the border in force";
    console.moveCursor(1, 1);
    console.printItem("x", PrintSeparator::Stay);
    EXPECT_EQ(console.screen().cellAt(1, 1).attribute,
              c.after.foreground | c.after.background << 4);
  }
}

TEST_F(ConsoleTest, PollKeyGivesKeysOldestFirst) {
  machine.keys.type("1");
  machine.keys.type(std::string{'\0', 59});
  EXPECT_EQ(console.pollKey(), "1");
  EXPECT_EQ(console.pollKey(), std::string({'\0', 59}));
  EXPECT_EQ(console.pollKey(), "");
}

// The poll that meets the end gives no key, so that the turn it belongs to is drawn whole; the
// next poll ends the program, and waits for nothing.
TEST_F(ConsoleTest, PollKeyEndsTheProgramAtThePollAfterTheKeyboardIsGone) {
  machine.keys.endWhenEmpty = true;
  EXPECT_EQ(console.pollKey(), "");
  const int polls = machine.keys.polls;
  console.printItem("Time = ", PrintSeparator::Stay);
  const int flushes = machine.screen.flushes;
  try {
    console.pollKey();
    FAIL() << "pollKey returned twice after the input ended";
  } catch (const test_support::ProcessExited& exited) {
    EXPECT_EQ(exited.status, 0);
  }
  EXPECT_EQ(machine.keys.polls, polls);
  EXPECT_GT(machine.screen.flushes, flushes) << "what the turn drew is shown before the end";
}

// A waiting loop polls, then draws the rest of its turn: the screen sink hears of the wait at its
// second poll, once, until a key ends it. A line read is a wait of its own from its first wait.
TEST_F(ConsoleTest, TheScreenSinkIsToldOnceOfEachWaitForAKey) {
  const int& told = machine.screen.waitsTold;
  EXPECT_EQ(console.pollKey(), "");
  EXPECT_EQ(told, 0) << "the turn after the first poll is not drawn yet";
  EXPECT_EQ(console.pollKey(), "");
  EXPECT_EQ(told, 1);
  console.pollKey();
  console.pollKey();
  EXPECT_EQ(told, 1) << "the same wait";
  machine.keys.type("5");
  EXPECT_EQ(console.pollKey(), "5");
  EXPECT_EQ(console.pollKey(), "");
  EXPECT_EQ(told, 1);
  EXPECT_EQ(console.pollKey(), "");
  EXPECT_EQ(told, 2) << "the wait after a key";

  machine.keys.typeEach("ab\r");
  EXPECT_EQ(console.readLine(), "ab");
  EXPECT_EQ(told, 3) << "once for the whole line";
}

TEST_F(ConsoleTest, ReadLineEndsWithEnterAndCtrlCEndsTheProgramDiscardingTheWaitingKeys) {
  machine.keys.typeEach("ab\r");
  EXPECT_EQ(console.readLine(), "ab");

  machine.keys.typeEach("x\x03yz\r");
  try {
    console.readLine();
    FAIL() << "readLine returned after Ctrl+C";
  } catch (const test_support::ProcessExited& exited) {
    EXPECT_EQ(exited.status, 0);
  }
  // Keys typed ahead must not reach whatever runs after the program.
  EXPECT_TRUE(machine.keys.queue.empty());
}

// A refused key rings the bell; the cursor mark of the line being read stays shown while the
// next key is awaited.
TEST_F(ConsoleTest, ReadLineKeepsItsCursorMarkShownAfterTheBell) {
  machine.keys.type("a");
  machine.keys.type(platform::scan::extendedKey(platform::scan::kUp));
  std::optional<platform::CursorMark> markWhileWaiting;
  machine.keys.onEmpty = [&] {
    if (!markWhileWaiting) {
      markWhileWaiting = machine.screen.lastMark;
      machine.keys.type("\r");
    }
  };
  EXPECT_EQ(console.readLine(), "a");
  EXPECT_EQ(machine.speaker.bells.size(), 1U);
  EXPECT_EQ(markWhileWaiting, platform::CursorMark::Underline);
  EXPECT_EQ(machine.screen.lastMark, platform::CursorMark::Hidden);
}

TEST_F(ConsoleTest, RunProgramOfAMissingFileFailsAndLeavesTheScreenAlone) {
  console.moveCursor(3, 7);
  try {
    console.runProgram("ml.exe");
    FAIL() << "runProgram returned";
  } catch (const Failure& failure) {
    EXPECT_EQ(failure.kind(), FailureKind::FileNotFound);
  }
  EXPECT_EQ(console.screen().cursorRow(), 3);
  EXPECT_EQ(console.screen().cursorColumn(), 7);
  EXPECT_EQ(machine.speaker.silences, 0);
}

TEST_F(ConsoleTest, RunProgramMapsTheReasonItCannotStart) {
  struct Case {
    std::errc error;
    FailureKind kind;
  };
  for (const Case& c : {Case{std::errc::permission_denied, FailureKind::PathFileAccessError},
                        Case{std::errc::too_many_files_open, FailureKind::TooManyFiles},
                        Case{std::errc::no_such_file_or_directory, FailureKind::FileNotFound}}) {
    class RefusingProcess final : public platform::ProcessControl {
     public:
      explicit RefusingProcess(std::errc error) : error_(error) {}
      std::filesystem::path locateProgram(std::string_view) override {
        throw std::system_error(std::make_error_code(error_));
      }
      [[noreturn]] void replaceProcess(const std::filesystem::path&) override { throw 0; }
      [[noreturn]] void exitProcess(int) override { throw 0; }
      [[noreturn]] void abortProcess(std::string_view) override { throw 0; }

     private:
      std::errc error_;
    } refusing(c.error);
    Console refused{ConsolePorts{machine.screen, machine.keys, machine.locks, machine.speaker,
                                 machine.clock, refusing, machine.files}};
    try {
      refused.runProgram("ml.exe");
      FAIL() << "runProgram returned";
    } catch (const Failure& failure) {
      EXPECT_EQ(failure.kind(), c.kind) << static_cast<int>(c.error);
    }
  }
}

TEST_F(ConsoleTest, RunProgramEndsTheLineThenHandsOver) {
  machine.process.programs["vemra.EXE"] = "/opt/vemra";
  console.moveCursor(3, 7);
  try {
    console.runProgram("vemra");
    FAIL() << "runProgram returned";
  } catch (const test_support::ProcessReplaced& replaced) {
    EXPECT_EQ(replaced.program, "/opt/vemra");
  }
  EXPECT_EQ(machine.process.lookedFor.back(), "vemra.EXE");
  EXPECT_EQ(console.screen().cursorRow(), 4);
  EXPECT_EQ(console.screen().cursorColumn(), 1);
  EXPECT_GE(machine.speaker.silences, 1);
}

TEST_F(ConsoleTest, AbortReportsTheFailureOnOneLine) {
  try {
    console.abortWith(Failure(FailureKind::InputPastEndOfFile));
    FAIL() << "abortWith returned";
  } catch (const test_support::ProcessAborted& aborted) {
    EXPECT_EQ(aborted.report, "Input past end of file (62)");
  }
}

TEST_F(ConsoleTest, DateAndTimeComeFromTheClockOnEveryCall) {
  machine.clock.wallTime = {2024, 12, 25, 23, 59, 59, 50};
  EXPECT_EQ(console.currentDateText(), "12-25-2024");
  EXPECT_EQ(console.currentTimeText(), "24:00:00");
  machine.clock.wallTime = {2024, 12, 26, 0, 0, 0, 49};
  EXPECT_EQ(console.currentDateText(), "12-26-2024");
  EXPECT_EQ(console.currentTimeText(), "00:00:00");
}

}  // namespace
}  // namespace vemra
