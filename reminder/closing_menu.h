// The closing menu: it keeps the date and a running clock on the title row until key 1 exits,
// key 2 starts the companion program, or midnight starts this program again.
#pragma once

#include "console/console.h"
#include "reminder/run_values.h"

namespace vemra {

[[noreturn]] void runClosingMenu(Console& console, RunValues& values);

}  // namespace vemra
