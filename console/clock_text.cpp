#include "console/clock_text.h"

#include <cstdlib>

namespace vemra {

namespace {

constexpr int kSecondsPerMinute = 60;
constexpr int kSecondsPerHour = 3600;
constexpr int kRoundUpHundredths = 50;

// `value` in exactly `digits` decimal digits, with leading zeros; higher digits are dropped.
std::string fixedDigits(int value, int digits) {
  value = std::abs(value);
  std::string text(static_cast<std::size_t>(digits), '0');
  for (int position = digits - 1; position >= 0; --position) {
    text[static_cast<std::size_t>(position)] = static_cast<char>('0' + value % 10);
    value /= 10;
  }
  return text;
}

}  // namespace

std::string dateText(const platform::LocalTime& time) {
  return fixedDigits(time.month, 2) + "-" + fixedDigits(time.day, 2) + "-" +
         fixedDigits(time.year, 4);
}

std::string timeText(const platform::LocalTime& time) {
  int seconds = time.hour * kSecondsPerHour + time.minute * kSecondsPerMinute + time.second;
  if (time.hundredths >= kRoundUpHundredths) {
    ++seconds;
  }
  return fixedDigits(seconds / kSecondsPerHour, 2) + ":" +
         fixedDigits(seconds % kSecondsPerHour / kSecondsPerMinute, 2) + ":" +
         fixedDigits(seconds % kSecondsPerMinute, 2);
}

}  // namespace vemra
