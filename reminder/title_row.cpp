/*
 * Writes the pieces of the title row: a lead text at a fixed column and, for the date and the
 * clock, a value the Console supplies at that moment. Both date forms go through writeDateAfter,
 * and all writers but the count set their colour through writeLightCyanAt, so the count's colour
 * depends on what was written before it.
 */
#include "reminder/title_row.h"

#include <string_view>

#include "reminder/screen_colours.h"

namespace vemra {

namespace {

constexpr int kTitleRow = 4;
constexpr int kDateColumn = 9;
constexpr int kHeadingColumn = 32;
// APPOINTMENTS fills columns 32 to 43, so on the title screen the count follows it directly.
constexpr int kCountColumn = 44;
constexpr int kClockColumn = 52;

void writeLightCyanAt(Console& console, int column, std::string_view text,
                      PrintSeparator separator) {
  printInColourAt(console, kTitleRow, column, colour::kLightCyan, text, separator);
}

void writeDateAfter(Console& console, std::string_view lead) {
  writeLightCyanAt(console, kDateColumn, lead, PrintSeparator::Stay);
  console.printItem(console.currentDateText(), PrintSeparator::EndOfLine);
}

}  // namespace

void writeTitleDate(Console& console) {
  writeDateAfter(console, "  Today is ");
}

void writeContinuationDate(Console& console) {
  writeDateAfter(console, "Today is ");
}

void writeTitleHeading(Console& console) {
  writeLightCyanAt(console, kHeadingColumn, "APPOINTMENTS", PrintSeparator::EndOfLine);
}

void writeContinuationHeading(Console& console) {
  writeLightCyanAt(console, kHeadingColumn, " Appointments; ", PrintSeparator::EndOfLine);
}

void writeRecordCount(Console& console, float recordsOnPage) {
  console.moveCursor(kTitleRow, kCountColumn);
  console.printItem(" = ", PrintSeparator::Stay);
  console.printNumber(recordsOnPage);
}

void writeClock(Console& console) {
  writeLightCyanAt(console, kClockColumn, "Time = ", PrintSeparator::Stay);
  console.printItem(console.currentTimeText(), PrintSeparator::EndOfLine);
}

}  // namespace vemra
