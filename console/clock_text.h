// The date and the time of day as the program shows and compares them.
#pragma once

#include <string>

#include "platform/ports.h"

namespace vemra {

// MM-DD-YYYY, always 10 characters.
std::string dateText(const platform::LocalTime& time);
// HH:MM:SS rounded to the nearest second from hundredths, carrying up to 24:00:00.
std::string timeText(const platform::LocalTime& time);

// An instant of the local clock to the hundredth, ordered across days. Midnight at the end of a
// day is its hundredth 8,640,000.
struct ClockInstant {
  int year = 0;
  int month = 0;
  int day = 0;
  int hundredthOfDay = 0;
  auto operator<=>(const ClockInstant&) const = default;
};

ClockInstant clockInstant(const platform::LocalTime& time);
// The first instant after `time` at which dateText or timeText gives another text: the next half
// second past a whole second, or the end of the day when that comes first.
ClockInstant nextClockTextChange(const platform::LocalTime& time);

}  // namespace vemra
