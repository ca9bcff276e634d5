// The program's one procedure: start-up and title, the record pass, the count, the closing menu.
#pragma once

#include "console/console.h"

namespace vemra {

// Runs the reminder once. It ends the program through the Console and never returns.
[[noreturn]] void ReminderRun(Console& console);

}  // namespace vemra
