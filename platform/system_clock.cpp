#include "platform/system_clock.h"

#include <ctime>
#include <thread>

namespace vemra::platform {

namespace {

constexpr long kNanosecondsPerHundredth = 10'000'000;
constexpr int kTmYearOrigin = 1900;

}  // namespace

LocalTime SystemClock::now() {
  timespec realtime{};
  clock_gettime(CLOCK_REALTIME, &realtime);
  // The clock is read for every record of the file: the broken-down time is worked out again
  // only when the second changes.
  if (realtime.tv_sec != brokenDownSecond_) {
    localtime_r(&realtime.tv_sec, &brokenDown_);
    brokenDownSecond_ = realtime.tv_sec;
  }
  const std::tm& local = brokenDown_;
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

void SystemClock::sleepUntil(std::chrono::steady_clock::time_point when) {
  std::this_thread::sleep_until(when);
}

}  // namespace vemra::platform
