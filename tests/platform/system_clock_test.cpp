#include "platform/system_clock.h"

#include <gtest/gtest.h>

#include <chrono>
#include <ctime>

namespace vemra::platform {
namespace {

using namespace std::chrono_literals;

// Whole seconds of the precise real-time clock (time() may read a coarser one that lags).
std::time_t realtimeSeconds() {
  timespec now{};
  clock_gettime(CLOCK_REALTIME, &now);
  return now.tv_sec;
}

TEST(SystemClock, LocalTimeAgreesWithTheSystemsBrokenDownTime) {
  SystemClock clock;
  // Retry when a second boundary falls between the two readings.
  for (int attempt = 0; attempt < 3; ++attempt) {
    std::time_t before = realtimeSeconds();
    LocalTime now = clock.now();
    std::time_t after = realtimeSeconds();
    if (before != after) {
      continue;
    }
    std::tm expected{};
    localtime_r(&before, &expected);
    EXPECT_EQ(now.year, expected.tm_year + 1900);
    EXPECT_EQ(now.month, expected.tm_mon + 1);
    EXPECT_EQ(now.day, expected.tm_mday);
    EXPECT_EQ(now.hour, expected.tm_hour);
    EXPECT_EQ(now.minute, expected.tm_min);
    EXPECT_EQ(now.second, expected.tm_sec);
    EXPECT_GE(now.hundredths, 0);
    EXPECT_LE(now.hundredths, 99);
    return;
  }
  FAIL() << "the seconds kept changing between readings";
}

TEST(SystemClock, HundredthsMoveOnBetweenReadings) {
  SystemClock clock;
  LocalTime first = clock.now();
  clock.sleepUntil(clock.monotonicNow() + 30ms);
  LocalTime second = clock.now();
  int firstHundredths = first.second * 100 + first.hundredths;
  int secondHundredths = second.second * 100 + second.hundredths;
  if (secondHundredths < firstHundredths) {
    secondHundredths += 6000;  // the minute turned over
  }
  EXPECT_GE(secondHundredths - firstHundredths, 2);
}

TEST(SystemClock, SleepUntilReallySleepsAndReturnsAtOnceForThePast) {
  SystemClock clock;
  auto start = clock.monotonicNow();
  clock.sleepUntil(start + 20ms);
  auto woke = clock.monotonicNow();
  EXPECT_GE(woke - start, 20ms);

  clock.sleepUntil(woke - 1s);
  EXPECT_LT(clock.monotonicNow() - woke, 10ms);
}

}  // namespace
}  // namespace vemra::platform
