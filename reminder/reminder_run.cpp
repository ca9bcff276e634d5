#include "reminder/reminder_run.h"

#include "reminder/appointment_file.h"
#include "reminder/classification.h"
#include "reminder/closing_menu.h"
#include "reminder/failure_note.h"
#include "reminder/listing.h"
#include "reminder/missing_data_screen.h"
#include "reminder/run_values.h"
#include "reminder/title_row.h"
#include "reminder/title_screen.h"

namespace vemra {

namespace {

// Reads the current date once, for one record.
void readTodayContext(Console& console, TodayContext& today) {
  updateTodayContext(today, console.currentDateText());
}

// The flags only ever go from 0 to 1, and stay set for the rest of the run.
void raiseFlags(RunValues& values, const Classification& found) {
  if (found.christmasDay) {
    values.christmasFlag = 1;
  }
  if (found.laterYear) {
    values.pendingFlag = 1;
  }
}

// Reads the file record by record: each is counted, classified against the date of the moment
// (read again for every record, so a pause at the prompt across midnight meets the new day),
// listed when a display rule holds, and followed by the paging check.
void passRecords(Console& console, AppointmentFile& file, RunValues& values, RunPlace& place) {
  TodayContext today;
  // The test for the end of the file reads ahead, into the next record's date.
  place.stage = RunStage::ReadingADate;
  place.record = 1;
  while (!file.atEndOfFile()) {
    file.readField(values.record.dateField);
    place.stage = RunStage::ReadingANote;
    file.readField(values.record.noteField);
    place.stage = RunStage::HandlingARecord;
    values.recordsOnPage += 1;
    readTodayContext(console, today);
    const Classification found = classifyRecord(values.record.dateField, today);
    raiseFlags(values, found);
    if (found.listing) {
      writeListingLine(console, *found.listing, values.record);
    }
    pagingCheck(console, values);
    place.stage = RunStage::ReadingADate;
    place.record += 1;
  }
}

// After a pass through the whole file, a line for standard error at the end when the check would
// name lines of it: the screen lists only what it could read. A failure later replaces it.
void noteUnreadLines(Console& console, LineCheck& lines) {
  lines.finish();
  if (const std::string note = unreadLinesNote(lines.findings()); !note.empty()) {
    console.noteFailure(note);
  }
}

}  // namespace

void ReminderRun(Console& console) {
  RunValues values;
  AppointmentFile file(console);
  LineCheck lines(LineCheck::Keep::CountOnly);
  file.watchLines(lines);
  RunPlace place;

  // No trap is armed yet: a failure here ends the program with its report.
  try {
    startUp(console);
    drawTitleScreen(console);
    values.recordsOnPage = 0;
  } catch (const Failure& failure) {
    console.abortWith(failure);
  }

  // The error trap, armed from the opening of the file to the end of the run.
  try {
    file.openAppointmentFile();
    passRecords(console, file, values, place);
    noteUnreadLines(console, lines);
    place.stage = RunStage::InTheMenu;
    writeRecordCount(console, values.recordsOnPage);
    runClosingMenu(console, values);
  } catch (const Failure& failure) {
    // The screen names no cause; the line at the end does.
    lines.finish();
    place.file = lines.findings();
    console.noteFailure(failureNote(failure, place, values));
    showMissingDataScreen(console);
  }
}

}  // namespace vemra
