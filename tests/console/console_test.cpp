// The Console facade over fake ports: what reaches the terminal before a wait, how the keyboard's
// end and the program ends come out, and how starting a program fails without changing anything.
#include "console/console.h"

#include <gtest/gtest.h>

#include <deque>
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
  void draw(const platform::ScreenView&) override {}
  void flush(const platform::ScreenView& view) override {
    shownFirstCells.push_back(view.row(0)[0].glyph);
  }
  void bell() override {}
  std::vector<std::uint8_t> shownFirstCells;
};

// A sink that keeps the glyph left of the cursor at each change it is told of.
class ChangeRecorder final : public platform::ScreenSink {
 public:
  void draw(const platform::ScreenView& view) override {
    glyphsSeen.push_back(
        static_cast<char>(view.row(view.cursorRow - 1)[view.cursorColumn - 2].glyph));
  }
  void flush(const platform::ScreenView&) override {}
  void bell() override {}
  std::string glyphsSeen;
};

// During a long pass a frame goes out at the first change the pacer looks at the clock a frame's
// time after the last frame: it looks at the first change after a frame, then at one in 16. A
// flush is a frame too.
TEST_F(ConsoleTest, APassDrawsAFrameAtMostOnceAFrameTime) {
  ChangeRecorder sink;
  Console paced{ConsolePorts{sink, machine.keys, machine.locks, machine.speaker, machine.clock,
                             machine.process, machine.files}};
  const auto print = [&](std::string_view items, std::chrono::nanoseconds step) {
    for (const char item : items) {
      paced.printItem(std::string(1, item), PrintSeparator::Stay);
      machine.clock.monotonic += step;
    }
  };
  const std::string_view items = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ";
  static_assert(FramePacer::kChangesPerLook == 16);
  print(items, std::chrono::nanoseconds(0));
  EXPECT_EQ(sink.glyphsSeen, "a") << "the clock stood still";
  paced.pollKey();
  print(items.substr(0, 40), std::chrono::nanoseconds(FramePacer::kFrame) / 16);
  EXPECT_EQ(sink.glyphsSeen, "aqH") << "a frame's time at the 17th change, and 17 after it";
  paced.pollKey();
  print(items, std::chrono::nanoseconds(FramePacer::kFrame) / 32);
  EXPECT_EQ(sink.glyphsSeen, "aqHG") << "half a frame's time at the 17th change, one at the 33rd";
}

// The frame time in milliseconds: changes 19 ms after a frame draw nothing, however many there
// are; by 20 ms one of them draws.
TEST_F(ConsoleTest, APassDrawsItsNextFrameTwentyMillisecondsAfterTheLast) {
  ChangeRecorder sink;
  Console paced{ConsolePorts{sink, machine.keys, machine.locks, machine.speaker, machine.clock,
                             machine.process, machine.files}};
  const auto printMany = [&] {
    for (int change = 0; change < 100; ++change) {
      paced.printItem("x", PrintSeparator::Stay);
    }
  };
  paced.pollKey();
  machine.clock.monotonic += std::chrono::milliseconds(19);
  printMany();
  EXPECT_EQ(sink.glyphsSeen, "") << "a frame before 20 ms";
  machine.clock.monotonic += std::chrono::milliseconds(1);
  printMany();
  EXPECT_EQ(sink.glyphsSeen, "x") << "no frame at 20 ms, or more than one";
}

// A change of the terminal ends the wait with no key and is drawn at once; while the screen is
// hidden, keys are dropped and Ctrl-C leaves with status 130.
TEST_F(ConsoleTest, TheTerminalsChangesAreDrawnAndKeysAtAHiddenScreenDropped) {
  struct Script final : platform::KeySource {
    platform::KeyEvent next(std::chrono::milliseconds) override {
      if (events.empty()) {
        return {};
      }
      platform::KeyEvent event = events.front();
      events.pop_front();
      return event;
    }
    std::deque<platform::KeyEvent> events;
  } script;
  Console scripted{ConsolePorts{machine.screen, script, machine.locks, machine.speaker,
                                machine.clock, machine.process, machine.files}};
  script.events = {{platform::KeyEventKind::Resized, {}},
                   {platform::KeyEventKind::Continued, {}},
                   {platform::KeyEventKind::Key, "a"}};
  const int flushes = machine.screen.flushes;
  EXPECT_EQ(scripted.pollKey(), "");
  EXPECT_EQ(scripted.pollKey(), "");
  EXPECT_EQ(machine.screen.terminalChanges, (std::vector<bool>{false, true}));
  EXPECT_EQ(machine.screen.flushes, flushes + 4) << "each poll's and each change's";
  EXPECT_EQ(scripted.pollKey(), "a");

  machine.screen.hidden = true;
  script.events = {{platform::KeyEventKind::Key, "b"}, {platform::KeyEventKind::Key, "\x03"}};
  EXPECT_EQ(scripted.pollKey(), "") << "dropped";
  try {
    scripted.pollKey();
    ADD_FAILURE() << "Ctrl-C at a hidden screen did not leave";
  } catch (const test_support::ProcessAborted& aborted) {
    EXPECT_EQ(aborted.status, 130);
  }
}

// A frame of a long pass that finds the screen hidden behind the notice drops the keys typed, as
// a wait would, and Ctrl-C among them leaves; a frame at a screen that shows keeps them.
TEST_F(ConsoleTest, AFrameOfAPassAtAHiddenScreenDropsTheKeysTyped) {
  const auto frameOfAPass = [&] {
    machine.clock.monotonic += FramePacer::kFrame;
    console.printItem("x", PrintSeparator::Stay);
  };
  console.pollKey();
  machine.keys.typeEach("ab");
  frameOfAPass();
  EXPECT_EQ(machine.keys.queue.size(), 2U) << "keys typed at a screen that shows were dropped";

  machine.screen.hidden = true;
  frameOfAPass();
  EXPECT_TRUE(machine.keys.queue.empty()) << "keys typed at the notice were kept";
  machine.keys.typeEach("c\x03" "d");
  try {
    frameOfAPass();
    ADD_FAILURE() << "Ctrl-C at the notice during a pass did not leave";
  } catch (const test_support::ProcessAborted& aborted) {
    EXPECT_EQ(aborted.status, 130);
  }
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

// A border given counts as a change of the screen, even the border in force; colours alone do
// not change what the screen shows.
TEST_F(ConsoleTest, ABorderColourIsAChangeOfTheScreen) {
  for (const int border : {1, 12, 12, 0}) {
    console.pollKey();
    machine.clock.monotonic += FramePacer::kFrame;
    const int changesBefore = machine.screen.changes;
    console.setColor(std::nullopt, std::nullopt, border);
    EXPECT_EQ(machine.screen.changes, changesBefore + 1);
    EXPECT_EQ(machine.screen.border, border);
  }
  console.pollKey();
  machine.clock.monotonic += FramePacer::kFrame;
  const int changesBefore = machine.screen.changes;
  console.setColor(14, 1);
  EXPECT_EQ(machine.screen.changes, changesBefore);
  console.pollKey();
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
    console.pollKey();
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

// A refused key rings the bell before the next key is awaited, after the tone still sounding;
// the cursor mark of the line being read stays shown meanwhile.
TEST_F(ConsoleTest, ReadLineRingsBeforeTheNextWaitAndKeepsItsCursorMarkShown) {
  console.playTone(1000, 2.0F);
  const auto toneEnd = machine.clock.monotonic + ToneTimer::toneLength(2.0F);
  machine.keys.type("a");
  machine.keys.type(platform::scan::extendedKey(platform::scan::kUp));
  std::optional<platform::CursorMark> markWhileWaiting;
  std::size_t bellsWhileWaiting = 0;
  int flushesWhileWaiting = 0;
  machine.keys.onEmpty = [&] {
    if (!markWhileWaiting) {
      markWhileWaiting = machine.screen.lastMark;
      bellsWhileWaiting = machine.screen.bells.size();
      flushesWhileWaiting = machine.screen.flushes;
      machine.keys.type("\r");
    }
  };
  EXPECT_EQ(console.readLine(), "a");
  EXPECT_EQ(bellsWhileWaiting, 1U);
  ASSERT_EQ(machine.screen.bells.size(), 1U);
  EXPECT_EQ(machine.screen.bells[0], toneEnd);
  EXPECT_EQ(markWhileWaiting, platform::CursorMark::Underline);
  EXPECT_EQ(machine.screen.lastMark, platform::CursorMark::Hidden);
  EXPECT_GT(flushesWhileWaiting, 0);
}

// A printed code 7 rings as beep does, after the tone still sounding, and shows what was printed
// before the wait; however many a text holds, the sink is asked for one bell. beep() itself is
// flushed at once, bell and all.
TEST_F(ConsoleTest, PrintedBellsRingOnceAfterTheSoundingTone) {
  test_support::MemoryScreen& screen = machine.screen;
  console.printItem("A" + std::string(20000, '\a') + "B", PrintSeparator::Stay);
  ASSERT_EQ(screen.bells.size(), 1U);
  EXPECT_EQ(screen.bells[0], machine.clock.monotonic) << "nothing sounded: at once";
  EXPECT_EQ(console.screen().cellAt(1, 2).glyph, 'B');

  console.playTone(1000, 2.0F);
  const auto toneEnd = machine.clock.monotonic + ToneTimer::toneLength(2.0F);
  const int flushesBefore = screen.flushes;
  console.printItem("\a\a", PrintSeparator::Stay);
  ASSERT_EQ(screen.bells.size(), 2U);
  EXPECT_EQ(screen.bells[1], toneEnd);
  EXPECT_EQ(screen.flushes, flushesBefore + 1) << "shown before the wait";

  console.printItem("no bell", PrintSeparator::Stay);
  EXPECT_EQ(screen.bells.size(), 2U);

  const int flushesBeforeBeep = screen.flushes;
  console.beep();
  EXPECT_EQ(screen.bells.size(), 3U);
  EXPECT_EQ(screen.flushes, flushesBeforeBeep + 2) << "what was printed, then the bell";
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
      void noteFailure(std::string_view) override {}
      [[noreturn]] void exitProcess(int) override { throw 0; }
      [[noreturn]] void abortProcess(std::string_view) override { throw 0; }
      [[noreturn]] void endWith(int, std::string_view) override { throw 0; }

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
