#include "reminder/reminder_run.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "console/failure.h"
#include "platform/portable/pc_keys.h"
#include "reminder/line_check.h"
#include "tests/reminder/line_cases.h"
#include "tests/support/fakes/console_on_fakes.h"

namespace vemra {
namespace {

using test_support::ConsoleOnFakes;
using test_support::onBlack;
using namespace std::string_literals;

// ASCII text as UTF-16 little-endian: a byte 0 after each.
std::string utf16(std::string_view ascii) {
  std::string bytes;
  for (const char byte : ascii) {
    bytes += byte;
    bytes += '\0';
  }
  return bytes;
}

constexpr std::uint8_t kStartUpLocks = 0x60;
constexpr std::uint8_t kLeavingLocks = 0x20;
constexpr int kGreen = 2;
constexpr int kLightCyan = 11;
constexpr int kYellow = 14;

// How the run ended, as the fake process saw it.
struct RunEnd {
  enum class Kind { Exited, Replaced, Aborted } kind;
  int status = 0;
  std::filesystem::path program;
};

// A whole run on the fake machine, whose drive holds files in memory.
class ReminderRunTest : public ::testing::Test {
 protected:
  ReminderRunTest() {
    fakes.setToday(1990, 5, 15);
    fakes.setTime(12, 0, 0);
  }

  void writeAppointments(const std::string& content) {
    fakes.machine.files.contents["\\app.txt"] = content;
  }
  void writeRecords(int count, const std::string& record) {
    std::string content;
    for (int i = 0; i < count; ++i) {
      content += record;
    }
    writeAppointments(content);
  }
  // The keyboard ends once the typed keys are used up, which ends the program at the next poll.
  void typeThenEndInput(const std::vector<std::string>& keys) {
    for (const std::string& key : keys) {
      fakes.machine.keys.type(key);
    }
    fakes.machine.keys.endWhenEmpty = true;
  }

  RunEnd run() {
    try {
      ReminderRun(fakes.console);
    } catch (const test_support::ProcessExited& exited) {
      return {RunEnd::Kind::Exited, exited.status, {}};
    } catch (const test_support::ProcessReplaced& replaced) {
      return {RunEnd::Kind::Replaced, 0, replaced.program};
    } catch (const test_support::ProcessAborted&) {
      return {RunEnd::Kind::Aborted, 1, {}};
    }
  }

  bool screenIsBlank() const {
    for (int row = 1; row <= platform::kScreenRows; ++row) {
      if (!fakes.rowIsBlank(row)) {
        return false;
      }
    }
    return true;
  }

  void expectMissingDataScreen(int colour) const {
    EXPECT_EQ(fakes.text(11, 25, 51), "NO APPOINTMENTS WAITING !!!");
    EXPECT_TRUE(fakes.allIn(11, 25, 51, onBlack(colour)));
    EXPECT_EQ(fakes.text(13, 25, 50), "Press ENTER to continue > ");
    EXPECT_TRUE(fakes.allIn(13, 25, 50, onBlack(colour)));
    EXPECT_TRUE(fakes.rowIsBlank(2)) << "the title is cleared";
    EXPECT_EQ(fakes.machine.screen.bells.size(), 1U);
  }

  ConsoleOnFakes fakes;
};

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

TEST_F(ReminderRunTest, AnEmptyFileCountsNoRecords) {
  writeAppointments("");
  typeThenEndInput({});
  run();
  EXPECT_EQ(fakes.text(4, 32, 50), "APPOINTMENTS =  0  ");
  EXPECT_TRUE(fakes.allIn(4, 44, 48, onBlack(kGreen)));
  EXPECT_TRUE(fakes.rowIsBlank(20));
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

// A run for each case, each on a machine of its own: a Console serves one run, as in the program
// (the end of the input it met stays met).
template <typename Case>
class ReminderRunCases : public ReminderRunTest, public ::testing::WithParamInterface<Case> {};

struct ContinuationCase {
  int records;
  const char* count;
};
using ReminderRunContinuationPage = ReminderRunCases<ContinuationCase>;

TEST_P(ReminderRunContinuationPage, CountsAfreshAfterTenRecords) {
  const ContinuationCase& c = GetParam();
  writeRecords(c.records, "01-01-80,Long ago\r\n");
  typeThenEndInput({"x"});
  run();
  // The count overwrites the end of the page's heading, in the colour the prompt left.
  EXPECT_EQ(fakes.text(4, 32, 49), std::string(" Appointment") + c.count);
  EXPECT_TRUE(fakes.allIn(4, 44, 48, onBlack(kLightCyan)));
  EXPECT_TRUE(fakes.rowIsBlank(24));
}

INSTANTIATE_TEST_SUITE_P(Records, ReminderRunContinuationPage,
                         ::testing::Values(ContinuationCase{10, " =  0 "},
                                           ContinuationCase{11, " =  1 "}),
                         [](const auto& info) { return std::to_string(info.param.records); });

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

// Every file is closed once the menu begins, before its first key poll; leaving the program
// would close it too, so the menu's own closing is looked at while the menu waits.
TEST_F(ReminderRunTest, TheMenuClosesTheFileBeforeItWaits) {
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

TEST_F(ReminderRunTest, TheCountIsWrittenInTheColourTheLastLineLeft) {
  fakes.setToday(1990, 4, 30);
  writeAppointments("05-01-90,Party\r\n");
  typeThenEndInput({});
  run();
  EXPECT_EQ(fakes.text(4, 32, 48), "APPOINTMENTS =  1");
  EXPECT_TRUE(fakes.allIn(4, 44, 48, onBlack(kYellow)));
  EXPECT_TRUE(fakes.allIn(21, 7, 70, onBlack(kGreen))) << "the menu draws in green";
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

TEST_F(ReminderRunTest, KeyOneExitsWithNumLockAloneOn) {
  writeAppointments("05-15-90,Dentist\r\n");
  fakes.machine.keys.type("1");
  const RunEnd end = run();
  EXPECT_EQ(end.kind, RunEnd::Kind::Exited);
  EXPECT_EQ(end.status, 0);
  EXPECT_TRUE(screenIsBlank());
  EXPECT_EQ(fakes.machine.locks.written, (std::vector<std::uint8_t>{kStartUpLocks, kLeavingLocks}));
}

TEST_F(ReminderRunTest, KeyTwoStartsTheCompanionProgram) {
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

TEST_F(ReminderRunTest, AMissingCompanionProgramShowsTheMissingDataScreen) {
  writeAppointments("05-15-90,Dentist\r\n");
  typeThenEndInput({"2"});
  run();
  EXPECT_EQ(fakes.machine.process.lookedFor, std::vector<std::string>{"ml.exe"});
  expectMissingDataScreen(kGreen);
  EXPECT_EQ(fakes.machine.locks.written, std::vector<std::uint8_t>{kStartUpLocks});
}

TEST_F(ReminderRunTest, OtherKeysAreTakenOnePerTurnAndDoNothing) {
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

TEST_F(ReminderRunTest, KeysTypedDuringTheListingActInTheMenu) {
  writeRecords(10, "01-01-80,Long ago\r\n");
  // "x" ends the paging prompt; "1" waits and exits from the menu's first turn.
  fakes.machine.keys.type("x");
  fakes.machine.keys.type("1");
  EXPECT_EQ(run().kind, RunEnd::Kind::Exited);
  EXPECT_EQ(fakes.machine.keys.polls, 2);
  EXPECT_EQ(fakes.machine.locks.written, (std::vector<std::uint8_t>{kStartUpLocks, kLeavingLocks}));
}

TEST_F(ReminderRunTest, ThePercentKeyShowsTheMissingDataScreen) {
  writeAppointments("05-15-90,Dentist\r\n");
  typeThenEndInput({"%"});
  run();
  expectMissingDataScreen(kGreen);
}

// Every way to the missing-data screen leaves the process a line that names the cause, kept
// for standard error at the end; the screen and the status stay as they are.
TEST_F(ReminderRunTest, EveryWayToTheMissingDataScreenNamesItsCause) {
  const std::string hugeNote(32768, 'x');
  const struct {
    const char* way;
    std::optional<std::string> file;  // none: no app.txt
    std::vector<std::string> keys;
    int readError;
    std::string note;
  } ways[] = {
      {"a blank line at the end",
       "05-15-90,Dentist\r\n05-16-90,Bank\r\n\r\n",
       {"\r"},
       0,
       "app.txt ends in a date without its note: line 3 is blank (delete the blank line at the end "
       "of the file)"},
      {"a last date without its note, after a blank line",
       "05-15-90,Dentist\r\n\r\n\r\n  05-16-90\r\n",
       {"\r"},
       0,
       "app.txt ends in a date without its note: line 4, \"  05-16-90\" (give it its note, and put "
       "a note that holds a comma in double quotes)"},
      {"a tab for the last comma",
       "05-15-90,Dentist\r\n05-16-90\tBank\r\n",
       {"\r"},
       0,
       "app.txt ends in a date without its note: line 2, \"05-16-90\tBank\" (put a comma between "
       "the date and the note)"},
      {"NUL bytes at the end",
       "05-15-90,Dentist\r\n"s + std::string(3, '\0'),
       {"\r"},
       0,
       "app.txt ends in NUL bytes, which are no appointment: line 2, \""s + std::string(3, '\0') +
           "\" (delete them)"},
      {"a UTF-16 file",
       "\xFF\xFE" + utf16("05-15-90,Dentist\r\n05-16-90,Bank\r\n"),
       {"\r"},
       0,
       "app.txt is saved as UTF-16, which vemra does not read: save it as UTF-8 or plain text (in "
       "its editor, or with iconv -f UTF-16LE -t UTF-8 app.txt >app-utf8.txt, then rename "
       "app-utf8.txt to app.txt)"},
      {"spaces after the last record",
       "05-15-90,Dentist\r\n   ",
       {"\r"},
       0,
       "app.txt ends in spaces where the date of record 2 would be (delete them)"},
      {"a note too long for a field",
       "05-15-90," + hugeNote + "\r\n",
       {"\r"},
       0,
       "app.txt: the note of record 1 is longer than 32767 bytes, the most a field holds"},
      {"a read error",
       "05-15-90,Dentist\r\n",
       {"\r"},
       EIO,
       "app.txt: Device I/O error (57) in the date of record 1"},
      {"no app.txt", std::nullopt, {"\r"}, 0, "File not found (53)"},
      {"the key %",
       "05-15-90,Dentist\r\n",
       {"%", "\r"},
       0,
       "the menu's key \"%\" is not a number (1 exits, 2 starts the companion program)"},
      {"no companion", "05-15-90,Dentist\r\n", {"2", "\r"}, 0, "File not found (53)"},
  };
  for (const auto& way : ways) {
    SCOPED_TRACE(way.way);
    fakes.machine.files.contents.clear();
    if (way.file) {
      writeAppointments(*way.file);
    }
    fakes.machine.files.readError = way.readError;
    fakes.machine.process.failureNotes.clear();
    for (const std::string& key : way.keys) {
      fakes.machine.keys.type(key);
    }
    const RunEnd end = run();
    EXPECT_EQ(end.kind, RunEnd::Kind::Exited);
    EXPECT_EQ(end.status, 0);
    EXPECT_EQ(fakes.machine.process.failureNotes, std::vector<std::string>{way.note});
  }
}

TEST_F(ReminderRunTest, TheMenuRedrawsDateAndTimeOverTheHeading) {
  writeRecords(10, "01-01-80,Long ago\r\n");
  fakes.setTime(23, 59, 58, 60);
  typeThenEndInput({"x", "a"});
  run();
  EXPECT_EQ(fakes.text(4, 9, 29), "  Today is 05-15-1990");
  EXPECT_EQ(fakes.text(4, 32, 48), " Appointment =  0");
  EXPECT_EQ(fakes.text(4, 52, 66), "Time = 23:59:59");
  EXPECT_TRUE(fakes.allIn(4, 9, 29, onBlack(kLightCyan)));
  EXPECT_TRUE(fakes.allIn(4, 52, 66, onBlack(kLightCyan)));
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

TEST_F(ReminderRunTest, MidnightStartsTheProgramAgainAndDropsTheKey) {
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

TEST_F(ReminderRunTest, MidnightWithoutItsOwnProgramShowsTheMissingDataScreen) {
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
TEST_F(ReminderRunTest, MidnightIsFoundByAFreshReadingOfTheClock) {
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

TEST_F(ReminderRunTest, MenuTurnsUntilTheClockReadsMidnight) {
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
