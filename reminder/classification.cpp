#include "reminder/classification.h"

#include <cstddef>
#include <optional>
#include <utility>

#include "console/text_values.h"
#include "reminder/single_precision.h"

namespace vemra {

namespace {

bool textBefore(std::string_view a, std::string_view b) {
  return compareText(a, b) == TextOrder::Less;
}

float numberIn(std::string_view text) {
  return singlePrecision(numericValue(text));
}

bool isDigit(char c) {
  return c >= '0' && c <= '9';
}

// MM-DD-YY exactly, digits where the layout has them: the form of nearly every record.
bool isLaidOutAsDate(std::string_view field) {
  return field.size() == 8 && field[2] == '-' && field[5] == '-' && isDigit(field[0]) &&
         isDigit(field[1]) && isDigit(field[3]) && isDigit(field[4]) && isDigit(field[6]) &&
         isDigit(field[7]);
}

float twoDigitsAt(std::string_view text, std::size_t at) {
  return static_cast<float>((text[at] - '0') * 10 + (text[at + 1] - '0'));
}

bool dayIsNumbered(const RecordDatePieces& record) {
  return record.recordDayMinusOne > -1;
}

bool inLaterMonth(const TodayContext& today, const RecordDatePieces& record) {
  return textBefore(today.todayMonthText, record.recordMonthText);
}

bool isTodaysMonthDay(const TodayContext& today, const RecordDatePieces& record) {
  return sameText(record.recordMonthDay, today.todayMonthDay);
}

bool isFirstOfMonth(const RecordDatePieces& record) {
  return sameText(record.recordDayPart, "01-");
}

// Another day of the current month, before the table's last day of the month.
bool restOfMonth(const TodayContext& today, const RecordDatePieces& record) {
  return !isTodaysMonthDay(today, record) && today.monthEndOffset < 1 &&
         sameText(today.todayMonthText, record.recordMonthText) && dayIsNumbered(record) &&
         today.lastDayFlag != 1 && record.recordDayMinusOne != today.todayDayNumber;
}

// On the 30th of a 30-day month, the 1st of the next month is tomorrow.
bool nextFirstOnThe30th(const TodayContext& today, const RecordDatePieces& record) {
  return today.daysInMonth == 30 && sameText(today.todayDayPart, "30-") &&
         inLaterMonth(today, record) && today.nextMonthNumber >= record.recordMonthNumber &&
         isFirstOfMonth(record);
}

// On the 31st, the 1st of the next month is tomorrow.
bool nextFirstOnThe31st(const TodayContext& today, const RecordDatePieces& record) {
  return inLaterMonth(today, record) && today.nextMonthNumber == record.recordMonthNumber &&
         isFirstOfMonth(record) && sameText(today.todayDayPart, "31-");
}

bool marksFirstOfNextMonthAsTomorrow(const TodayContext& today, const RecordDatePieces& record) {
  return nextFirstOnThe30th(today, record) || nextFirstOnThe31st(today, record);
}

// A day of a later month, from the table's last day of the month on. It leaves out only the
// record that is marked as tomorrow, so the 1st of any other later month is still listed.
bool laterMonthFromMonthEnd(const TodayContext& today, const RecordDatePieces& record) {
  return !isTodaysMonthDay(today, record) && inLaterMonth(today, record) && dayIsNumbered(record) &&
         today.lastDayFlag == 1 && !marksFirstOfNextMonthAsTomorrow(today, record);
}

// A day of a later month, before the table's last day of the month.
bool laterMonth(const TodayContext& today, const RecordDatePieces& record) {
  return !isTodaysMonthDay(today, record) && today.monthEndOffset < 1 &&
         inLaterMonth(today, record) && dayIsNumbered(record) && today.lastDayFlag != 1;
}

// Tomorrow within the current month, with today's two-digit year text.
bool tomorrowThisMonth(const TodayContext& today, const RecordDatePieces& record) {
  return sameText(today.todayMonthText, record.recordMonthText) && dayIsNumbered(record) &&
         record.recordDayMinusOne == today.todayDayNumber &&
         sameText(record.recordYearText, today.todayYearText);
}

bool isChristmasDay(const TodayContext& today) {
  return sameText(today.todayMonthDay, "12-25");
}

bool inLaterYear(const TodayContext& today, const RecordDatePieces& record) {
  return today.todayYearNumber < record.recordYearNumber;
}

// On 31 December, 1 January of this or a later year.
bool newYearsDayOn31December(const TodayContext& today, const RecordDatePieces& record) {
  return sameText(today.todayMonthDay, "12-31") && sameText(record.recordMonthDay, "01-01") &&
         record.recordYearNumber >= today.todayYearNumber;
}

// Today, with today's two-digit year text.
bool isToday(const TodayContext& today, const RecordDatePieces& record) {
  return isTodaysMonthDay(today, record) && sameText(record.recordYearText, today.todayYearText) &&
         dayIsNumbered(record) && record.recordDayMinusOne != today.todayDayNumber;
}

// The pieces and the rules are taken in one piece into classifyRecord, which runs for every record.
inline RecordDatePieces piecesOf(std::string_view dateField) {
  RecordDatePieces record;
  record.recordMonthText = leftView(dateField, 2);
  record.recordMonthDay = leftView(dateField, 5);
  record.recordDayPart = midView(dateField, 4, 3);
  record.recordYearText = midView(dateField, 7, kRestOfText);
  if (isLaidOutAsDate(dateField)) {
    // Each number is read from two digits that a hyphen or the end follows: it is those digits.
    record.recordMonthNumber = twoDigitsAt(dateField, 0);
    record.recordDayMinusOne = twoDigitsAt(dateField, 3) - 1;
    record.recordYearNumber = twoDigitsAt(dateField, 6);
  } else {
    record.recordMonthNumber = numberIn(record.recordMonthText);
    record.recordDayMinusOne =
        singlePrecision(numericValue(midView(dateField, 4, kRestOfText)) - 1);
    record.recordYearNumber = numberIn(record.recordYearText);
  }
  return record;
}

inline bool ruleHolds(DisplayRule rule, const TodayContext& today, const RecordDatePieces& record) {
  switch (rule) {
    case DisplayRule::RestOfMonth:
      return restOfMonth(today, record);
    case DisplayRule::LaterMonthFromMonthEnd:
      return laterMonthFromMonthEnd(today, record);
    case DisplayRule::LaterMonth:
      return laterMonth(today, record);
    case DisplayRule::TomorrowThisMonth:
      return tomorrowThisMonth(today, record);
    case DisplayRule::NextFirstOnThe30th:
      return nextFirstOnThe30th(today, record);
    case DisplayRule::NextFirstOnThe31st:
      return nextFirstOnThe31st(today, record);
    case DisplayRule::NewYearsDayOn31December:
      return newYearsDayOn31December(today, record);
    case DisplayRule::Today:
      return isToday(today, record);
  }
  return false;
}

// The first row of kDisplayRules whose rule holds, tried in the table's order. The rows are
// spelled out at compile time, so that each try is its own rule's test and no choice among rules.
template <std::size_t... Row>
std::optional<DisplayChoice> firstRuleThatHolds(const TodayContext& today,
                                                const RecordDatePieces& record,
                                                std::index_sequence<Row...> /*rows*/) {
  std::optional<DisplayChoice> found;
  const auto holds = [&](const DisplayChoice& choice) {
    if (ruleHolds(choice.rule, today, record)) {
      found = choice;
    }
    return found.has_value();
  };
  (holds(kDisplayRules[Row]) || ...);
  return found;
}

}  // namespace

float monthLength(std::string_view monthText) {
  for (const MonthLength& month : monthLengthTable) {
    if (sameText(monthText, month.monthText)) {
      return month.days;
    }
  }
  return 0;
}

TodayContext todayContextFrom(std::string todayText) {
  TodayContext today;
  today.todayMonthText = leftText(todayText, 2);
  today.todayMonthDay = leftText(todayText, 5);
  today.todayDayPart = midText(todayText, 4, 3);
  today.todayDayNumber = numberIn(midText(todayText, 4, kRestOfText));
  today.todayYearText = midText(todayText, 9, kRestOfText);
  today.todayYearNumber = numberIn(today.todayYearText);
  today.todayMonthNumber = numberIn(today.todayMonthText);
  today.nextMonthNumber = today.todayMonthNumber + 1;
  today.daysInMonth = monthLength(today.todayMonthText);
  today.monthEndOffset = today.todayDayNumber - today.daysInMonth;
  // A day past the table's last day (29 February) counts as the last day.
  today.lastDayFlag = today.monthEndOffset >= 0 ? 1 : 0;
  today.todayText = std::move(todayText);
  return today;
}

RecordDatePieces recordDatePiecesFrom(std::string_view dateField) {
  return piecesOf(dateField);
}

bool displayRuleHolds(DisplayRule rule, const TodayContext& today, const RecordDatePieces& record) {
  return ruleHolds(rule, today, record);
}

Classification classifyRecord(std::string_view dateField, const TodayContext& today) {
  const RecordDatePieces record = piecesOf(dateField);
  Classification found;
  found.christmasDay = isChristmasDay(today);
  found.laterYear = inLaterYear(today, record);
  found.listing =
      firstRuleThatHolds(today, record, std::make_index_sequence<kDisplayRules.size()>());
  return found;
}

}  // namespace vemra
