// The date and the time of day as the program shows and compares them.
#pragma once

#include <string>

#include "platform/ports.h"

namespace vemra {

// MM-DD-YYYY, always 10 characters.
std::string dateText(const platform::LocalTime& time);
// HH:MM:SS rounded to the nearest second from hundredths, carrying up to 24:00:00.
std::string timeText(const platform::LocalTime& time);

}  // namespace vemra
