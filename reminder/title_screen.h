// Start-up and the title screen, and what the later stages write on the title row: the count of
// the page's records and the running clock.
#pragma once

#include <string_view>

#include "console/console.h"

namespace vemra {

// 64 hyphens, under the title and above the closing menu.
inline constexpr std::string_view kRuleLine =
    "----------------------------------------------------------------";

// The row of the title, where the date, the count and the clock stand.
inline constexpr int kTitleRow = 4;

// Before the date on the title row; the closing menu writes it again.
inline constexpr std::string_view kTodayIs = "  Today is ";

// Keyboard locks, screen, colours with the border, and the two start-up tones.
void startUp(Console& console);

// The banner, the title with today's date, the rule and the colour legend. Leaves the cursor at
// row 9, column 1 in green, where the listing begins.
void drawTitleScreen(Console& console);

// " = " and the count at row 4, column 44, in the colour in force; ends the line.
void writeRecordCount(Console& console, float recordsOnPage);

// "Time = " and the current time at row 4, column 52, in light cyan; ends the line.
void writeClock(Console& console);

}  // namespace vemra
