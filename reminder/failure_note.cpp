/*
 * Turns a failure and the place it struck into one line of text, chosen first by the run's stage
 * and then, for field reads and the menu, by the failure's kind. The findings on the file are only
 * read here, so the caller fills them in beforehand.
 */
#include "reminder/failure_note.h"

namespace vemra {

namespace {

constexpr const char* kFileName = "app.txt";

std::string numbered(const Failure& failure) {
  return std::string(failure.what()) + " (" + std::to_string(failure.number()) + ")";
}

std::string recordNumber(const RunPlace& place) {
  return "record " + std::to_string(place.record);
}

// The easiest slip: one blank line at the end of the file is read as one more date. The date
// comes from the file's last line that can hold one.
std::string dateWithoutNote(const RunPlace& place, const std::string& date) {
  const std::string line = "line " + std::to_string(place.file.lastLine);
  const std::string& text = place.file.lastLineText;
  // Tested before the blank date: the parser drops bytes 0 from an unquoted field, so a last line
  // of NULs alone also leaves the date empty.
  if (place.file.lastLineHasNul) {
    return std::string(kFileName) + " ends in NUL bytes, which are no appointment: " + line +
           ", \"" + text + "\" (delete them)";
  }
  const std::string start = std::string(kFileName) + " ends in a date without its note: " + line;
  if (date.empty()) {
    return start + " is blank (delete the blank line at the end of the file)";
  }
  // The parser trims outer spaces of an unquoted field, so a space here lies inside it: "01-04-27
  // Dentist" lacks its comma, while "5pm", left over from "01-04-27,Dentist, 5pm", calls for
  // quotes.
  const bool commaMissing = date.find_first_of("\t; ") != std::string::npos;
  return start + ", \"" + text + "\" (" +
         (commaMissing ? "put a comma between the date and the note"
                       : "give it its note, and put a note that holds a comma in double quotes") +
         ")";
}

std::string fieldName(RunStage stage) {
  return stage == RunStage::ReadingADate ? "date" : "note";
}

std::string fieldFailure(const Failure& failure, const RunPlace& place, const RunValues& values) {
  // Comes before the failure's kind, since the encoding accounts for whatever went wrong in a
  // field.
  if (place.file.encoding != FileEncoding::Plain) {
    return utf16Note(place.file.encoding);
  }
  const bool readingDate = place.stage == RunStage::ReadingADate;
  if (failure.kind() == FailureKind::InputPastEndOfFile) {
    return readingDate ? std::string(kFileName) + " ends in spaces where the date of " +
                             recordNumber(place) + " would be (delete them)"
                       : dateWithoutNote(place, values.record.dateField);
  }
  const std::string field = "the " + fieldName(place.stage) + " of " + recordNumber(place);
  // The parser throws this kind for a field over kLongestField; the figure in the text repeats
  // that constant and must change with it.
  if (failure.kind() == FailureKind::IllegalFunctionCall) {
    return std::string(kFileName) + ": " + field +
           " is longer than 32767 bytes, the most a field holds";
  }
  return std::string(kFileName) + ": " + numbered(failure) + " in " + field;
}

}  // namespace

std::string failureNote(const Failure& failure, const RunPlace& place, const RunValues& values) {
  switch (place.stage) {
    case RunStage::ReadingADate:
    case RunStage::ReadingANote:
      return fieldFailure(failure, place, values);
    case RunStage::HandlingARecord:
      return std::string(kFileName) + ": " + numbered(failure) + " in " + recordNumber(place);
    case RunStage::InTheMenu:
      // Only the reading of the key as a number refuses a text.
      if (failure.kind() == FailureKind::TypeMismatch) {
        return "the menu's key \"" + values.menuChoice +
               "\" is not a number (1 exits, 2 starts the companion program)";
      }
      return numbered(failure);
    case RunStage::OpeningTheFile:
      return numbered(failure);
  }
  // Reached only by a stage value outside the enumerators, as each case returns.
  return numbered(failure);
}

}  // namespace vemra
