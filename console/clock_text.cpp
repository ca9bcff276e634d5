/*
 * Fills fixed-width date and time texts from a local time, and works out when either next changes.
 * timeText and nextClockTextChange share one half-second threshold, so their rounding must stay in
 * step.
 */
#include "console/clock_text.h"

#include <algorithm>
#include <cstdlib>

namespace vemra {

namespace {

constexpr int kSecondsPerMinute = 60;
constexpr int kSecondsPerHour = 3600;
constexpr int kRoundUpHundredths = 50;
constexpr int kHundredthsPerSecond = 100;
constexpr int kHundredthsPerDay = 24 * kSecondsPerHour * kHundredthsPerSecond;

// Writes `value` in exactly `digits` decimal digits from `at`, with leading zeros; higher digits
// are dropped. The texts are filled in place: the date is read for every record of the file.
void putDigits(std::string& text, std::size_t at, int value, int digits) {
  // A negative remainder would give characters below '0', so the sign goes first.
  value = std::abs(value);
  for (int position = digits - 1; position >= 0; --position) {
    text[at + static_cast<std::size_t>(position)] = static_cast<char>('0' + value % 10);
    value /= 10;
  }
}

}  // namespace

std::string dateText(const platform::LocalTime& time) {
  std::string text = "00-00-0000";
  putDigits(text, 0, time.month, 2);
  putDigits(text, 3, time.day, 2);
  putDigits(text, 6, time.year, 4);
  return text;
}

std::string timeText(const platform::LocalTime& time) {
  int seconds = time.hour * kSecondsPerHour + time.minute * kSecondsPerMinute + time.second;
  // Rounding the whole count before it is split lets the carry run through: 09:59:59.50 becomes
  // 36000 seconds, shown as 10:00:00.
  if (time.hundredths >= kRoundUpHundredths) {
    ++seconds;
  }
  std::string text = "00:00:00";
  putDigits(text, 0, seconds / kSecondsPerHour, 2);
  putDigits(text, 3, seconds % kSecondsPerHour / kSecondsPerMinute, 2);
  putDigits(text, 6, seconds % kSecondsPerMinute, 2);
  return text;
}

ClockInstant clockInstant(const platform::LocalTime& time) {
  const int second = time.hour * kSecondsPerHour + time.minute * kSecondsPerMinute + time.second;
  return {time.year, time.month, time.day, second * kHundredthsPerSecond + time.hundredths};
}

ClockInstant nextClockTextChange(const platform::LocalTime& time) {
  ClockInstant change = clockInstant(time);
  const int wholeSecond = change.hundredthOfDay - time.hundredths;
  // At .50 the text has already changed, so the next change is a full second on: .50 leads to
  // 1.50, but .20 to .50.
  change.hundredthOfDay = wholeSecond + kRoundUpHundredths +
                          (time.hundredths >= kRoundUpHundredths ? kHundredthsPerSecond : 0);
  // From 23:59:59.70 the sum is 8,640,050, but the date changes sooner, at midnight.
  change.hundredthOfDay = std::min(change.hundredthOfDay, kHundredthsPerDay);
  return change;
}

}  // namespace vemra
