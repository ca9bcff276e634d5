#include "platform/system_clock.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <ctime>
#include <optional>
#include <string>

namespace vemra::platform {
namespace {

using namespace std::chrono_literals;

// The precise real-time clock (time() may read a coarser one that lags).
std::chrono::sys_time<std::chrono::nanoseconds> realtimeNow() {
  timespec now{};
  clock_gettime(CLOCK_REALTIME, &now);
  return std::chrono::sys_time<std::chrono::nanoseconds>(std::chrono::seconds(now.tv_sec) +
                                                         std::chrono::nanoseconds(now.tv_nsec));
}

// TZ set for one test, and the time zone as it was put back after it.
class TimeZone {
 public:
  explicit TimeZone(const char* zone) {
    if (const char* previous = std::getenv("TZ")) {
      previous_ = previous;
    }
    ::setenv("TZ", zone, 1);
    ::tzset();
  }
  ~TimeZone() {
    if (previous_) {
      ::setenv("TZ", previous_->c_str(), 1);
    } else {
      ::unsetenv("TZ");
    }
    ::tzset();
  }
  TimeZone(const TimeZone&) = delete;
  TimeZone& operator=(const TimeZone&) = delete;

 private:
  std::optional<std::string> previous_;
};

struct ZoneCase {
  const char* zone;  // POSIX TZ: the offset is west of Greenwich, so "-05:30" is ahead of it
  std::chrono::minutes aheadOfUtc;
};

// The local time worked out from the real-time clock and the zone's offset with the calendar of
// <chrono>, independently of the C library's conversion.
TEST(SystemClock, LocalTimeIsTheRealTimeInTheZoneOfTz) {
  using namespace std::chrono;
  const ZoneCase cases[] = {
      {"UTC0", 0min}, {"VMA-05:30", 5h + 30min}, {"VMB+09:15", -(9h + 15min)}};
  for (const ZoneCase& c : cases) {
    SCOPED_TRACE(c.zone);
    const TimeZone zone(c.zone);
    SystemClock clock;
    bool compared = false;
    // Retried when a second boundary falls between the readings.
    for (int attempt = 0; attempt < 3 && !compared; ++attempt) {
      const auto before = realtimeNow();
      const LocalTime now = clock.now();
      const auto after = realtimeNow();
      if (floor<seconds>(before) != floor<seconds>(after)) {
        continue;
      }
      const auto local = floor<seconds>(before) + c.aheadOfUtc;
      const year_month_day date{floor<days>(local)};
      const hh_mm_ss time{local - floor<days>(local)};
      EXPECT_EQ(now.year, int{date.year()});
      EXPECT_EQ(now.month, static_cast<int>(unsigned{date.month()}));
      EXPECT_EQ(now.day, static_cast<int>(unsigned{date.day()}));
      EXPECT_EQ(now.hour, time.hours().count());
      EXPECT_EQ(now.minute, time.minutes().count());
      EXPECT_EQ(now.second, time.seconds().count());
      const int least = static_cast<int>((before - floor<seconds>(before)) / 10ms);
      const int most = static_cast<int>((after - floor<seconds>(after)) / 10ms);
      EXPECT_GE(now.hundredths, least);
      EXPECT_LE(now.hundredths, most);
      compared = true;
    }
    EXPECT_TRUE(compared) << "the seconds kept changing between readings";
  }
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
