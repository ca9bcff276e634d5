// The listing: one line per selected record in its display form, and the paging check that
// pauses the screen after every ten records read on a page.
#pragma once

#include "console/console.h"
#include "reminder/appointment_file.h"
#include "reminder/classification.h"
#include "reminder/run_values.h"

namespace vemra {

// Writes the record's line at the cursor in the form of the choice, in the form's colours, with
// the colour in force before and after as the choice says.
void writeListingLine(Console& console, const DisplayChoice& choice,
                      const AppointmentRecord& record);

// When ten records have been read on the page: shows the prompt with the count and a running
// clock until a key comes, then starts a continuation page unless the key is the space bar.
void pagingCheck(Console& console, RunValues& values);

}  // namespace vemra
