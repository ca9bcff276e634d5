// Due-date classification: which records are listed, in which form, and the two flags that the
// closing menu shows. Dates are taken apart by character position, compared as texts byte by
// byte and as single-precision numbers.
#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>

#include "console/console.h"
#include "reminder/run_values.h"

namespace vemra {

// The pieces of today's date (MM-DD-YYYY) that the rules compare.
struct TodayContext {
  std::string todayText;       // MM-DD-YYYY
  std::string todayMonthText;  // MM
  std::string todayMonthDay;   // MM-DD
  std::string todayDayPart;    // DD-
  float todayDayNumber = 0;
  std::string todayYearText;  // the last two digits of the year
  float todayYearNumber = 0;
  float todayMonthNumber = 0;
  float nextMonthNumber = 0;  // 13 in December
  float daysInMonth = 0;
  // 0 on the table's last day of the month, negative before it, 1 on 29 February.
  float monthEndOffset = 0;
  // 1 from the table's last day of the month on, 29 February included.
  float lastDayFlag = 0;
};

// The pieces of a record's date field (laid out MM-DD-YY), taken by position whatever it holds.
// The texts are views into the field, which must outlive them.
struct RecordDatePieces {
  std::string_view recordMonthText;  // characters 1-2
  float recordMonthNumber = 0;
  std::string_view recordMonthDay;  // characters 1-5
  std::string_view recordDayPart;   // characters 4-6
  // The number from character 4 on, less 1: -1 when the day is missing or not a number.
  float recordDayMinusOne = 0;
  std::string_view recordYearText;  // character 7 to the end
  float recordYearNumber = 0;
};

struct MonthLength {
  std::string_view monthText;
  float days;
};

// February has 28 days in every year.
inline constexpr std::array<MonthLength, 12> monthLengthTable{{
    {"01", 31},
    {"02", 28},
    {"03", 31},
    {"04", 30},
    {"05", 31},
    {"06", 30},
    {"07", 31},
    {"08", 31},
    {"09", 30},
    {"10", 31},
    {"11", 30},
    {"12", 31},
}};

// The days of a two-digit month text; 0 for a text that is no month of the table.
float monthLength(std::string_view monthText);

enum class DisplayForm { Plain, TomorrowMark, NewYearMark, TodayMark };

// The display rules. The listing needs the rule besides the form: C and F leave the colours
// differently from the other rules of their form.
enum class DisplayRule { A, B, C, D, F, H, I, J };

struct DisplayChoice {
  DisplayRule rule;
  DisplayForm form;
  bool operator==(const DisplayChoice&) const = default;
};

inline constexpr std::array<DisplayRule, 8> kDisplayRules{
    DisplayRule::A, DisplayRule::B, DisplayRule::C, DisplayRule::D,
    DisplayRule::F, DisplayRule::H, DisplayRule::I, DisplayRule::J};

constexpr DisplayForm displayFormOf(DisplayRule rule) {
  switch (rule) {
    case DisplayRule::A:
    case DisplayRule::B:
    case DisplayRule::C:
      return DisplayForm::Plain;
    case DisplayRule::D:
    case DisplayRule::F:
    case DisplayRule::H:
      return DisplayForm::TomorrowMark;
    case DisplayRule::I:
      return DisplayForm::NewYearMark;
    case DisplayRule::J:
      return DisplayForm::TodayMark;
  }
  return DisplayForm::Plain;
}

TodayContext todayContextFrom(std::string todayText);
// Reads the current date once, for one record, and brings `today` up to it. The pieces are taken
// apart again only when the date text differs from the one `today` holds: the result is the same
// as a fresh context, without the work for every record of a long file.
void readTodayContext(Console& console, TodayContext& today);

// The pieces view into `dateField`.
RecordDatePieces recordDatePiecesFrom(std::string_view dateField);

// Whether one display rule's conditions all hold. At most one rule holds for any record.
bool displayRuleHolds(DisplayRule rule, const TodayContext& today, const RecordDatePieces& record);

// Evaluates the rules A to J for the record: sets christmasFlag (E) and pendingFlag (G) in
// `values` where they hold, and gives the one display rule that holds with its form, if any.
std::optional<DisplayChoice> classifyRecord(std::string_view dateField, const TodayContext& today,
                                            RunValues& values);

}  // namespace vemra
