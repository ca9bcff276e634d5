#include "reminder/reminder_run.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "console/failure.h"
#include "reminder/line_check.h"
#include "tests/reminder/line_cases.h"
#include "tests/reminder/run_on_fakes.h"
#include "tests/support/fakes/console_on_fakes.h"

namespace vemra {
namespace {

using test_support::ConsoleOnFakes;
using test_support::onBlack;

TEST_F(ReminderRunTest, StartUpDrawsTheTitleScreen) {
  writeAppointments("");
  typeThenEndInput({});
  EXPECT_EQ(run().kind, RunEnd::Kind::Exited);

  EXPECT_EQ(fakes.text(2, 22, 39), "Morrowlet 2.6    \xFB");
  EXPECT_TRUE(fakes.allIn(2, 22, 39, onBlack(kLightCyan)));
  EXPECT_EQ(fakes.text(2, 40, 57), "      by T. Orwynd");
  EXPECT_TRUE(fakes.allIn(2, 46, 57, onBlack(kLightCyan)));
  EXPECT_EQ(fakes.text(4, 1, 43), "          Today is 05-15-1990  APPOINTMENTS");
  EXPECT_TRUE(fakes.allIn(4, 9, 29, onBlack(kLightCyan)));
  EXPECT_TRUE(fakes.allIn(4, 32, 43, onBlack(kLightCyan)));
  EXPECT_EQ(fakes.row(5), std::string(6, ' ') + std::string(64, '-') + std::string(10, ' '));
  EXPECT_TRUE(fakes.allIn(5, 7, 70, onBlack(kGreen)));
  EXPECT_EQ(fakes.text(6, 13, 64), "(+)Bold yellow = Tomorrow...(*)Flashing cyan = Today");
  EXPECT_TRUE(fakes.allIn(6, 13, 40, onBlack(kYellow)));
  EXPECT_TRUE(fakes.allIn(6, 41, 64, onBlack(kLightCyan)));
  for (int row : {1, 3, 7, 8, 9, 23, 24, 25}) {
    EXPECT_TRUE(fakes.rowIsBlank(row)) << "row " << row;
  }

  EXPECT_EQ(fakes.machine.locks.written, std::vector<std::uint8_t>{kStartUpLocks});
  EXPECT_EQ(fakes.machine.screen.border, 0);
  const auto& tones = fakes.machine.speaker.tones;
  ASSERT_EQ(tones.size(), 2U);
  EXPECT_EQ(tones[0].frequency_hz, 3500);
  EXPECT_EQ(tones[0].length, ToneTimer::toneLength(1));
  EXPECT_EQ(tones[1].frequency_hz, 4000);
  EXPECT_EQ(tones[1].length, ToneTimer::toneLength(2));
}

TEST_F(ReminderRunTest, ListsAWorkedPage) {
  writeAppointments(
      "05-15-90,Dentist\r\n05-16-90,Call the bank\r\n05-20-90,Meeting\r\n"
      "04-30-90,Tax return\r\n06-01-90,Holiday\r\n");
  typeThenEndInput({});
  run();

  EXPECT_EQ(fakes.text(9, 1, 35), "           *  05-15-90      Dentist");
  EXPECT_EQ(fakes.attribute(9, 12), onBlack(15));
  EXPECT_TRUE(fakes.allIn(9, 15, 22, onBlack(27)));
  EXPECT_TRUE(fakes.allIn(9, 29, 35, onBlack(kLightCyan)));
  EXPECT_EQ(fakes.text(10, 1, 41), "           +  05-16-90      Call the bank");
  EXPECT_TRUE(fakes.allIn(10, 12, 41, onBlack(kYellow)));
  EXPECT_EQ(fakes.text(11, 1, 35), "              05-20-90      Meeting");
  EXPECT_TRUE(fakes.allIn(11, 15, 35, onBlack(kGreen)));
  EXPECT_EQ(fakes.text(12, 1, 35), "              06-01-90      Holiday");
  EXPECT_TRUE(fakes.rowIsBlank(13));
  EXPECT_EQ(fakes.text(4, 32, 50), "APPOINTMENTS =  5  ");

  EXPECT_EQ(fakes.row(21), std::string(6, ' ') + std::string(64, '-') + std::string(10, ' '));
  EXPECT_EQ(fakes.text(22, 11, 67), "[[[[[[ 1) Exit to system or  ==  2) Call Morrowlet ]]]]]]");
  EXPECT_TRUE(fakes.allIn(22, 11, 67, onBlack(kGreen)));
  EXPECT_TRUE(fakes.rowIsBlank(20));
}

TEST_F(ReminderRunTest, TheSpaceBarAtThePromptCountsTheWholeRest) {
  writeRecords(25, "01-01-80,Long ago\r\n");
  typeThenEndInput({" "});
  run();
  EXPECT_EQ(fakes.text(4, 32, 50), "APPOINTMENTS =  25 ");
  EXPECT_EQ(fakes.text(24, 15, 37), "Press any key for more ");
}

TEST_F(ReminderRunTest, ListedLinesAfterTheSpaceBarOverwriteTheTitlePage) {
  writeRecords(11, "05-20-90,Meeting\r\n");
  typeThenEndInput({" "});
  run();
  // The eleventh line goes where the prompt left the cursor, over the rule.
  EXPECT_EQ(fakes.text(5, 1, 35), "              05-20-90      Meeting");
  EXPECT_EQ(fakes.text(18, 15, 22), "05-20-90");
}

TEST_F(ReminderRunTest, RecordsAfterAPauseAcrossMidnightMeetTheNewDate) {
  fakes.setTime(23, 59, 59, 0);
  std::string content;
  for (int i = 0; i < 10; ++i) {
    content += "01-01-80,Long ago\r\n";
  }
  writeAppointments(content + "05-16-90,Dentist\r\n");
  // The prompt waits past midnight; the space bar goes on with the eleventh record.
  fakes.machine.keys.onEmpty = [this] {
    if (fakes.machine.keys.endWhenEmpty) {
      return;
    }
    fakes.setToday(1990, 5, 16);
    fakes.setTime(0, 0, 5);
    fakes.machine.keys.type(" ");
    fakes.machine.keys.endWhenEmpty = true;
  };
  run();
  EXPECT_EQ(fakes.text(5, 12, 22), "*  05-16-90");
}

TEST_F(ReminderRunTest, AMissingFileShowsTheMissingDataScreen) {
  typeThenEndInput({"a", "b", "c"});
  EXPECT_EQ(run().kind, RunEnd::Kind::Aborted) << "the keyboard ended before ENTER";
  expectMissingDataScreen(kGreen);
  EXPECT_EQ(fakes.text(13, 51, 53), "abc");
  EXPECT_EQ(fakes.machine.speaker.tones.size(), 2U);
  EXPECT_EQ(fakes.machine.locks.written, std::vector<std::uint8_t>{kStartUpLocks});
}

TEST_F(ReminderRunTest, TheMissingDataScreenEndsAfterEnter) {
  for (const std::vector<std::string>& keys :
       {std::vector<std::string>{"\r"}, std::vector<std::string>{"n", "o", "\r"}}) {
    fakes.machine.screen.bells.clear();
    for (const std::string& key : keys) {
      fakes.machine.keys.type(key);
    }
    const RunEnd end = run();
    EXPECT_EQ(end.kind, RunEnd::Kind::Exited);
    EXPECT_EQ(end.status, 0);
    EXPECT_TRUE(screenIsBlank());
    EXPECT_EQ(fakes.machine.screen.bells.size(), 1U);
  }
  EXPECT_EQ(fakes.machine.locks.written, (std::vector<std::uint8_t>{kStartUpLocks, kStartUpLocks}));
}

TEST_F(ReminderRunTest, AFailureInThePassEndsInTheColourTheListingLeft) {
  // On 30 April the 1st of May is tomorrow by a rule that leaves yellow in force.
  fakes.setToday(1990, 4, 30);
  for (const char* content : {
           "05-01-90,Party\r\n12-25-90\r\n",             // a date field without its note
           "05-01-90,Party\r\n05-20-2.4%,Odd year\r\n",  // a year piece the number reading refuses
       }) {
    SCOPED_TRACE(content);
    fakes.machine.screen.bells.clear();
    writeAppointments(content);
    typeThenEndInput({});
    run();
    expectMissingDataScreen(kYellow);
  }
}

TEST_F(ReminderRunTest, AFailureBeforeTheFileIsOpenedIsNotTrapped) {
  writeAppointments("05-15-90,Dentist\r\n");
  // The title's date is the start-up's one reading of the clock; here it fails.
  fakes.clock.beforeReading = [](int) { throw Failure(FailureKind::DeviceIoError); };
  typeThenEndInput({"\r"});
  EXPECT_EQ(run().kind, RunEnd::Kind::Aborted);
  EXPECT_EQ(fakes.text(2, 22, 39), "Morrowlet 2.6    \xFB");
  EXPECT_TRUE(fakes.rowIsBlank(11));
  EXPECT_TRUE(fakes.machine.screen.bells.empty());
  EXPECT_EQ(fakes.machine.keys.polls, 0);
}

// The poll that meets the end of the input is one step of its turn: the rest of the turn is
// drawn before the program ends, at the prompt (the count and the clock) and in the menu (the date
// and the clock).
struct EndOfInputCase {
  const char* name;
  int records;
  int firstColumn;  // on row 4, to column 66
  std::string text;
};
using ReminderRunEndOfInput = ReminderRunCases<EndOfInputCase>;

TEST_P(ReminderRunEndOfInput, TheTurnThatMeetsItIsDrawnWhole) {
  const EndOfInputCase& c = GetParam();
  writeRecords(c.records, "01-01-80,Long ago\r\n");
  fakes.setTime(9, 0, 0);
  typeThenEndInput({});
  EXPECT_EQ(run().kind, RunEnd::Kind::Exited);
  EXPECT_EQ(fakes.text(4, c.firstColumn, 66), c.text);
}

INSTANTIATE_TEST_SUITE_P(
    Waits, ReminderRunEndOfInput,
    ::testing::Values(EndOfInputCase{"Prompt", 10, 32, "APPOINTMENTS =  10  Time = 09:00:00"},
                      EndOfInputCase{"Menu", 1, 9,
                                     "  Today is 05-15-1990  APPOINTMENTS =  1   Time = 09:00:00"}),
    [](const auto& info) { return std::string(info.param.name); });

// Which records raise the notes on row 20: Christmas Day by any record read that day, pending
// appointments by any record of a later year, listed or not; once raised, a note stays.
TEST_F(ReminderRunTest, ChristmasAndPendingNotes) {
  const std::string noNote(15, ' ');
  const std::string christmas = "MERRY CHRISTMAS";
  const std::string pending = "Appts. pending!";
  struct Row {
    platform::LocalTime today;
    const char* content;
    const std::string& christmasNote;
    const std::string& pendingNote;
  };
  const platform::LocalTime ordinaryDay{1990, 5, 15, 12, 0, 0, 0};
  const platform::LocalTime christmasDay{1990, 12, 25, 12, 0, 0, 0};
  const Row rows[] = {
      {ordinaryDay, "05-15-90,Dentist\r\n06-01-90,Holiday\r\n", noNote, noNote},
      {christmasDay, "12-25-90,Party\r\n", christmas, noNote},
      {christmasDay, "01-01-80,Long ago\r\n", christmas, noNote},
      // Christmas Day is found only while records are read.
      {christmasDay, "", noNote, noNote},
      {{1990, 12, 24, 12, 0, 0, 0}, "12-25-90,Party\r\n", noNote, noNote},
      // Not listed, yet of a later year.
      {ordinaryDay, "03-10-91,Taxes\r\n", noNote, pending},
      {ordinaryDay, "05-15-1990,Four-digit year\r\n", noNote, pending},
      {ordinaryDay, "05-15-90,Dentist\r\n,No date\r\n", noNote, noNote},
      {{1999, 12, 31, 12, 0, 0, 0}, "01-01-00,New century\r\n", noNote, noNote},
      // A record of this year after one of a later year leaves both notes raised.
      {christmasDay, "03-10-91,Taxes\r\n05-15-90,Dentist\r\n", christmas, pending},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.content);
    fakes.machine.clock.wallTime = row.today;
    writeAppointments(row.content);
    typeThenEndInput({});
    run();
    EXPECT_EQ(fakes.row(20), std::string(10, ' ') + row.christmasNote + std::string(7, ' ') +
                                 row.pendingNote + std::string(33, ' '));
    if (row.christmasNote != noNote) {
      EXPECT_TRUE(fakes.allIn(20, 11, 25, onBlack(kYellow)));
    }
    if (row.pendingNote != noNote) {
      EXPECT_TRUE(fakes.allIn(20, 33, 47, onBlack(kYellow)));
    }
  }
}

}  // namespace
}  // namespace vemra

namespace vemra {
namespace {

// The other side of the check's table: each line the check does not name is listed as it was
// meant, and each it names is not, but for the faults that leave the line itself whole.
TEST_F(ReminderRunTest, ListsTheLinesTheCheckDoesNotName) {
  for (const test_support::LineCase& c : test_support::lineCases()) {
    SCOPED_TRACE(c.name);
    ConsoleOnFakes caseFakes;
    caseFakes.setToday(1990, 5, 15);
    caseFakes.machine.files.contents["\\app.txt"] = test_support::fileOf(c);
    caseFakes.machine.keys.endWhenEmpty = true;
    try {
      ReminderRun(caseFakes.console);
    } catch (const test_support::ProcessExited&) {
    } catch (const test_support::ProcessAborted&) {
    }
    const bool missingData = caseFakes.text(11, 25, 51) == "NO APPOINTMENTS WAITING !!!";
    EXPECT_EQ(missingData, c.runFails) << caseFakes.row(11);
    if (!c.runFails) {
      // After a run through the whole file, one line points to the check.
      FileFindings named;
      named.namedLines = static_cast<int>(c.named.size());
      const std::vector<std::string> notes =
          c.named.empty() ? std::vector<std::string>{} : std::vector{unreadLinesNote(named)};
      EXPECT_EQ(caseFakes.machine.process.failureNotes, notes);
    }
    for (std::size_t i = 0; i < c.lines.size(); ++i) {
      const test_support::CaseLine& line = c.lines[i];
      const std::string meant =
          ("*  05-15-90      " + line.meantNote + std::string(69, ' ')).substr(0, 69);
      bool shown = false;
      for (int row = 6; row <= 20; ++row) {
        shown = shown || caseFakes.text(row, 12, 80) == meant;
      }
      EXPECT_EQ(shown, line.listed && !line.meantNote.empty()) << "line " << i + 1;
    }
  }
}

}  // namespace
}  // namespace vemra
