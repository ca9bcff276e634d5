#include "reminder/listing.h"

#include <string>

#include "console/text_values.h"
#include "reminder/screen_colours.h"
#include "reminder/title_row.h"

namespace vemra {

namespace {

constexpr int kMarkerColumn = 12;
constexpr int kPageLength = 10;
constexpr int kPromptRow = 24;
constexpr std::string_view kSpaceBar = " ";

// The date from the zone the cursor stands in, the note from the next zone after it.
void writeDateAndNote(Console& console, const AppointmentRecord& record) {
  console.printItem(record.dateField, PrintSeparator::NextZone);
  console.printItem(record.noteField, PrintSeparator::EndOfLine);
}

// The colour a form's line sets first, unless its rule writes it in the colour in force.
int ownColourOf(DisplayForm form) {
  switch (form) {
    case DisplayForm::Plain:
      return colour::kGreen;
    case DisplayForm::TomorrowMark:
      return colour::kYellow;
    case DisplayForm::NewYearMark:
      return colour::kBlinkingLightMagenta;
    case DisplayForm::TodayMark:
      return colour::kBrightWhite;
  }
  return colour::kGreen;
}

void writePlainLine(Console& console, const AppointmentRecord& record) {
  console.printItem("", PrintSeparator::NextZone);
  writeDateAndNote(console, record);
}

void writeTomorrowLine(Console& console, const AppointmentRecord& record) {
  console.tabTo(kMarkerColumn);
  console.printItem("+", PrintSeparator::NextZone);
  writeDateAndNote(console, record);
}

void writeNewYearLine(Console& console, const AppointmentRecord& record) {
  console.tabTo(kMarkerColumn);
  console.printItem("+", PrintSeparator::NextZone);
  console.printItem(record.dateField, PrintSeparator::NextZone);
  setColourOnBlack(console, colour::kGreen);
  console.printItem(record.noteField, PrintSeparator::EndOfLine);
}

void writeTodayLine(Console& console, const AppointmentRecord& record) {
  console.tabTo(kMarkerColumn);
  console.printItem("*", PrintSeparator::Stay);
  setColourOnBlack(console, colour::kBlinkingLightCyan);
  console.printItem("", PrintSeparator::NextZone);
  console.printItem(record.dateField, PrintSeparator::NextZone);
  setColourOnBlack(console, colour::kLightCyan);
  console.printItem(record.noteField, PrintSeparator::EndOfLine);
}

// The marker, date and note of a form, from the cursor to the end of the line.
void writeFormLine(Console& console, DisplayForm form, const AppointmentRecord& record) {
  switch (form) {
    case DisplayForm::Plain:
      writePlainLine(console, record);
      break;
    case DisplayForm::TomorrowMark:
      writeTomorrowLine(console, record);
      break;
    case DisplayForm::NewYearMark:
      writeNewYearLine(console, record);
      break;
    case DisplayForm::TodayMark:
      writeTodayLine(console, record);
      break;
  }
}

// One turn of the prompt: the prompt, one poll of the keyboard, the count and the clock.
std::string promptTurn(Console& console, float recordsOnPage) {
  printInColourAt(console, kPromptRow, 15, colour::kGreen, "Press any key for more ",
                  PrintSeparator::Stay);
  std::string promptKey = console.pollKey();
  writeRecordCount(console, recordsOnPage);
  writeClock(console);
  return promptKey;
}

std::string waitAtPrompt(Console& console, float recordsOnPage) {
  std::string promptKey;
  while (promptKey.empty()) {
    promptKey = promptTurn(console, recordsOnPage);
  }
  return promptKey;
}

// A cleared page headed by the date; its first line begins at row 6, column 5.
void startContinuationPage(Console& console, RunValues& values) {
  values.recordsOnPage = 0;
  console.clearScreen();
  writeContinuationDate(console);
  writeContinuationHeading(console);
  console.moveCursor(6, 5);
}

}  // namespace

void writeListingLine(Console& console, const DisplayChoice& choice,
                      const AppointmentRecord& record) {
  if (choice.startColour == StartColour::Own) {
    setColourOnBlack(console, ownColourOf(choice.form));
  }
  writeFormLine(console, choice.form, record);
  if (choice.endColour == EndColour::Green) {
    setColourOnBlack(console, colour::kGreen);
  }
}

void pagingCheck(Console& console, RunValues& values) {
  if (values.recordsOnPage != kPageLength) {
    return;
  }
  const std::string promptKey = waitAtPrompt(console, values.recordsOnPage);
  // The space bar goes on without a new page; the count stays at ten, so no prompt comes again.
  if (compareText(promptKey, kSpaceBar) == TextOrder::Equal) {
    return;
  }
  startContinuationPage(console, values);
}

}  // namespace vemra
