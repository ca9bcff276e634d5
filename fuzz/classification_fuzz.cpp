// The classification fed real dates for today and arbitrary date fields. At most one display rule
// holds and the classification lists the record by it; the Christmas and later-year findings
// follow from the texts; a record of today's own date is today's; the pieces are views into the
// field, and their numbers are the readings of those pieces; a context brought up to a new date
// equals a fresh one; and the only failures are the ones numericValue gives.
#include <fuzzer/FuzzedDataProvider.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <optional>
#include <string>
#include <string_view>

#include "console/failure.h"
#include "console/text_values.h"
#include "fuzz/fuzz_check.h"
#include "reminder/classification.h"
#include "reminder/single_precision.h"

namespace {

using vemra::fuzz::require;

// For the years dateFrom draws, 1980 to 2099, the century rule matters only for 2000, which 400
// divides, so it keeps its 29 February.
bool isLeapYear(int year) {
  return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
}

// The month must be 1 to 12, since month - 1 indexes the table directly.
int daysIn(int month, int year) {
  constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  return month == 2 && isLeapYear(year) ? 29 : kDays[month - 1];
}

struct Date {
  int month;
  int day;
  int year;
};

// Year and month are drawn before the day because they set its upper limit: February 2023 allows 1
// to 28, February 2024 allows 1 to 29. Once the input has run out, each draw gives its lowest
// value, so the date becomes 1 January 1980.
Date dateFrom(FuzzedDataProvider& input) {
  Date date{};
  date.year = input.ConsumeIntegralInRange(1980, 2099);
  date.month = input.ConsumeIntegralInRange(1, 12);
  date.day = input.ConsumeIntegralInRange(1, daysIn(date.month, date.year));
  return date;
}

// MM-DD-YYYY, as the clock gives today's date.
std::string todayText(const Date& date) {
  char text[16];
  std::snprintf(text, sizeof text, "%02d-%02d-%04d", date.month, date.day, date.year);
  return text;
}

// MM-DD-YY, as a record is written.
std::string recordText(const Date& date) {
  char text[16];
  // The century is lost here: 1980 and 2080 both end in "80", and 2005 ends in "05".
  std::snprintf(text, sizeof text, "%02d-%02d-%02d", date.month, date.day, date.year % 100);
  return text;
}

// A field left out of this comparison could go stale in updateTodayContext without the fuzz target
// noticing.
bool sameContext(const vemra::TodayContext& a, const vemra::TodayContext& b) {
  return a.todayText == b.todayText && a.todayMonthText == b.todayMonthText &&
         a.todayMonthDay == b.todayMonthDay && a.todayDayPart == b.todayDayPart &&
         a.todayDayNumber == b.todayDayNumber && a.todayYearText == b.todayYearText &&
         a.todayYearNumber == b.todayYearNumber && a.todayMonthNumber == b.todayMonthNumber &&
         a.nextMonthNumber == b.nextMonthNumber && a.daysInMonth == b.daysInMonth &&
         a.monthEndOffset == b.monthEndOffset && a.lastDayFlag == b.lastDayFlag;
}

// An empty piece passes wherever it points, because midView returns a default view, with no
// address inside the field, when the start lies past the end.
bool viewsInto(std::string_view piece, std::string_view field) {
  return piece.empty() || (piece.data() >= field.data() &&
                           piece.data() + piece.size() <= field.data() + field.size());
}

// A Failure from a numeric reading leaves this function at once, so the checks after it are
// skipped for that field.
void checkRecord(std::string_view field, const vemra::TodayContext& today) {
  const vemra::RecordDatePieces record = vemra::recordDatePiecesFrom(field);
  for (const std::string_view piece : {record.recordMonthText, record.recordMonthDay,
                                       record.recordDayPart, record.recordYearText}) {
    require(viewsInto(piece, field), "the record's pieces are views into its field");
  }
  const auto numberOf = [](std::string_view text) {
    return vemra::singlePrecision(vemra::numericValue(text));
  };
  // For "03-15-24" the readings start at "03", "15-24" and "24"; the hyphen ends the second
  // number, so the day less one is 14. A field too short for a piece reads as 0 there, which makes
  // the day less one -1.
  require(record.recordMonthNumber == numberOf(vemra::leftView(field, 2)) &&
              record.recordDayMinusOne ==
                  vemra::singlePrecision(
                      vemra::numericValue(vemra::midView(field, 4, vemra::kRestOfText)) - 1) &&
              record.recordYearNumber == numberOf(vemra::midView(field, 7, vemra::kRestOfText)),
          "the record's numbers are the readings of its pieces");
  int holding = 0;
  std::optional<vemra::DisplayRule> rule;
  // The loop goes on after a match so that two rules holding together are counted; `rule` keeps
  // the last match, which is the sole one once the count is checked.
  for (const vemra::DisplayChoice& choice : vemra::kDisplayRules) {
    if (vemra::displayRuleHolds(choice.rule, today, record)) {
      ++holding;
      rule = choice.rule;
    }
  }
  require(holding <= 1, "at most one display rule holds");

  const vemra::Classification found = vemra::classifyRecord(field, today);
  require(found.listing.has_value() == rule.has_value(), "a record is listed when a rule holds");
  // Reading found.listing here relies on the check before it, which ties a listing to a rule that
  // holds.
  require(!rule || found.listing->rule == *rule, "the record is listed by the rule that holds");
  require(!found.listing || *found.listing == vemra::displayChoiceOf(found.listing->rule),
          "the listing is the rule's row of the table");
  require(found.christmasDay == today.todayText.starts_with("12-25"),
          "the Christmas finding is today being 25 December");
  require(found.laterYear == (record.recordYearNumber > today.todayYearNumber),
          "the later-year finding compares the year numbers");
}

// IllegalFunctionCall is not accepted: the counts and starts checkRecord passes are constants
// within range, so only the number readings may fail.
bool isNumericFailure(vemra::FailureKind kind) {
  return kind == vemra::FailureKind::Overflow || kind == vemra::FailureKind::TypeMismatch;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  FuzzedDataProvider input(data, size);
  Date today = dateFrom(input);
  vemra::TodayContext context = vemra::todayContextFrom(todayText(today));

  // This stands outside the try block, so a Failure for a well-formed date ends the run.
  const vemra::Classification own = vemra::classifyRecord(recordText(today), context);
  require(own.listing && own.listing->rule == vemra::DisplayRule::Today,
          "a record of today's date is today's");

  // The draw below takes a byte on each pass, so the loop ends even when the field drawn is empty.
  while (input.remaining_bytes() > 0) {
    if (input.ConsumeIntegralInRange(0, 15) == 0) {
      today = dateFrom(input);  // the date turns over between records
      // The context is carried over from earlier dates and updated in place, so values left from
      // the previous date show up against the fresh one.
      vemra::updateTodayContext(context, todayText(today));
      require(sameContext(context, vemra::todayContextFrom(todayText(today))),
              "a context brought up to a date equals a fresh one");
    }
    const std::string field = input.ConsumeRandomLengthString(40);
    try {
      checkRecord(field, context);
    } catch (const vemra::Failure& failure) {
      // An accepted failure drops only this field; the next one is checked against the same
      // context.
      require(isNumericFailure(failure.kind()), "the only failures are numericValue's");
    }
  }
  return 0;
}
