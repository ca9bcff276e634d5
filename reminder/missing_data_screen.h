// The missing-data screen: what the run's error trap shows for every failure, whatever its kind.
#pragma once

#include "console/console.h"

namespace vemra {

// Clears the screen, sounds the bell, says that no appointments are waiting and ends the program
// after ENTER. Texts are written in the colour in force; the keyboard locks are left alone. A
// failure while the screen runs ends the program with the failure's report.
[[noreturn]] void showMissingDataScreen(Console& console);

}  // namespace vemra
