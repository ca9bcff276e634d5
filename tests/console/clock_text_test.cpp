/*
 * Checks the time and date texts against fixed moments, so no result depends on when the tests
 * run. Hundredths of 50 and more push the time up a second, and the carry can reach the hours. It
 * goes no further: the hour may read 24, and the date stays as given.
 */
#include "console/clock_text.h"

#include <gtest/gtest.h>

namespace vemra {
namespace {

platform::LocalTime at(int hour, int minute, int second, int hundredths) {
  return {2024, 12, 25, hour, minute, second, hundredths};
}

TEST(ClockText, TimeRoundsToTheNearestSecondAndCarriesIntoTheHours) {
  struct Case {
    platform::LocalTime time;
    const char* expected;
  };
  // The cases sit on both sides of the half second: 9:59:59.50 carries through seconds and minutes
  // to 10:00:00, while 23:59:59.49 stays put.
  const Case cases[] = {
      {at(0, 0, 0, 0), "00:00:00"},     {at(0, 0, 0, 49), "00:00:00"},
      {at(0, 0, 0, 50), "00:00:01"},    {at(12, 34, 56, 49), "12:34:56"},
      {at(12, 34, 56, 50), "12:34:57"}, {at(9, 59, 59, 50), "10:00:00"},
      {at(23, 59, 59, 49), "23:59:59"}, {at(23, 59, 59, 50), "24:00:00"},
      {at(23, 59, 59, 99), "24:00:00"}, {at(7, 5, 3, 0), "07:05:03"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(timeText(c.time), c.expected)
        << c.time.hour << ":" << c.time.minute << ":" << c.time.second << "." << c.time.hundredths;
  }
}

TEST(ClockText, DateIsMonthDayYearWithLeadingZeros) {
  EXPECT_EQ(dateText({2024, 12, 25, 23, 59, 59, 99}), "12-25-2024");
  EXPECT_EQ(dateText({2001, 1, 2, 0, 0, 0, 0}), "01-02-2001");
  EXPECT_EQ(dateText({1999, 12, 31, 0, 0, 0, 0}), "12-31-1999");
  // A year below 1000 is padded to four digits.
  EXPECT_EQ(dateText({987, 7, 4, 0, 0, 0, 0}), "07-04-0987");
}

TEST(ClockText, DateIsNotRoundedWithTheTime) {
  // The last half second of the day still shows the old date beside 24:00:00.
  platform::LocalTime lastHalfSecond{2024, 12, 31, 23, 59, 59, 75};
  EXPECT_EQ(dateText(lastHalfSecond), "12-31-2024");
  EXPECT_EQ(timeText(lastHalfSecond), "24:00:00");
}

}  // namespace
}  // namespace vemra
