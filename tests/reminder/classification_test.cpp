#include "reminder/classification.h"

#include <gtest/gtest.h>

#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "tests/reminder/console_on_fakes.h"

namespace vemra {

// Printed names, so that a failing row says what it got.
void PrintTo(DisplayRule rule, std::ostream* out) {
  constexpr const char* kNames[] = {"A", "B", "C", "D", "F", "H", "I", "J"};
  *out << "rule " << kNames[static_cast<int>(rule)];
}
void PrintTo(const DisplayChoice& choice, std::ostream* out) {
  PrintTo(choice.rule, out);
  constexpr const char* kForms[] = {"Plain", "TomorrowMark", "NewYearMark", "TodayMark"};
  *out << " " << kForms[static_cast<int>(choice.form)];
}

namespace {

using Listed = std::optional<DisplayChoice>;

constexpr DisplayChoice kPlainA{DisplayRule::A, DisplayForm::Plain};
constexpr DisplayChoice kPlainB{DisplayRule::B, DisplayForm::Plain};
constexpr DisplayChoice kPlainC{DisplayRule::C, DisplayForm::Plain};
constexpr DisplayChoice kTomorrowD{DisplayRule::D, DisplayForm::TomorrowMark};
constexpr DisplayChoice kTomorrowF{DisplayRule::F, DisplayForm::TomorrowMark};
constexpr DisplayChoice kTomorrowH{DisplayRule::H, DisplayForm::TomorrowMark};
constexpr DisplayChoice kNewYearI{DisplayRule::I, DisplayForm::NewYearMark};
constexpr DisplayChoice kTodayJ{DisplayRule::J, DisplayForm::TodayMark};
constexpr std::nullopt_t kNotListed = std::nullopt;

struct CalendarCase {
  const char* today;  // MM-DD-YYYY, as the clock gives it
  const char* dateField;
  Listed expected;
};

void PrintTo(const CalendarCase& row, std::ostream* out) {
  *out << "today " << row.today << ", record \"" << row.dateField << "\"";
}

class ClassificationCalendar : public ::testing::TestWithParam<CalendarCase> {};

TEST_P(ClassificationCalendar, ChoosesTheDisplayRuleOfTheRecord) {
  const CalendarCase& row = GetParam();
  RunValues values;
  EXPECT_EQ(classifyRecord(row.dateField, todayContextFrom(row.today), values), row.expected);
}

INSTANTIATE_TEST_SUITE_P(ClassificationOrdinaryDay, ClassificationCalendar,
                         ::testing::Values(CalendarCase{"05-15-1990", "05-15-90", kTodayJ},
                                           CalendarCase{"05-15-1990", "05-16-90", kTomorrowD},
                                           CalendarCase{"05-15-1990", "05-02-89", kPlainA},
                                           CalendarCase{"05-15-1990", "05-31-95", kPlainA},
                                           CalendarCase{"05-15-1990", "06-01-90", kPlainC},
                                           CalendarCase{"05-15-1990", "12-31-80", kPlainC},
                                           CalendarCase{"05-15-1990", "04-30-90", kNotListed},
                                           CalendarCase{"05-15-1990", "01-01-91", kNotListed},
                                           // Today's or tomorrow's month and day in another year.
                                           CalendarCase{"05-15-1990", "05-15-89", kNotListed},
                                           CalendarCase{"05-15-1990", "05-16-91", kNotListed}));

INSTANTIATE_TEST_SUITE_P(ClassificationLastDayOfA31DayMonth, ClassificationCalendar,
                         ::testing::Values(CalendarCase{"05-31-1990", "05-31-90", kTodayJ},
                                           CalendarCase{"05-31-1990", "06-01-90", kTomorrowH},
                                           CalendarCase{"05-31-1990", "06-01-85", kTomorrowH},
                                           CalendarCase{"05-31-1990", "06-15-90", kPlainB},
                                           // The 1st of a month after the next is listed plainly.
                                           CalendarCase{"05-31-1990", "07-01-90", kPlainB},
                                           CalendarCase{"05-31-1990", "12-01-90", kPlainB},
                                           CalendarCase{"05-31-1990", "05-30-90", kNotListed},
                                           CalendarCase{"05-31-1990", "05-01-90", kNotListed},
                                           CalendarCase{"05-31-1990", "04-15-90", kNotListed}));

INSTANTIATE_TEST_SUITE_P(ClassificationLastDayOfA30DayMonth, ClassificationCalendar,
                         ::testing::Values(CalendarCase{"04-30-1990", "05-01-90", kTomorrowF},
                                           CalendarCase{"04-30-1990", "05-01-99", kTomorrowF},
                                           CalendarCase{"04-30-1990", "06-01-90", kPlainB},
                                           CalendarCase{"04-30-1990", "05-15-90", kPlainB},
                                           // A day that does not exist, the day after today.
                                           CalendarCase{"04-30-1990", "04-31-90", kTomorrowD},
                                           CalendarCase{"04-30-1990", "04-29-90", kNotListed},
                                           CalendarCase{"11-30-1990", "12-01-90", kTomorrowF},
                                           CalendarCase{"11-30-1990", "12-02-90", kPlainB}));

INSTANTIATE_TEST_SUITE_P(ClassificationDayBeforeTheLastDay, ClassificationCalendar,
                         ::testing::Values(CalendarCase{"05-30-1990", "05-31-90", kTomorrowD},
                                           CalendarCase{"05-30-1990", "05-01-90", kPlainA},
                                           CalendarCase{"05-30-1990", "06-01-90", kPlainC}));

INSTANTIATE_TEST_SUITE_P(
    ClassificationFebruary, ClassificationCalendar,
    ::testing::Values(CalendarCase{"02-28-1990", "02-28-90", kTodayJ},
                      CalendarCase{"02-28-1990", "02-29-90", kTomorrowD},
                      CalendarCase{"02-28-1992", "02-29-92", kTomorrowD},
                      CalendarCase{"02-28-1990", "03-01-90", kPlainB},
                      CalendarCase{"02-28-1990", "03-15-90", kPlainB},
                      CalendarCase{"02-28-1990", "02-27-90", kNotListed},
                      CalendarCase{"02-28-1990", "01-31-90", kNotListed},
                      // 29 February lists as the table's last day of the month does.
                      CalendarCase{"02-29-1992", "02-29-92", kTodayJ},
                      CalendarCase{"02-29-1992", "02-30-92", kTomorrowD},
                      CalendarCase{"02-29-1992", "03-01-92", kPlainB},
                      CalendarCase{"02-29-1992", "12-25-92", kPlainB},
                      CalendarCase{"02-29-1992", "02-28-92", kNotListed},
                      CalendarCase{"02-29-1992", "02-15-92", kNotListed}));

INSTANTIATE_TEST_SUITE_P(ClassificationEndOfYear, ClassificationCalendar,
                         ::testing::Values(CalendarCase{"12-30-1990", "12-15-90", kPlainA},
                                           CalendarCase{"12-30-1990", "12-31-90", kTomorrowD},
                                           CalendarCase{"12-30-1990", "01-15-91", kNotListed},
                                           CalendarCase{"12-31-1990", "12-31-90", kTodayJ},
                                           CalendarCase{"12-31-1990", "01-01-90", kNewYearI},
                                           CalendarCase{"12-31-1990", "01-01-91", kNewYearI},
                                           CalendarCase{"12-31-1990", "01-01-89", kNotListed},
                                           CalendarCase{"12-31-1990", "01-02-91", kNotListed},
                                           CalendarCase{"12-31-1990", "12-30-90", kNotListed},
                                           CalendarCase{"12-31-1999", "01-01-00", kNotListed}));

INSTANTIATE_TEST_SUITE_P(ClassificationFourDigitYears, ClassificationCalendar,
                         ::testing::Values(CalendarCase{"05-15-1990", "05-15-1990", kNotListed},
                                           CalendarCase{"05-15-1990", "05-16-1990", kNotListed},
                                           CalendarCase{"05-15-1990", "05-20-1990", kPlainA},
                                           CalendarCase{"05-31-1990", "06-01-1990", kTomorrowH},
                                           CalendarCase{"12-31-1990", "01-01-1990", kNewYearI}));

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
                      CalendarCase{"05-15-1990", "06-1E50", kPlainC},
                      // On the 30th the test on the next month's number lets through any
                      // smaller month number of a later month text.
                      CalendarCase{"04-30-1990", "5 -01-90", kTomorrowF},
                      CalendarCase{"04-30-1990", "xx-01-90", kTomorrowF},
                      // Only the characters 4 on are read as the day.
                      CalendarCase{"05-15-1990", "05-20", kPlainA}));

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

TEST(ClassificationToday, ReadsTheConsoleClockAndFollowsItsChanges) {
  testing::ConsoleOnFakes fakes;
  fakes.setToday(2024, 12, 25);
  TodayContext today;
  readTodayContext(fakes.console, today);
  EXPECT_EQ(today.todayText, "12-25-2024");
  EXPECT_EQ(today.todayYearText, "24");
  EXPECT_EQ(today.nextMonthNumber, 13);

  // Read again on the next record: the same day keeps the same pieces, a new day replaces all.
  readTodayContext(fakes.console, today);
  EXPECT_EQ(today.todayMonthDay, "12-25");
  fakes.setToday(2025, 1, 31);
  readTodayContext(fakes.console, today);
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
  EXPECT_EQ(full.recordDayMinusOne, 0);
  EXPECT_EQ(full.recordYearText, "90");
  EXPECT_EQ(full.recordYearNumber, 90);

  const RecordDatePieces empty = recordDatePiecesFrom("");
  EXPECT_EQ(empty.recordMonthText, "");
  EXPECT_EQ(empty.recordDayPart, "");
  EXPECT_EQ(empty.recordDayMinusOne, -1);
  EXPECT_EQ(empty.recordYearText, "");
  EXPECT_EQ(empty.recordYearNumber, 0);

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

struct FlagCase {
  const char* today;
  std::vector<const char*> dateFields;
  float christmasFlag;
  float pendingFlag;
};

void PrintTo(const FlagCase& row, std::ostream* out) {
  *out << "today " << row.today << ", " << row.dateFields.size() << " records";
}

class ClassificationFlags : public ::testing::TestWithParam<FlagCase> {};

TEST_P(ClassificationFlags, SetByAnyRecordListedOrNot) {
  const FlagCase& row = GetParam();
  const TodayContext today = todayContextFrom(row.today);
  RunValues values;
  for (const char* dateField : row.dateFields) {
    classifyRecord(dateField, today, values);
  }
  EXPECT_EQ(values.christmasFlag, row.christmasFlag);
  EXPECT_EQ(values.pendingFlag, row.pendingFlag);
}

INSTANTIATE_TEST_SUITE_P(ClassificationCases, ClassificationFlags,
                         ::testing::Values(FlagCase{"05-15-1990", {"05-15-90", "06-01-90"}, 0, 0},
                                           FlagCase{"12-25-1990", {"12-25-90"}, 1, 0},
                                           FlagCase{"12-25-1990", {"01-01-80"}, 1, 0},
                                           FlagCase{"12-24-1990", {"12-25-90"}, 0, 0},
                                           // Not listed, yet of a later year.
                                           FlagCase{"05-15-1990", {"03-10-91"}, 0, 1},
                                           FlagCase{"05-15-1990", {"05-15-1990"}, 0, 1},
                                           FlagCase{"05-15-1990", {"05-15-90", ""}, 0, 0},
                                           FlagCase{"12-31-1999", {"01-01-00"}, 0, 0},
                                           // Once set, a flag stays set.
                                           FlagCase{"12-25-1990", {"03-10-91", "05-15-90"}, 1, 1}));

// Every date of a leap year against a grid of records, well formed and not.
class ClassificationGrid : public ::testing::Test {
 protected:
  static std::vector<std::string> todays() {
    std::vector<std::string> dates;
    for (int month = 1; month <= 12; ++month) {
      for (int day = 1; day <= 31; ++day) {
        const float length = monthLength(twoDigits(month));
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
        for (const char* year : {"91", "92", "93"}) {
          fields.push_back(twoDigits(month) + "-" + twoDigits(day) + "-" + year);
        }
      }
    }
    return fields;
  }
  static std::vector<std::string> allRecords() {
    std::vector<std::string> fields = wellFormedRecords();
    for (const char* odd : {"", "12", "01-", "xx-01-92", "01-01-1992", "13-01-92", "1-01-92"}) {
      fields.emplace_back(odd);
    }
    return fields;
  }
  static std::string twoDigits(int number) {
    return std::string{static_cast<char>('0' + number / 10), static_cast<char>('0' + number % 10)};
  }
};

TEST_F(ClassificationGrid, AtMostOneDisplayRuleHolds) {
  const std::vector<std::string> fields = allRecords();
  for (const std::string& todayText : todays()) {
    const TodayContext today = todayContextFrom(todayText);
    for (const std::string& field : fields) {
      const RecordDatePieces record = recordDatePiecesFrom(field);
      int holding = 0;
      for (DisplayRule rule : kDisplayRules) {
        holding += displayRuleHolds(rule, today, record) ? 1 : 0;
      }
      ASSERT_LE(holding, 1) << "today " << todayText << ", record " << field;
    }
  }
}

// From the table's last day of the month on, every record of a later month with a day number
// is listed: tomorrow's marked by F or H, all others plainly by B.
TEST_F(ClassificationGrid, FromTheLastDayEveryLaterMonthIsListed) {
  const std::vector<std::string> fields = wellFormedRecords();
  for (const std::string& todayText : todays()) {
    const TodayContext today = todayContextFrom(todayText);
    if (today.lastDayFlag != 1) {
      continue;
    }
    for (const std::string& field : fields) {
      const RecordDatePieces record = recordDatePiecesFrom(field);
      const bool laterMonthWithDay =
          record.recordMonthText > today.todayMonthText && record.recordDayMinusOne >= 0;
      if (!laterMonthWithDay) {
        continue;
      }
      RunValues values;
      const Listed listed = classifyRecord(field, today, values);
      ASSERT_TRUE(listed.has_value()) << "today " << todayText << ", record " << field;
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
