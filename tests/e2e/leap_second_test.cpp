// A leap second on the menu's clock, in a zone that counts them (right/UTC).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/e2e/vemra_session.h"

namespace vemra::test_support {
namespace {

using EndToEndLeapSecond = VemraTest;

// In right/UTC this second is 31 December 2016, 23:59:60.
constexpr sys_seconds kLeapSecond{1'483'228'826s};

// The leap second shows as a second 23:59:59, rounded up in its later half as that second is: the
// clock never reads a time past the day's end, and midnight comes when the second is over.
TEST_F(EndToEndLeapSecond, ShowsAsTheLastSecondOfItsMinuteAgain) {
  workspace.writeAppointments({});
  LaunchOptions launchOptions = options(kLeapSecond - 6s);
  launchOptions.environment.emplace_back("TZ", "right/UTC");
  auto terminal = launch(launchOptions);
  ASSERT_TRUE(waitForMenu(*terminal)) << terminal->screenDump();
  ASSERT_TRUE(showsInColour(*terminal, 4, 9, "  Today is 12-31-2016", kLightCyan));

  // Each text the clock showed in turn while the menu stood, until midnight.
  std::vector<std::string> times;
  terminal->waitUntil(
      [&] {
        const std::string shown = terminal->textAt(4, 59, 8);
        const bool menuShows = terminal->textAt(4, 52, 7) == "Time = ";
        if (menuShows && shown != "00:00:00" && (times.empty() || times.back() != shown)) {
          times.push_back(shown);
        }
        return !menuShows || shown == "00:00:00" || !terminal->running();
      },
      15s);
  ASSERT_FALSE(times.empty());
  ASSERT_LE(times.front(), std::string("23:59:58")) << "the menu came after the leap second";
  const std::vector<std::string> lastSeconds = {"23:59:59", "24:00:00", "23:59:59", "24:00:00"};
  ASSERT_GE(times.size(), lastSeconds.size()) << ::testing::PrintToString(times);
  EXPECT_EQ(std::vector<std::string>(times.end() - std::ssize(lastSeconds), times.end()),
            lastSeconds)
      << ::testing::PrintToString(times);
}

}  // namespace
}  // namespace vemra::test_support
