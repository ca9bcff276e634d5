// Due-date classification: which records are listed, in which form, and the two findings that
// the closing menu shows as notes. Dates are taken apart by character position, compared as texts
// byte by byte and as single-precision numbers.
#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>

#include "console/text_values.h"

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

// The display rules, each named for the records it lists.
enum class DisplayRule {
  RestOfMonth,              // another day of this month, before the month's last day
  LaterMonthFromMonthEnd,   // a day of a later month, from the month's last day on
  LaterMonth,               // a day of a later month, before the month's last day
  TomorrowThisMonth,        // tomorrow within this month, with today's year text
  NextFirstOnThe30th,       // on the 30th of a 30-day month, the 1st of the next month
  NextFirstOnThe31st,       // on the 31st, the 1st of the next month
  NewYearsDayOn31December,  // on 31 December, 1 January of this or a later year
  Today,                    // today, with today's year text
};

// Whether a line sets its form's colour before it writes, or writes in the colour in force.
enum class StartColour { Own, InForce };
// Whether a line ends by setting green, or leaves the colour it last set in force.
enum class EndColour { Green, Own };

// A display rule with the form of its line and how the line leaves the colours around it.
struct DisplayChoice {
  DisplayRule rule;
  DisplayForm form;
  StartColour startColour;
  EndColour endColour;
  bool operator==(const DisplayChoice&) const = default;
};

// The display rules in their order of evaluation. The classification chooses a row, the listing
// writes the line as the row says.
inline constexpr std::array<DisplayChoice, 8> kDisplayRules{{
    {DisplayRule::RestOfMonth, DisplayForm::Plain, StartColour::Own, EndColour::Green},
    {DisplayRule::LaterMonthFromMonthEnd, DisplayForm::Plain, StartColour::Own, EndColour::Green},
    {DisplayRule::LaterMonth, DisplayForm::Plain, StartColour::InForce, EndColour::Green},
    {DisplayRule::TomorrowThisMonth, DisplayForm::TomorrowMark, StartColour::Own, EndColour::Green},
    {DisplayRule::NextFirstOnThe30th, DisplayForm::TomorrowMark, StartColour::Own, EndColour::Own},
    {DisplayRule::NextFirstOnThe31st, DisplayForm::TomorrowMark, StartColour::Own,
     EndColour::Green},
    {DisplayRule::NewYearsDayOn31December, DisplayForm::NewYearMark, StartColour::Own,
     EndColour::Green},
    {DisplayRule::Today, DisplayForm::TodayMark, StartColour::Own, EndColour::Green},
}};

// The row of the table for a rule.
constexpr const DisplayChoice& displayChoiceOf(DisplayRule rule) {
  for (const DisplayChoice& choice : kDisplayRules) {
    if (choice.rule == rule) {
      return choice;
    }
  }
  return kDisplayRules.front();
}

// What the classification finds for one record.
struct Classification {
  // The display rule that holds, if any: the record is then listed.
  std::optional<DisplayChoice> listing;
  // Today is 25 December.
  bool christmasDay = false;
  // The record's year number is greater than today's.
  bool laterYear = false;
};

TodayContext todayContextFrom(std::string todayText);
// Brings `today` up to the date text just read. The pieces are taken apart again only when the
// text differs from the one `today` holds: the result is the same as a fresh context, without
// the work for every record of a long file.
inline void updateTodayContext(TodayContext& today, std::string_view todayText) {
  if (!sameText(todayText, today.todayText)) {
    today = todayContextFrom(std::string(todayText));
  }
}

// The pieces view into `dateField`.
RecordDatePieces recordDatePiecesFrom(std::string_view dateField);

// Whether one display rule's conditions all hold. At most one rule holds for any record.
bool displayRuleHolds(DisplayRule rule, const TodayContext& today, const RecordDatePieces& record);

// Evaluates every rule for the record: the display rules and the two flag rules.
Classification classifyRecord(std::string_view dateField, const TodayContext& today);

}  // namespace vemra
