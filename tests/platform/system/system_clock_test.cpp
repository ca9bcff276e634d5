#include "platform/system/system_clock.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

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

std::string shownTm(const std::tm& t) {
  char text[64];
  std::snprintf(text, sizeof text, "%04d-%02d-%02d %02d:%02d:%02d yday %d wday %d dst %d off %ld",
                t.tm_year + 1900, t.tm_mon + 1, t.tm_mday, t.tm_hour, t.tm_min, t.tm_sec, t.tm_yday,
                t.tm_wday, t.tm_isdst, t.tm_gmtoff);
  return text;
}

struct TransitionCase {
  const char* zone;
  std::time_t around;  // a change of the zone's offset, or a leap second
  const char* what;
  const char* package = "tzdata";  // the one that installs the zone's file
};

// Each second of four minutes around the change, then steps that go back, stand still and jump
// over a minute: every reading is what localtime_r() says of that second.
TEST(BrokenDownTime, EverySecondAroundAChangeOfOffsetIsWhatTheCLibrarySays) {
  const TransitionCase cases[] = {
      {"America/New_York", 1'772'953'200, "summer time begins, 2026-03-08 07:00 UTC"},
      {"America/New_York", 1'793'512'800, "summer time ends, 2026-11-01 06:00 UTC"},
      {"Australia/Lord_Howe", 1'775'314'800, "half an hour back, 2026-04-04 15:00 UTC"},
      {"Asia/Kathmandu", 504'901'800, "+5:30 to +5:45, 1986"},
      {"Africa/Monrovia", 63'593'070, "-0:44:30 to UTC, 1972-01-07"},
      {"right/UTC", 1'483'228'826, "the leap second of 2016-12-31",
       "tzdata on Debian 12, tzdata-legacy from Debian 13 on"},
      {"VMA-05:30", 1'798'200'000, "a fixed offset"},
  };
  for (const TransitionCase& c : cases) {
    SCOPED_TRACE(std::string(c.zone) + ": " + c.what);
    const std::string file = std::string("/usr/share/zoneinfo/") + c.zone;
    if (c.zone[0] != 'V' && !std::filesystem::exists(file)) {
      ADD_FAILURE() << file << " is missing: it comes from the package " << c.package
                    << " (scripts/install-deps installs it)";
      continue;
    }
    const TimeZone zone(c.zone);
    std::vector<std::time_t> seconds;
    for (std::time_t second = c.around - 120; second <= c.around + 120; ++second) {
      seconds.push_back(second);
    }
    for (const std::time_t step : {-1, 0, 0, 61, -30, 7, 59, 1, -3600, 3601}) {
      seconds.push_back(seconds.back() + step);
    }
    BrokenDownTime brokenDown;
    bool leapSecondSeen = false;
    for (const std::time_t second : seconds) {
      std::tm expected{};
      ::localtime_r(&second, &expected);
      leapSecondSeen = leapSecondSeen || expected.tm_sec == 60;
      ASSERT_EQ(shownTm(brokenDown.of(second)), shownTm(expected)) << "at " << second;
    }
    if (std::string(c.zone) == "right/UTC") {
      EXPECT_TRUE(leapSecondSeen) << "the case does not reach its leap second";
    }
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
