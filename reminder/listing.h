// The listing: one line per selected record in its display form, and the paging check that
// pauses the screen after every ten records read on a page.
#pragma once

#include "console/console.h"
#include "reminder/appointment_file.h"
#include "reminder/classification.h"
#include "reminder/run_values.h"

namespace vemra {

// Writes the record's line at the cursor. Rule C writes in the colour in force; rule F leaves
// yellow in force; every other rule leaves green.
void writeListingLine(Console& console, DisplayChoice choice, const AppointmentRecord& record);

// When ten records have been read on the page: shows the prompt with the count and a running
// clock until a key comes, then starts a continuation page unless the key is the space bar.
void pagingCheck(Console& console, RunValues& values);

}  // namespace vemra
