// Row 4, the title row of every page, and its columns: the date from column 9, the heading from
// column 32, the record count from column 44 and the running clock from column 52. Each writer
// ends the line; the count and the clock are written over whatever stands in their columns.
#pragma once

#include "console/console.h"

namespace vemra {

// "  Today is " and the date, in light cyan: the title screen's and the closing menu's form.
void writeTitleDate(Console& console);

// "Today is " and the date, in light cyan: a continuation page's form.
void writeContinuationDate(Console& console);

// "APPOINTMENTS" in light cyan, on the title screen.
void writeTitleHeading(Console& console);

// " Appointments; " in light cyan, on a continuation page.
void writeContinuationHeading(Console& console);

// " = " and the count, in the colour in force.
void writeRecordCount(Console& console, float recordsOnPage);

// "Time = " and the current time, in light cyan, which it leaves in force.
void writeClock(Console& console);

}  // namespace vemra
