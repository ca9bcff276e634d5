/*
 * Checks how an appointment's date field is sorted against today's date into one display rule, or
 * into none. todayContextFrom and recordDatePiecesFrom cut the two texts into pieces and numbers
 * by position, and classifyRecord chooses a listing from them. The calendar tables state the
 * expected rule for chosen days, the tests in the middle check the pieces alone, and the grid at
 * the end runs a whole leap year against many records to check properties that hold across the
 * rules.
 */
#include "reminder/classification.h"

#include <gtest/gtest.h>

#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "console/failure.h"
#include "console/text_values.h"
#include "reminder/single_precision.h"

namespace vemra {

// Printed names, so that a failing row says what it got.
void PrintTo(DisplayRule rule, std::ostream* out) {
  // The value of the rule is the index, so the names must stand in the order of the enumeration
  // and cover all of it.
  constexpr const char* kNames[] = {"RestOfMonth",
                                    "LaterMonthFromMonthEnd",
                                    "LaterMonth",
                                    "TomorrowThisMonth",
                                    "NextFirstOnThe30th",
                                    "NextFirstOnThe31st",
                                    "NewYearsDayOn31December",
                                    "Today"};
  *out << kNames[static_cast<int>(rule)];
}
// Prints the rule alone; two choices that differ only in form would look the same in a failure
// message.
void PrintTo(const DisplayChoice& choice, std::ostream* out) {
  PrintTo(choice.rule, out);
}

namespace {

using Listed = std::optional<DisplayChoice>;

// The expected values come from displayChoiceOf, so a table row only has to name a rule. The form
// that belongs to a listing is checked separately by the last grid test.
constexpr DisplayChoice kRestOfMonth = displayChoiceOf(DisplayRule::RestOfMonth);
constexpr DisplayChoice kLaterMonthFromMonthEnd =
    displayChoiceOf(DisplayRule::LaterMonthFromMonthEnd);
constexpr DisplayChoice kLaterMonth = displayChoiceOf(DisplayRule::LaterMonth);
constexpr DisplayChoice kTomorrowThisMonth = displayChoiceOf(DisplayRule::TomorrowThisMonth);
constexpr DisplayChoice kNextFirstOnThe30th = displayChoiceOf(DisplayRule::NextFirstOnThe30th);
constexpr DisplayChoice kNextFirstOnThe31st = displayChoiceOf(DisplayRule::NextFirstOnThe31st);
constexpr DisplayChoice kNewYearsDay = displayChoiceOf(DisplayRule::NewYearsDayOn31December);
constexpr DisplayChoice kToday = displayChoiceOf(DisplayRule::Today);
// Converts to an empty Listed, which is what a record that fits no rule gives.
constexpr std::nullopt_t kNotListed = std::nullopt;

struct CalendarCase {
  const char* today;  // MM-DD-YYYY, as the clock gives it
  const char* dateField;
  Listed expected;
};

// GoogleTest finds this by its parameter type; without it a failing row would be shown as raw
// bytes.
void PrintTo(const CalendarCase& row, std::ostream* out) {
  *out << "today " << row.today << ", record \"" << row.dateField << "\"";
}

class ClassificationCalendar : public ::testing::TestWithParam<CalendarCase> {};

TEST_P(ClassificationCalendar, ChoosesTheDisplayRuleOfTheRecord) {
  const CalendarCase& row = GetParam();
  EXPECT_EQ(classifyRecord(row.dateField, todayContextFrom(row.today)).listing, row.expected);
}

// On 15 May the rest of the month takes days before and after today and ignores the year: 05-02-89
// and 05-31-95 are both listed. Today and tomorrow do need the year, so 05-15-89 and 05-16-91 are
// not listed at all. Later months go by the month and not the year: 12-31-80 is listed, while
// 01-01-91 is not, because 01 comes before 05.
INSTANTIATE_TEST_SUITE_P(ClassificationOrdinaryDay, ClassificationCalendar,
                         ::testing::Values(CalendarCase{"05-15-1990", "05-15-90", kToday},
                                           CalendarCase{"05-15-1990", "05-16-90",
                                                        kTomorrowThisMonth},
                                           CalendarCase{"05-15-1990", "05-02-89", kRestOfMonth},
                                           CalendarCase{"05-15-1990", "05-31-95", kRestOfMonth},
                                           CalendarCase{"05-15-1990", "06-01-90", kLaterMonth},
                                           CalendarCase{"05-15-1990", "12-31-80", kLaterMonth},
                                           CalendarCase{"05-15-1990", "04-30-90", kNotListed},
                                           CalendarCase{"05-15-1990", "01-01-91", kNotListed},
                                           // Today's or tomorrow's month and day in another year.
                                           CalendarCase{"05-15-1990", "05-15-89", kNotListed},
                                           CalendarCase{"05-15-1990", "05-16-91", kNotListed}));

// On the last day the rest of the current month is no longer listed, so 05-30 and 05-01 drop out.
// The 1st of the next month counts as tomorrow whatever its year, as 06-01-85 shows.
INSTANTIATE_TEST_SUITE_P(
    ClassificationLastDayOfA31DayMonth, ClassificationCalendar,
    ::testing::Values(CalendarCase{"05-31-1990", "05-31-90", kToday},
                      CalendarCase{"05-31-1990", "06-01-90", kNextFirstOnThe31st},
                      CalendarCase{"05-31-1990", "06-01-85", kNextFirstOnThe31st},
                      CalendarCase{"05-31-1990", "06-15-90", kLaterMonthFromMonthEnd},
                      // The 1st of a month after the next is listed plainly.
                      CalendarCase{"05-31-1990", "07-01-90", kLaterMonthFromMonthEnd},
                      CalendarCase{"05-31-1990", "12-01-90", kLaterMonthFromMonthEnd},
                      CalendarCase{"05-31-1990", "05-30-90", kNotListed},
                      CalendarCase{"05-31-1990", "05-01-90", kNotListed},
                      CalendarCase{"05-31-1990", "04-15-90", kNotListed}));

// April ends on the 30th, so 05-01 is tomorrow and gets the rule for the 30th. 04-31 is still
// matched by the ordinary tomorrow rule, since its day less 1 is 30, today's day.
INSTANTIATE_TEST_SUITE_P(
    ClassificationLastDayOfA30DayMonth, ClassificationCalendar,
    ::testing::Values(CalendarCase{"04-30-1990", "05-01-90", kNextFirstOnThe30th},
                      CalendarCase{"04-30-1990", "05-01-99", kNextFirstOnThe30th},
                      CalendarCase{"04-30-1990", "06-01-90", kLaterMonthFromMonthEnd},
                      CalendarCase{"04-30-1990", "05-15-90", kLaterMonthFromMonthEnd},
                      // A day that does not exist, the day after today.
                      CalendarCase{"04-30-1990", "04-31-90", kTomorrowThisMonth},
                      CalendarCase{"04-30-1990", "04-29-90", kNotListed},
                      CalendarCase{"11-30-1990", "12-01-90", kNextFirstOnThe30th},
                      CalendarCase{"11-30-1990", "12-02-90", kLaterMonthFromMonthEnd}));

// The 30th of a month with 31 days is an ordinary day: 06-01 is only a later month here, although
// 04-30 treats 05-01 as tomorrow.
INSTANTIATE_TEST_SUITE_P(ClassificationDayBeforeTheLastDay, ClassificationCalendar,
                         ::testing::Values(CalendarCase{"05-30-1990", "05-31-90",
                                                        kTomorrowThisMonth},
                                           CalendarCase{"05-30-1990", "05-01-90", kRestOfMonth},
                                           CalendarCase{"05-30-1990", "06-01-90", kLaterMonth}));

// The table gives February 28 days in leap years too, so the 28th already acts as the last day,
// and in 1992 as in 1990 the 29th is its tomorrow. The rules for the next 1st belong to the 30th
// and the 31st, so 03-01 is listed plainly from both the 28th and the 29th.
INSTANTIATE_TEST_SUITE_P(
    ClassificationFebruary, ClassificationCalendar,
    ::testing::Values(CalendarCase{"02-28-1990", "02-28-90", kToday},
                      CalendarCase{"02-28-1990", "02-29-90", kTomorrowThisMonth},
                      CalendarCase{"02-28-1992", "02-29-92", kTomorrowThisMonth},
                      CalendarCase{"02-28-1990", "03-01-90", kLaterMonthFromMonthEnd},
                      CalendarCase{"02-28-1990", "03-15-90", kLaterMonthFromMonthEnd},
                      CalendarCase{"02-28-1990", "02-27-90", kNotListed},
                      CalendarCase{"02-28-1990", "01-31-90", kNotListed},
                      // 29 February lists as the table's last day of the month does.
                      CalendarCase{"02-29-1992", "02-29-92", kToday},
                      CalendarCase{"02-29-1992", "02-30-92", kTomorrowThisMonth},
                      CalendarCase{"02-29-1992", "03-01-92", kLaterMonthFromMonthEnd},
                      CalendarCase{"02-29-1992", "12-25-92", kLaterMonthFromMonthEnd},
                      CalendarCase{"02-29-1992", "02-28-92", kNotListed},
                      CalendarCase{"02-29-1992", "02-15-92", kNotListed}));

// After December no month is later, so only New Year's Day can be listed ahead from the 31st. With
// today's year at 90 the record may say 90 or 91, but not 89. At the turn of the century 00 is
// less than 99, and the record is not listed.
INSTANTIATE_TEST_SUITE_P(ClassificationEndOfYear, ClassificationCalendar,
                         ::testing::Values(CalendarCase{"12-30-1990", "12-15-90", kRestOfMonth},
                                           CalendarCase{"12-30-1990", "12-31-90",
                                                        kTomorrowThisMonth},
                                           CalendarCase{"12-30-1990", "01-15-91", kNotListed},
                                           CalendarCase{"12-31-1990", "12-31-90", kToday},
                                           CalendarCase{"12-31-1990", "01-01-90", kNewYearsDay},
                                           CalendarCase{"12-31-1990", "01-01-91", kNewYearsDay},
                                           CalendarCase{"12-31-1990", "01-01-89", kNotListed},
                                           CalendarCase{"12-31-1990", "01-02-91", kNotListed},
                                           CalendarCase{"12-31-1990", "12-30-90", kNotListed},
                                           CalendarCase{"12-31-1999", "01-01-00", kNotListed}));

// The record's year is read from character 7 to the end, here "1990", while today's is the two
// characters "90". Today and tomorrow therefore do not match, but rules that ignore the year still
// do, and New Year's Day accepts 1990 because it is not below 90.
INSTANTIATE_TEST_SUITE_P(ClassificationFourDigitYears, ClassificationCalendar,
                         ::testing::Values(CalendarCase{"05-15-1990", "05-15-1990", kNotListed},
                                           CalendarCase{"05-15-1990", "05-16-1990", kNotListed},
                                           CalendarCase{"05-15-1990", "05-20-1990", kRestOfMonth},
                                           CalendarCase{"05-31-1990", "06-01-1990",
                                                        kNextFirstOnThe31st},
                                           CalendarCase{"12-31-1990", "01-01-1990", kNewYearsDay}));

// Text that is no number reads as 0, so a day of "xx" becomes -1 after the subtraction and no rule
// takes it. "Dentist" fails in the same way: its month text "De" sorts after "05", but its day is
// read from "tist".
INSTANTIATE_TEST_SUITE_P(
    ClassificationMalformedFields, ClassificationCalendar,
    ::testing::Values(CalendarCase{"05-15-1990", "", kNotListed},
                      CalendarCase{"05-15-1990", "05", kNotListed},
                      CalendarCase{"05-15-1990", "05-", kNotListed},
                      CalendarCase{"05-15-1990", "05-xx-90", kNotListed},
                      CalendarCase{"05-15-1990", "06-xx-90", kNotListed},
                      CalendarCase{"05-15-1990", "Dentist", kNotListed},
                      CalendarCase{"05-31-1990", "06-xx-90", kNotListed},
                      // A day piece beyond the float range is a day of the month all the same.
                      CalendarCase{"05-15-1990", "06-1E50", kLaterMonth},
                      // On the 30th the test on the next month's number lets through any
                      // smaller month number of a later month text.
                      CalendarCase{"04-30-1990", "5 -01-90", kNextFirstOnThe30th},
                      CalendarCase{"04-30-1990", "xx-01-90", kNextFirstOnThe30th},
                      // On the 31st the next month's number must match exactly: a later month
                      // text with a smaller number is no tomorrow.
                      CalendarCase{"05-31-1990", "1 -01-90", kLaterMonthFromMonthEnd},
                      // Only the characters 4 on are read as the day.
                      CalendarCase{"05-15-1990", "05-20", kRestOfMonth}));

// The day piece is three characters long and keeps its hyphen, "31-", in the same shape as the
// record's piece, so the two can be compared as text. The year is the last two digits only. The
// month end offset is the day less the table's length, 31 - 31 = 0, and that sets the flag.
TEST(ClassificationToday, TakesTheDateApartByPosition) {
  const TodayContext today = todayContextFrom("05-31-1990");
  EXPECT_EQ(today.todayText, "05-31-1990");
  EXPECT_EQ(today.todayMonthText, "05");
  EXPECT_EQ(today.todayMonthDay, "05-31");
  EXPECT_EQ(today.todayDayPart, "31-");
  EXPECT_EQ(today.todayDayNumber, 31);
  EXPECT_EQ(today.todayYearText, "90");
  EXPECT_EQ(today.todayYearNumber, 90);
  EXPECT_EQ(today.todayMonthNumber, 5);
  EXPECT_EQ(today.nextMonthNumber, 6);
  EXPECT_EQ(today.daysInMonth, 31);
  EXPECT_EQ(today.monthEndOffset, 0);
  EXPECT_EQ(today.lastDayFlag, 1);
}

TEST(ClassificationToday, MonthEndFromTheTableOfMonthLengths) {
  struct Row {
    const char* today;
    float daysInMonth;
    float monthEndOffset;
    float lastDayFlag;
  };
  // The offset is today's day less the length of the month: 15 - 31 = -16 and 29 - 30 = -1 leave
  // the flag at 0. On 29 February it is 29 - 28 = 1, past the end of the table's month, and the
  // flag is set just as it is for 0.
  const Row rows[] = {
      {"05-15-1990", 31, -16, 0}, {"04-30-1990", 30, 0, 1}, {"02-28-1992", 28, 0, 1},
      {"02-29-1992", 28, 1, 1},   {"12-31-1990", 31, 0, 1}, {"11-29-1990", 30, -1, 0},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.today);
    const TodayContext today = todayContextFrom(row.today);
    EXPECT_EQ(today.daysInMonth, row.daysInMonth);
    EXPECT_EQ(today.monthEndOffset, row.monthEndOffset);
    EXPECT_EQ(today.lastDayFlag, row.lastDayFlag);
  }
}

TEST(ClassificationToday, FollowsTheDateTextOfEachRecord) {
  // One context is carried through all the updates, as when records are read one after another.
  TodayContext today;
  updateTodayContext(today, "12-25-2024");
  EXPECT_EQ(today.todayText, "12-25-2024");
  EXPECT_EQ(today.todayYearText, "24");
  // December gives 13 and does not wrap to 1, so no month from 01 to 12 counts as the next one.
  EXPECT_EQ(today.nextMonthNumber, 13);

  // The next record's reading: the same day keeps the same pieces, a new day replaces all.
  updateTodayContext(today, "12-25-2024");
  EXPECT_EQ(today.todayMonthDay, "12-25");
  // Month, day and year all change together, so a piece left over from the old date would show.
  // The numbers follow as well: 1 + 1 = 2 for the next month, and 31 - 31 = 0 sets the flag.
  updateTodayContext(today, "01-31-2025");
  EXPECT_EQ(today.todayText, "01-31-2025");
  EXPECT_EQ(today.todayMonthDay, "01-31");
  EXPECT_EQ(today.todayYearText, "25");
  EXPECT_EQ(today.nextMonthNumber, 2);
  EXPECT_EQ(today.lastDayFlag, 1);
}

TEST(ClassificationRecord, PiecesOfWellFormedAndShortFields) {
  const RecordDatePieces full = recordDatePiecesFrom("06-01-90");
  EXPECT_EQ(full.recordMonthText, "06");
  EXPECT_EQ(full.recordMonthNumber, 6);
  EXPECT_EQ(full.recordMonthDay, "06-01");
  EXPECT_EQ(full.recordDayPart, "01-");
  // The day is kept less 1, so that a record for tomorrow carries today's day number; for the 1st
  // that is 0.
  EXPECT_EQ(full.recordDayMinusOne, 0);
  EXPECT_EQ(full.recordYearText, "90");
  EXPECT_EQ(full.recordYearNumber, 90);

  const RecordDatePieces empty = recordDatePiecesFrom("");
  EXPECT_EQ(empty.recordMonthText, "");
  EXPECT_EQ(empty.recordDayPart, "");
  // An empty day reads as 0 and gives -1. This is how a field without a day can be told from the
  // 1st, which gives 0.
  EXPECT_EQ(empty.recordDayMinusOne, -1);
  EXPECT_EQ(empty.recordYearText, "");
  EXPECT_EQ(empty.recordYearNumber, 0);

  // The year runs to the end of the field, so four digits are kept whole and not cut to two.
  EXPECT_EQ(recordDatePiecesFrom("05-15-1990").recordYearText, "1990");
}

// Pieces whose positions lie partly or wholly past the end of the field are cut short or empty.
TEST(ClassificationRecord, PiecesPastTheEndOfTheField) {
  struct Row {
    std::string dateField;
    std::string_view monthText;
    std::string_view monthDay;
    std::string_view dayPart;
    float dayMinusOne;
    std::string_view yearText;
  };
  // The fields grow towards the full layout one or two characters at a time. The day piece holds
  // characters 4 to 6, so "05-1" gives "1" and a day less 1 of 0, and "05-15-" gives "15-". A year
  // appears only once there is a character 7, as in the last row.
  const Row rows[] = {
      {"0", "0", "0", "", -1, ""},
      {"05", "05", "05", "", -1, ""},
      {"05-", "05", "05-", "", -1, ""},
      {"05-1", "05", "05-1", "1", 0, ""},
      {"05-15", "05", "05-15", "15", 14, ""},
      {"05-15-", "05", "05-15", "15-", 14, ""},
      {"05-15-9", "05", "05-15", "15-", 14, "9"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.dateField);
    const RecordDatePieces record = recordDatePiecesFrom(row.dateField);
    EXPECT_EQ(record.recordMonthText, row.monthText);
    EXPECT_EQ(record.recordMonthDay, row.monthDay);
    EXPECT_EQ(record.recordDayPart, row.dayPart);
    EXPECT_EQ(record.recordDayMinusOne, row.dayMinusOne);
    EXPECT_EQ(record.recordYearText, row.yearText);
  }
}

// The record's numbers as they are defined: characters 1-2, 4 to the end less 1, and 7 to the end
// read by numericValue, or the failure of the first reading that fails.
std::string numbersByDefinition(std::string_view field) {
  try {
    // Each reading is narrowed to single precision. For the day the 1 is taken off before the
    // narrowing, not after it. The readings stand in a braced list, which is evaluated from left
    // to right, so the first one to fail decides the failure number.
    const auto number = [](std::string_view text) { return singlePrecision(numericValue(text)); };
    return testing::PrintToString(
        std::vector<float>{number(field.substr(0, 2)),
                           singlePrecision(numericValue(midView(field, 4, kRestOfText)) - 1),
                           number(midView(field, 7, kRestOfText))});
  } catch (const Failure& failure) {
    // A failure becomes text like the numbers do, so one comparison covers both outcomes.
    return "failure " + std::to_string(failure.number());
  }
}

// The same three numbers in the same order and the same text form as numbersByDefinition, but
// taken from recordDatePiecesFrom. The two results can then be compared directly.
std::string numbersOfPieces(std::string_view field) {
  try {
    const RecordDatePieces record = recordDatePiecesFrom(field);
    return testing::PrintToString(std::vector<float>{
        record.recordMonthNumber, record.recordDayMinusOne, record.recordYearNumber});
  } catch (const Failure& failure) {
    return "failure " + std::to_string(failure.number());
  }
}

// Fields in the MM-DD-YY layout are read in one step: every value of each two-digit piece, and
// every byte at each of the eight places, give the numbers (or the failure) of the definition.
TEST(ClassificationRecord, NumbersOfFieldsInAndNearTheLayoutAreThoseOfTheDefinition) {
  std::vector<std::string> fields;
  // Gives 300 fields: each value from 00 to 99 once as the month, once as the day and once as the
  // year, whether or not such a date exists.
  for (int value = 0; value < 100; ++value) {
    const std::string digits{static_cast<char>('0' + value / 10),
                             static_cast<char>('0' + value % 10)};
    fields.push_back(digits + "-25-90");
    fields.push_back("12-" + digits + "-90");
    fields.push_back("12-25-" + digits);
  }
  // Gives 8 x 256 = 2,048 fields, each with one byte replaced, including the hyphens. A zero byte
  // stays inside the field, because std::string keeps its own length.
  for (std::size_t place = 0; place < 8; ++place) {
    for (int byte = 0; byte < 256; ++byte) {
      std::string field = "12-25-90";
      field[place] = static_cast<char>(byte);
      fields.push_back(field);
    }
  }
  // One character too few or too many, and a blank or a sign in the place of a digit: close enough
  // to the layout to be mistaken for it.
  for (const char* other : {"12-25-9", "12-25-900", "12-25-90 ", " 2-25-90", "12-25-9%"}) {
    fields.emplace_back(other);
  }
  for (const std::string& field : fields) {
    // The field is printed with escapes, since many of these hold bytes that could not be read in
    // the message.
    SCOPED_TRACE(testing::PrintToString(field));
    EXPECT_EQ(numbersOfPieces(field), numbersByDefinition(field));
  }
}

// Every date of a leap year against a grid of records, well formed and not.
class ClassificationGrid : public ::testing::Test {
 protected:
  static std::vector<std::string> todays() {
    std::vector<std::string> dates;
    for (int month = 1; month <= 12; ++month) {
      for (int day = 1; day <= 31; ++day) {
        const float length = monthLength(twoDigits(month));
        // 29 February is let in by hand because the table stops at 28. With it the list holds the
        // 366 days of 1992.
        if (day <= length || (month == 2 && day == 29)) {
          dates.push_back(twoDigits(month) + "-" + twoDigits(day) + "-1992");
        }
      }
    }
    return dates;
  }
  // Every month and day 00 to 32 in three years.
  static std::vector<std::string> wellFormedRecords() {
    std::vector<std::string> fields;
    for (int month = 1; month <= 12; ++month) {
      for (int day = 0; day <= 32; ++day) {
        // The year before today's, the same year and the year after, as todays() uses 1992. Day 00
        // and days past the end of a month are wanted too, which makes 12 x 33 x 3 = 1,188
        // records.
        for (const char* year : {"91", "92", "93"}) {
          fields.push_back(twoDigits(month) + "-" + twoDigits(day) + "-" + year);
        }
      }
    }
    return fields;
  }
  static std::vector<std::string> allRecords() {
    std::vector<std::string> fields = wellFormedRecords();
    // Adds an empty and a cut-off field, a month that is no number, a four-digit year, a month
    // past December and a month of one digit, which moves all later pieces one place.
    for (const char* odd : {"", "12", "01-", "xx-01-92", "01-01-1992", "13-01-92", "1-01-92"}) {
      fields.emplace_back(odd);
    }
    return fields;
  }
  static std::string twoDigits(int number) {
    // Right for 0 to 99 only: 7 gives "07" and 32 gives "32", while a larger number would give a
    // first character that is no digit.
    return std::string{static_cast<char>('0' + number / 10), static_cast<char>('0' + number % 10)};
  }
};

// Asks each rule by itself instead of calling classifyRecord, whose single listing could not show
// that two rules hold at once. Today's pieces are taken once for each day, and the records are
// taken apart anew against each of them.
TEST_F(ClassificationGrid, AtMostOneDisplayRuleHolds) {
  const std::vector<std::string> fields = allRecords();
  for (const std::string& todayText : todays()) {
    const TodayContext today = todayContextFrom(todayText);
    for (const std::string& field : fields) {
      const RecordDatePieces record = recordDatePiecesFrom(field);
      int holding = 0;
      for (const DisplayChoice& choice : kDisplayRules) {
        holding += displayRuleHolds(choice.rule, today, record) ? 1 : 0;
      }
      // ASSERT ends the test at the first clash, since one fault could otherwise be reported for a
      // great many pairs.
      ASSERT_LE(holding, 1) << "today " << todayText << ", record " << field;
    }
  }
}

// From the table's last day of the month on, every record of a later month with a day number
// is listed: tomorrow's with the tomorrow mark, all others plainly.
TEST_F(ClassificationGrid, FromTheLastDayEveryLaterMonthIsListed) {
  const std::vector<std::string> fields = wellFormedRecords();
  for (const std::string& todayText : todays()) {
    const TodayContext today = todayContextFrom(todayText);
    // Leaves 13 days: the last day of each month by the table, and 29 February beside the 28th. On
    // 31 December no record passes the next test, so that day checks nothing.
    if (today.lastDayFlag != 1) {
      continue;
    }
    for (const std::string& field : fields) {
      const RecordDatePieces record = recordDatePiecesFrom(field);
      // The months are compared as text, which agrees with their order as numbers because both
      // always have two digits here. The second condition drops day 00, whose value less 1 is -1.
      const bool laterMonthWithDay =
          record.recordMonthText > today.todayMonthText && record.recordDayMinusOne >= 0;
      if (!laterMonthWithDay) {
        continue;
      }
      const Listed listed = classifyRecord(field, today).listing;
      // Must be an ASSERT, because the listing is dereferenced below.
      ASSERT_TRUE(listed.has_value()) << "today " << todayText << ", record " << field;
      // Worked out here without asking for the rule. On 30 April the record 05-01-93 has the day
      // "01-" and month 5 = 4 + 1, so it gets the tomorrow mark in spite of its year, while
      // 05-02-93 is plain. The limit of 30 keeps February out: on the 28th or the 29th, 03-01 is
      // expected to be plain.
      const bool isTomorrow = record.recordDayPart == "01-" &&
                              record.recordMonthNumber == today.todayMonthNumber + 1 &&
                              today.todayDayNumber >= 30;
      EXPECT_EQ(listed->form, isTomorrow ? DisplayForm::TomorrowMark : DisplayForm::Plain)
          << "today " << todayText << ", record " << field;
    }
  }
}

}  // namespace
}  // namespace vemra
