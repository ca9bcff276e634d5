/*
 * Reads the wall clock as local date and time, and the steady clock for waiting. A wall-clock
 * reading goes through a kept broken-down time, which is looked up in the zone's rules only when
 * the second cannot be reached by counting on from it. That kept state is changed without a lock.
 */
#include "platform/system/system_clock.h"

#include <time.h>

#include <ctime>
#include <thread>

namespace vemra::platform {

namespace {

constexpr long kNanosecondsPerHundredth = 10'000'000;
constexpr int kTmYearOrigin = 1900;
constexpr int kLastSecondOfMinute = 59;
constexpr long kSecondsPerMinute = 60;

}  // namespace

std::tm BrokenDownTime::of(std::time_t second) {
  const std::time_t intoMinute = second - minuteSecond_;
  // Looked up at 12:30:20, the kept time serves 0 to 39 seconds further, through 12:30:59. A kept
  // tm_sec of 60 makes the bound -1, so nothing is counted on from it.
  const bool sameMinute = known_ && intoMinute >= 0 &&
                          intoMinute <= kLastSecondOfMinute - minute_.tm_sec &&
                          minute_.tm_gmtoff % kSecondsPerMinute == 0;
  if (!sameMinute) {
    localtime_r(&second, &minute_);
    known_ = true;
    minuteSecond_ = second;
    return minute_;
  }
  // The copy is advanced, since the bound above is measured from the tm_sec in minute_.
  std::tm local = minute_;
  local.tm_sec += static_cast<int>(intoMinute);
  return local;
}

LocalTime SystemClock::now() {
  timespec realtime{};
  clock_gettime(CLOCK_REALTIME, &realtime);
  const std::tm local = brokenDown_.of(realtime.tv_sec);
  return LocalTime{
      .year = local.tm_year + kTmYearOrigin,
      .month = local.tm_mon + 1,
      .day = local.tm_mday,
      .hour = local.tm_hour,
      .minute = local.tm_min,
      // A leap second shows as the last second of its minute.
      .second = local.tm_sec > 59 ? 59 : local.tm_sec,
      .hundredths = static_cast<int>(realtime.tv_nsec / kNanosecondsPerHundredth),
  };
}

std::chrono::steady_clock::time_point SystemClock::monotonicNow() {
  return std::chrono::steady_clock::now();
}

std::chrono::steady_clock::time_point SystemClock::coarseNow() {
  timespec now{};
  ::clock_gettime(CLOCK_MONOTONIC_COARSE, &now);
  return std::chrono::steady_clock::time_point(
      std::chrono::duration_cast<std::chrono::steady_clock::duration>(
          std::chrono::seconds(now.tv_sec) + std::chrono::nanoseconds(now.tv_nsec)));
}

void SystemClock::sleepUntil(std::chrono::steady_clock::time_point when) {
  std::this_thread::sleep_until(when);
}

}  // namespace vemra::platform
