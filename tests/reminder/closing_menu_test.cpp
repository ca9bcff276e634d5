// The closing menu over whole runs: the files closed before it waits, keys 1 and 2 and the others,
// the missing companion and the key %, and the restart at midnight.
#include "reminder/closing_menu.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/portable/pc_keys.h"
#include "tests/reminder/run_on_fakes.h"

namespace vemra {
namespace {

using ClosingMenuTest = ReminderRunTest;

// Every file is closed once the menu begins, before its first key poll; leaving the program
// would close it too, so the menu's own closing is looked at while the menu waits.
TEST_F(ClosingMenuTest, TheMenuClosesTheFileBeforeItWaits) {
  writeAppointments("05-15-90,Dentist\r\n");
  std::vector<std::size_t> openAtEachPoll;
  fakes.machine.keys.onEmpty = [&] {
    openAtEachPoll.push_back(fakes.machine.files.openFiles());
    if (openAtEachPoll.size() == 2) {
      fakes.machine.keys.endWhenEmpty = true;
    }
  };
  run();
  EXPECT_EQ(fakes.machine.files.opened, std::vector<std::string>{"\\app.txt"});
  EXPECT_EQ(openAtEachPoll, (std::vector<std::size_t>{0, 0}));
}

TEST_F(ClosingMenuTest, KeyOneExitsWithNumLockAloneOn) {
  writeAppointments("05-15-90,Dentist\r\n");
  fakes.machine.keys.type("1");
  const RunEnd end = run();
  EXPECT_EQ(end.kind, RunEnd::Kind::Exited);
  EXPECT_EQ(end.status, 0);
  EXPECT_TRUE(screenIsBlank());
  EXPECT_EQ(fakes.machine.locks.written, (std::vector<std::uint8_t>{kStartUpLocks, kLeavingLocks}));
}

TEST_F(ClosingMenuTest, KeyTwoStartsTheCompanionProgram) {
  writeAppointments("05-15-90,Dentist\r\n");
  fakes.machine.process.programs["ml.exe"] = "/drive/ML.EXE";
  fakes.machine.keys.type("2");
  const RunEnd end = run();
  EXPECT_EQ(end.kind, RunEnd::Kind::Replaced);
  EXPECT_EQ(end.program, "/drive/ML.EXE");
  EXPECT_TRUE(fakes.rowIsBlank(4));
  EXPECT_TRUE(fakes.rowIsBlank(22));
  EXPECT_EQ(fakes.machine.locks.written, std::vector<std::uint8_t>{kStartUpLocks});
}

TEST_F(ClosingMenuTest, AMissingCompanionProgramShowsTheMissingDataScreen) {
  writeAppointments("05-15-90,Dentist\r\n");
  typeThenEndInput({"2"});
  run();
  EXPECT_EQ(fakes.machine.process.lookedFor, std::vector<std::string>{"ml.exe"});
  expectMissingDataScreen(kGreen);
  EXPECT_EQ(fakes.machine.locks.written, std::vector<std::uint8_t>{kStartUpLocks});
}

TEST_F(ClosingMenuTest, OtherKeysAreTakenOnePerTurnAndDoNothing) {
  writeAppointments("05-15-90,Dentist\r\n");
  for (const std::string& key :
       {std::string("0"), std::string("3"), std::string("9"), std::string("a"), std::string(" "),
        std::string("\r"), std::string("\x1B"), platform::scan::extendedKey(platform::scan::kF1),
        platform::scan::extendedKey(platform::scan::kUp), std::string("1")}) {
    fakes.machine.keys.type(key);
  }
  const RunEnd end = run();
  EXPECT_EQ(end.kind, RunEnd::Kind::Exited);
  EXPECT_EQ(fakes.machine.keys.polls, 10);
  EXPECT_TRUE(fakes.machine.process.lookedFor.empty());
  EXPECT_EQ(fakes.machine.locks.written, (std::vector<std::uint8_t>{kStartUpLocks, kLeavingLocks}));
}

TEST_F(ClosingMenuTest, KeysTypedDuringTheListingActInTheMenu) {
  writeRecords(10, "01-01-80,Long ago\r\n");
  // "x" ends the paging prompt; "1" waits and exits from the menu's first turn.
  fakes.machine.keys.type("x");
  fakes.machine.keys.type("1");
  EXPECT_EQ(run().kind, RunEnd::Kind::Exited);
  EXPECT_EQ(fakes.machine.keys.polls, 2);
  EXPECT_EQ(fakes.machine.locks.written, (std::vector<std::uint8_t>{kStartUpLocks, kLeavingLocks}));
}

TEST_F(ClosingMenuTest, ThePercentKeyShowsTheMissingDataScreen) {
  writeAppointments("05-15-90,Dentist\r\n");
  typeThenEndInput({"%"});
  run();
  expectMissingDataScreen(kGreen);
}

TEST_F(ClosingMenuTest, MidnightStartsTheProgramAgainAndDropsTheKey) {
  fakes.setToday(1990, 5, 16);
  fakes.setTime(0, 0, 0, 20);
  writeAppointments("05-16-90,Dentist\r\n");
  fakes.machine.process.programs["vemra.exe"] = "/drive/VEMRA.EXE";
  fakes.machine.keys.type("1");
  const RunEnd end = run();
  EXPECT_EQ(end.kind, RunEnd::Kind::Replaced);
  EXPECT_EQ(end.program, "/drive/VEMRA.EXE");
  EXPECT_TRUE(fakes.machine.keys.queue.empty());
  EXPECT_EQ(fakes.text(4, 52, 66), "Time = 00:00:00");
  EXPECT_EQ(fakes.text(9, 15, 22), "05-16-90") << "the screen is not cleared";
  EXPECT_EQ(fakes.machine.locks.written, (std::vector<std::uint8_t>{kStartUpLocks, kLeavingLocks}));
}

TEST_F(ClosingMenuTest, MidnightWithoutItsOwnProgramShowsTheMissingDataScreen) {
  fakes.setTime(23, 59, 59, 0);
  writeAppointments("");
  int emptyPolls = 0;
  fakes.machine.keys.onEmpty = [this, &emptyPolls] {
    if (++emptyPolls == 1) {
      fakes.setToday(1990, 5, 16);
      fakes.setTime(0, 0, 0, 10);
    } else {
      fakes.machine.keys.type("\r");
    }
  };
  const RunEnd end = run();
  EXPECT_EQ(end.kind, RunEnd::Kind::Exited);
  EXPECT_EQ(fakes.machine.process.lookedFor, std::vector<std::string>{"vemra.exe"});
  EXPECT_EQ(fakes.machine.screen.bells.size(), 1U);
  EXPECT_EQ(fakes.machine.locks.written, (std::vector<std::uint8_t>{kStartUpLocks, kLeavingLocks}));
}

// A menu turn reads the clock three times: the date, the time it shows, and the time it compares
// with midnight. With an empty file the title's date is the only reading before the menu.
TEST_F(ClosingMenuTest, MidnightIsFoundByAFreshReadingOfTheClock) {
  constexpr int kComparedReading = 4;
  struct Row {
    platform::LocalTime shown;
    platform::LocalTime compared;
    RunEnd::Kind end;
  };
  for (const Row& row : {
           // Shown before midnight, midnight when compared: the restart, and the key is dropped.
           Row{{1990, 5, 15, 23, 59, 59, 0}, {1990, 5, 16, 0, 0, 0, 10}, RunEnd::Kind::Replaced},
           // Shown at midnight, past it when compared: no restart, and the key exits.
           Row{{1990, 5, 16, 0, 0, 0, 10}, {1990, 5, 16, 0, 0, 1, 0}, RunEnd::Kind::Exited},
       }) {
    SCOPED_TRACE(row.end == RunEnd::Kind::Replaced ? "restart" : "exit");
    fakes.machine.clock.wallTime = row.shown;
    fakes.clock.readings = 0;
    fakes.clock.beforeReading = [this, &row](int reading) {
      if (reading == kComparedReading) {
        fakes.machine.clock.wallTime = row.compared;
      }
    };
    writeAppointments("");
    fakes.machine.process.programs["vemra.exe"] = "/drive/VEMRA.EXE";
    fakes.machine.keys.type("1");
    EXPECT_EQ(run().kind, row.end);
  }
  EXPECT_EQ(fakes.machine.process.lookedFor, std::vector<std::string>{"vemra.exe"});
}

TEST_F(ClosingMenuTest, MenuTurnsUntilTheClockReadsMidnight) {
  fakes.setTime(23, 59, 59, 0);
  writeAppointments("");
  fakes.machine.process.programs["vemra.exe"] = "/drive/VEMRA.EXE";
  // Each idle turn moves the clock on by a quarter of a second.
  fakes.machine.keys.onEmpty = [this] {
    platform::LocalTime& time = fakes.machine.clock.wallTime;
    time.hundredths += 25;
    if (time.hundredths == 100) {
      time = {1990, 5, 16, 0, 0, 0, 0};
    }
  };
  EXPECT_EQ(run().kind, RunEnd::Kind::Replaced);
  // At 23:59:59.50 and .75 the clock already reads 24:00:00, which is not midnight.
  EXPECT_EQ(fakes.machine.keys.polls, 4);
}

}  // namespace
}  // namespace vemra
