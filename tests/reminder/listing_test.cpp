/*
 * Checks on a fake console and machine what a listing line leaves on the screen and how the paging
 * check acts on the record count. The line tests place the cursor, write one record with the
 * display choice of a rule, then read back text, colours and cursor. The paging tests set
 * recordsOnPage, supply keys at once or after some idle turns, call pagingCheck and look at the
 * screen and the count it leaves. The fakes hold screen, keys and clock together, so a test can
 * change them before or during a call.
 */
#include "reminder/listing.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "platform/portable/pc_keys.h"
#include "tests/support/fakes/console_on_fakes.h"

namespace vemra {
namespace {

using test_support::ConsoleOnFakes;
using test_support::onBlack;

constexpr int kGreen = 2;
constexpr int kLightCyan = 11;
constexpr int kYellow = 14;
constexpr int kBrightWhite = 15;
// A blinking colour is the plain one plus 16: 11 + 16 = 27.
constexpr int kBlinkingLightCyan = 27;
constexpr int kBlinkingLightMagenta = 29;

const AppointmentRecord kDentist{"05-15-90", "Dentist"};

struct FormCase {
  const char* name;
  DisplayRule rule;
  char marker;  // in column 12
  // Checked only when the marker is not a space, so the cases without a marker carry 0.
  int markerColour;
  int dateColour;
  int noteColour;
  // The foreground in force after the line, which the next output inherits. It can differ from the
  // note's colour: a note for tomorrow is yellow but leaves green.
  int colourLeft;
};

void PrintTo(const FormCase& form, std::ostream* out) {
  *out << form.name;
}

// Every line starts on a screen whose colour in force is light cyan, as after a paging prompt.
class ListingForms : public ::testing::TestWithParam<FormCase> {
 protected:
  void writeAt(int row, int column) {
    fakes.console.moveCursor(row, column);
    // Light cyan is set first so that a rule which sets no colour before the date shows it:
    // LaterMonth expects its date and note in this colour.
    fakes.console.setColor(kLightCyan, 0);
    writeListingLine(fakes.console, displayChoiceOf(GetParam().rule), kDentist);
  }
  ConsoleOnFakes fakes;
};

TEST_P(ListingForms, MarkerDateAndNoteInTheColoursOfTheForm) {
  const FormCase& form = GetParam();
  writeAt(9, 1);
  EXPECT_EQ(fakes.text(9, 1, 11), std::string(11, ' '));
  EXPECT_EQ(fakes.text(9, 12, 14), std::string(1, form.marker) + "  ");
  // Eight characters of date and six spaces fill columns 15 to 28, so the note begins at 29.
  EXPECT_EQ(fakes.text(9, 15, 28), "05-15-90      ");
  EXPECT_EQ(fakes.text(9, 29, 36), "Dentist ");
  if (form.marker != ' ') {
    EXPECT_EQ(fakes.attribute(9, 12), onBlack(form.markerColour));
  }
  EXPECT_TRUE(fakes.allIn(9, 15, 22, onBlack(form.dateColour)));
  EXPECT_TRUE(fakes.allIn(9, 29, 35, onBlack(form.noteColour)));
  EXPECT_EQ(fakes.foreground(), form.colourLeft);
  EXPECT_EQ(fakes.cursorRow(), 10);
  EXPECT_EQ(fakes.cursorColumn(), 1);
}

// Marker, date and note stand at fixed columns and not at an offset from the cursor. Column 5 is
// where a continuation page leaves the cursor.
TEST_P(ListingForms, FromColumnFiveTheMarkerAndDateKeepTheirColumns) {
  writeAt(6, 5);
  EXPECT_EQ(fakes.text(6, 12, 36), std::string{GetParam().marker} + "  05-15-90      Dentist ");
}

// Today is the one case with three colours on its line: marker 15, date 27 and note 11.
INSTANTIATE_TEST_SUITE_P(
    ListingAllRules, ListingForms,
    ::testing::Values(
        FormCase{"RestOfMonth", DisplayRule::RestOfMonth, ' ', 0, kGreen, kGreen, kGreen},
        FormCase{"LaterMonthFromMonthEnd", DisplayRule::LaterMonthFromMonthEnd, ' ', 0, kGreen,
                 kGreen, kGreen},
        // A later month before the month's last day is written in the colour in force.
        FormCase{"LaterMonth", DisplayRule::LaterMonth, ' ', 0, kLightCyan, kLightCyan, kGreen},
        FormCase{"TomorrowThisMonth", DisplayRule::TomorrowThisMonth, '+', kYellow, kYellow,
                 kYellow, kGreen},
        FormCase{"NextFirstOnThe31st", DisplayRule::NextFirstOnThe31st, '+', kYellow, kYellow,
                 kYellow, kGreen},
        // The 1st of the next month seen from the 30th leaves yellow in force.
        FormCase{"NextFirstOnThe30th", DisplayRule::NextFirstOnThe30th, '+', kYellow, kYellow,
                 kYellow, kYellow},
        FormCase{"NewYearsDayOn31December", DisplayRule::NewYearsDayOn31December, '+',
                 kBlinkingLightMagenta, kBlinkingLightMagenta, kGreen, kGreen},
        FormCase{"Today", DisplayRule::Today, '*', kBrightWhite, kBlinkingLightCyan, kLightCyan,
                 kGreen}),
    [](const ::testing::TestParamInfo<FormCase>& info) { return std::string(info.param.name); });

TEST(ListingLine, TheNoteStartsAtTheFirstZoneAfterTheDate) {
  struct Row {
    const char* date;
    int noteColumn;
  };
  // Zones are 14 columns wide and start at 1, 15, 29 and 43. A date of 12 characters ends at
  // column 26 and leaves the note at 29. One of 14 fills its zone to column 28, and the note goes
  // on to 43 instead of touching it; 25 characters end at column 39 and give 43 too.
  for (const Row row : {Row{"", 29}, Row{"05-15-1990-x", 29}, Row{"05-15-1990-xyz", 43},
                        Row{"05-15-1990-xyz-abc-defghi", 43}}) {
    SCOPED_TRACE(row.date);
    ConsoleOnFakes fakes;
    fakes.console.moveCursor(9, 1);
    writeListingLine(fakes.console, displayChoiceOf(DisplayRule::RestOfMonth), {row.date, "Note"});
    EXPECT_EQ(fakes.text(9, row.noteColumn, row.noteColumn + 3), "Note");
    EXPECT_EQ(fakes.text(9, row.noteColumn - 1, row.noteColumn - 1), " ");
  }
}

TEST(ListingLine, ALongNoteWrapsOntoTheNextRow) {
  ConsoleOnFakes fakes;
  fakes.console.moveCursor(9, 1);
  // From column 29 sixty characters would reach column 88 of an 80-column row, so the note moves
  // whole to the next row and leaves columns 29 to 80 blank.
  const std::string note(60, 'n');
  writeListingLine(fakes.console, displayChoiceOf(DisplayRule::RestOfMonth), {"05-20-90", note});
  EXPECT_EQ(fakes.text(9, 29, 80), std::string(52, ' '));
  EXPECT_EQ(fakes.text(10, 1, 61), note + " ");
  EXPECT_EQ(fakes.cursorRow(), 11);
}

// The paging check on a page of ten records, with the clock and the keys of each case.
class ListingPaging : public ::testing::Test {
 protected:
  ListingPaging() {
    fakes.setToday(1990, 5, 15);
    fakes.setTime(9, 30, 0);
    values.recordsOnPage = 10;
    fakes.console.setColor(kGreen, 0);
  }
  // Lets the prompt turn `idleTurns` times with no key, the clock one second on each, then
  // types `key`.
  void pressAfterIdleTurns(int idleTurns, const std::string& key) {
    // Key and turn count are captured by value because the hook runs after this function has
    // returned.
    fakes.machine.keys.onEmpty = [this, idleTurns, key] {
      // With 3 idle turns, the first three calls each add a second and the fourth types the key.
      if (idleTurns_ == idleTurns) {
        fakes.machine.keys.type(key);
        return;
      }
      ++idleTurns_;
      // Seconds are not carried into minutes, so a test must keep the clock below 60.
      ++fakes.machine.clock.wallTime.second;
    };
  }
  ConsoleOnFakes fakes;
  RunValues values;

 private:
  // Never reset, so pressAfterIdleTurns fits one use per test.
  int idleTurns_ = 0;
};

TEST_F(ListingPaging, NoPromptBeforeTheTenthRecord) {
  // 11 and 25 show that the prompt depends on the count being ten, not on its having reached ten.
  for (float count : {0.0F, 1.0F, 9.0F, 11.0F, 25.0F}) {
    values.recordsOnPage = count;
    pagingCheck(fakes.console, values);
    EXPECT_EQ(values.recordsOnPage, count);
  }
  EXPECT_EQ(fakes.machine.keys.polls, 0);
  EXPECT_TRUE(fakes.rowIsBlank(24));
}

TEST_F(ListingPaging, TheClockRunsWhileNoKeyIsPressed) {
  // The heading fills columns 32 to 43, so the count that the prompt writes from column 44
  // completes it.
  fakes.console.moveCursor(4, 32);
  fakes.console.printItem("APPOINTMENTS", PrintSeparator::Stay);
  pressAfterIdleTurns(3, " ");
  pagingCheck(fakes.console, values);

  EXPECT_EQ(fakes.text(24, 15, 37), "Press any key for more ");
  EXPECT_TRUE(fakes.allIn(24, 15, 37, onBlack(kGreen)));
  EXPECT_EQ(fakes.text(4, 32, 51), "APPOINTMENTS =  10  ");
  EXPECT_TRUE(fakes.allIn(4, 44, 49, onBlack(kGreen)));
  // Three idle turns have moved the clock from 09:30:00, so the time is redrawn while the prompt
  // waits.
  EXPECT_EQ(fakes.text(4, 52, 66), "Time = 09:30:03");
  EXPECT_TRUE(fakes.allIn(4, 52, 66, onBlack(kLightCyan)));
}

TEST_F(ListingPaging, TheSpaceBarGoesOnWithoutANewPage) {
  fakes.console.moveCursor(9, 1);
  fakes.console.printItem("earlier line", PrintSeparator::EndOfLine);
  pressAfterIdleTurns(0, " ");
  pagingCheck(fakes.console, values);

  // Left at 10, so a count that goes on from here has passed the one value that prompts.
  EXPECT_EQ(values.recordsOnPage, 10);
  EXPECT_EQ(fakes.text(9, 1, 12), "earlier line");
  EXPECT_EQ(fakes.text(24, 15, 37), "Press any key for more ");
  EXPECT_EQ(fakes.cursorRow(), 5);
  EXPECT_EQ(fakes.cursorColumn(), 1);
  EXPECT_EQ(fakes.foreground(), kLightCyan);
}

TEST_F(ListingPaging, AnyOtherKeyStartsAContinuationPage) {
  for (const std::string& key :
       {std::string("x"), std::string("\r"), platform::scan::extendedKey(platform::scan::kF1)}) {
    SCOPED_TRACE(key);
    // Set again for each key, since the previous pass left it at 0.
    values.recordsOnPage = 10;
    fakes.console.moveCursor(9, 1);
    fakes.console.printItem("earlier line", PrintSeparator::EndOfLine);
    fakes.machine.keys.type(key);
    pagingCheck(fakes.console, values);

    EXPECT_EQ(values.recordsOnPage, 0);
    EXPECT_EQ(fakes.text(4, 1, 50), "        Today is 05-15-1990     Appointments;     ");
    EXPECT_TRUE(fakes.allIn(4, 9, 46, onBlack(kLightCyan)));
    // Row 9 held the earlier line and row 24 the prompt, so their being blank shows that the
    // screen was cleared.
    for (int row : {1, 2, 3, 5, 6, 9, 24, 25}) {
      EXPECT_TRUE(fakes.rowIsBlank(row)) << "row " << row;
    }
    EXPECT_EQ(fakes.cursorRow(), 6);
    EXPECT_EQ(fakes.cursorColumn(), 5);
    EXPECT_EQ(fakes.foreground(), kLightCyan);
  }
}

}  // namespace
}  // namespace vemra
