// The run's values: everything the stages of one run share, owned by ReminderRun and zero or
// empty when the program starts. Nothing of them survives into another run.
#pragma once

#include <string>

#include "reminder/appointment_file.h"

namespace vemra {

struct RunValues {
  // Records read since the current listing page began, listed or not.
  float recordsOnPage = 0;
  // 1 once a record was classified on 25 December.
  float christmasFlag = 0;
  // 1 once a record of a later year than today's was classified.
  float pendingFlag = 0;
  // The record just read.
  AppointmentRecord record;
  // The key taken on the current turn of the closing menu.
  std::string menuChoice;
};

}  // namespace vemra
