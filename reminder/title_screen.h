// Start-up and the title screen.
#pragma once

#include <string_view>

#include "console/console.h"

namespace vemra {

// 64 hyphens, under the title and above the closing menu.
inline constexpr std::string_view kRuleLine =
    "----------------------------------------------------------------";

// Keyboard locks, screen, colours with the border, and the two start-up tones.
void startUp(Console& console);

// The banner, the title with today's date, the rule and the colour legend. Leaves the cursor at
// row 9, column 1 in green, where the listing begins.
void drawTitleScreen(Console& console);

}  // namespace vemra
