// The line that names the cause of a failure the run's error trap took: what the user reads on
// standard error after the missing-data screen, which itself names no cause.
#pragma once

#include <string>

#include "console/failure.h"
#include "reminder/line_check.h"
#include "reminder/run_values.h"

namespace vemra {

// Where the run was when the failure came.
enum class RunStage { OpeningTheFile, ReadingADate, ReadingANote, HandlingARecord, InTheMenu };

struct RunPlace {
  RunStage stage = RunStage::OpeningTheFile;
  // The record of the file being read or handled, counted from 1 over the whole file.
  int record = 0;
  // What the check of the lines found in the bytes read so far: filled in when a failure is
  // taken, for the notes that name a line or the file's encoding.
  FileFindings file;
};

// Names the record and says how to mend the file where the file's content was the cause (a date
// left without its note, spaces at the end, a field too long); names the menu's key where that was
// it; and otherwise gives the failure's text and number, as a last resort.
std::string failureNote(const Failure& failure, const RunPlace& place, const RunValues& values);

}  // namespace vemra
