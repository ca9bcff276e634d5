// The Console's waits for a key on a simulated clock: a poll sleeps until what it or a reading of
// the clock would return can change (the clock's texts, a tone's end, the screen sink's own
// drawing) or a key comes, and never turns without cause.
#include <gtest/gtest.h>

#include <chrono>
#include <deque>
#include <optional>
#include <string>
#include <vector>

#include "console/console.h"
#include "tests/support/fakes/fake_platform.h"

namespace vemra {
namespace {

using namespace std::chrono_literals;
using SteadyTime = std::chrono::steady_clock::time_point;

constexpr int kHundredthsPerDay = 24 * 3600 * 100;

// Wall and monotonic time that move together, only when something waits.
class SimulatedClock final : public platform::Clock {
 public:
  // The wall clock starts on 15 May 1990 at `hour`:`minute`:`second`.`hundredths`.
  SimulatedClock(int hour, int minute, int second, int hundredths)
      : startHundredth_(((hour * 60 + minute) * 60 + second) * 100 + hundredths) {}

  platform::LocalTime now() override {
    const long long elapsed = (monotonic_ - SteadyTime{}) / 10ms;
    const long long total = startHundredth_ + elapsed;
    const int ofDay = static_cast<int>(total % kHundredthsPerDay);
    return {1990,
            5,
            15 + static_cast<int>(total / kHundredthsPerDay),
            ofDay / 360000,
            ofDay / 6000 % 60,
            ofDay / 100 % 60,
            ofDay % 100};
  }
  SteadyTime monotonicNow() override { return monotonic_; }
  void sleepUntil(SteadyTime when) override { monotonic_ = std::max(monotonic_, when); }

  void advance(std::chrono::nanoseconds by) { monotonic_ += by; }
  std::chrono::nanoseconds elapsed() const { return monotonic_ - SteadyTime{}; }

 private:
  long long startHundredth_;
  SteadyTime monotonic_{};
};

// Keys that arrive at given instants. A wait moves the clock to the key's arrival or to the wait's
// end, whichever comes first.
class ArrivingKeys final : public platform::KeySource {
 public:
  explicit ArrivingKeys(SimulatedClock& clock) : clock_(clock) {}

  void arriveAt(std::chrono::nanoseconds when, std::string key) {
    arrivals_.push_back({when, std::move(key)});
  }

  platform::KeyEvent next(std::chrono::milliseconds wait) override {
    waits.push_back(wait);
    if (!arrivals_.empty() && arrivals_.front().when <= clock_.elapsed() + wait) {
      clock_.advance(std::max(arrivals_.front().when - clock_.elapsed(), 0ns));
      std::string key = std::move(arrivals_.front().key);
      arrivals_.pop_front();
      return {platform::KeyEventKind::Key, std::move(key)};
    }
    clock_.advance(wait);
    return {platform::KeyEventKind::None, {}};
  }

  std::vector<std::chrono::milliseconds> waits;

 private:
  struct Arrival {
    std::chrono::nanoseconds when;
    std::string key;
  };
  SimulatedClock& clock_;
  std::deque<Arrival> arrivals_;
};

// A sink that draws of its own accord every `phase`, as one that blinks cells itself does: a
// flush once the instant has come draws it, and the next one follows a phase later.
class BlinkingSink final : public platform::ScreenSink {
 public:
  void draw(const platform::ScreenView&) override {}
  void bell() override {}
  void flush(const platform::ScreenView&) override {
    ++flushes;
    if (redrawAt && clock != nullptr && clock->monotonicNow() >= *redrawAt) {
      *redrawAt += phase;
      ++phasesDrawn;
    }
  }
  std::optional<SteadyTime> nextRedraw() const override { return redrawAt; }

  SimulatedClock* clock = nullptr;
  std::optional<SteadyTime> redrawAt;
  std::chrono::milliseconds phase{0};
  int flushes = 0;
  int phasesDrawn = 0;
};

class SilentSpeaker final : public platform::Speaker {
 public:
  void play(int, std::chrono::nanoseconds) override {}
  void silence() override {}
};

class ConsoleWaitsTest : public ::testing::Test {
 protected:
  // The Console with its clock starting at the given time of day.
  Console& startAt(int hour, int minute, int second, int hundredths) {
    console_.reset();
    keys_.reset();
    clock_.emplace(hour, minute, second, hundredths);
    keys_.emplace(*clock_);
    sink.clock = &*clock_;
    console_.emplace(ConsolePorts{sink, *keys_, machine_.locks, speaker_, *clock_, machine_.process,
                                  machine_.files});
    return *console_;
  }
  SimulatedClock& clock() { return *clock_; }
  ArrivingKeys& keys() { return *keys_; }

  BlinkingSink sink;

 private:
  test_support::FakeMachine machine_;
  SilentSpeaker speaker_;
  std::optional<SimulatedClock> clock_;
  std::optional<ArrivingKeys> keys_;
  std::optional<Console> console_;
};

// The closing menu's turn: a key poll, then the clock read for the screen.
TEST_F(ConsoleWaitsTest, AnIdleLoopWakesOnceASecondWhenTheTimeTextChanges) {
  Console& console = startAt(12, 0, 0, 20);
  std::string shown = console.currentTimeText();
  std::vector<std::chrono::nanoseconds> changesAt;
  for (int turn = 0; turn < 10; ++turn) {
    EXPECT_EQ(console.pollKey(), "");
    const std::string time = console.currentTimeText();
    EXPECT_NE(time, shown) << "a wait ended with nothing changed, at " << clock().elapsed() / 1ms
                           << " ms";
    shown = time;
    changesAt.push_back(clock().elapsed());
  }
  ASSERT_EQ(changesAt.size(), 10U);
  for (std::size_t turn = 0; turn < changesAt.size(); ++turn) {
    EXPECT_EQ(changesAt[turn], 300ms + turn * 1s) << "turn " << turn;
  }
  EXPECT_EQ(shown, "12:00:10");
}

TEST_F(ConsoleWaitsTest, APollWaitsUntilTheTimeTextItFollowsChanges) {
  struct Case {
    int hour, minute, second, hundredths;
    std::chrono::milliseconds wait;
  };
  const Case cases[] = {
      {12, 0, 0, 0, 500ms},    {12, 0, 0, 20, 300ms}, {12, 0, 0, 49, 10ms},
      {12, 0, 0, 50, 1000ms},  {12, 0, 0, 99, 510ms}, {23, 59, 59, 20, 300ms},
      {23, 59, 59, 50, 500ms},  // "24:00:00" until midnight
      {23, 59, 59, 95, 50ms},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message()
                 << c.hour << ":" << c.minute << ":" << c.second << "." << c.hundredths);
    Console& console = startAt(c.hour, c.minute, c.second, c.hundredths);
    console.currentTimeText();
    console.pollKey();
    ASSERT_EQ(keys().waits.size(), 1U);
    EXPECT_EQ(keys().waits[0], c.wait);
  }
}

TEST_F(ConsoleWaitsTest, TheDaysLastHalfSecondAndMidnightComeAtTheirInstants) {
  Console& console = startAt(23, 59, 59, 20);
  console.currentTimeText();
  using Shown = std::pair<std::string, std::string>;  // date and time
  std::vector<Shown> shown;
  std::vector<std::chrono::nanoseconds> at;
  for (int turn = 0; turn < 3; ++turn) {
    console.pollKey();
    shown.emplace_back(console.currentDateText(), console.currentTimeText());
    at.push_back(clock().elapsed());
  }
  EXPECT_EQ(shown[0], Shown("05-15-1990", "24:00:00"));
  EXPECT_EQ(at[0], 300ms);
  EXPECT_EQ(shown[1], Shown("05-16-1990", "00:00:00"));
  EXPECT_EQ(at[1], 800ms);
  EXPECT_EQ(shown[2], Shown("05-16-1990", "00:00:01"));
  EXPECT_EQ(at[2], 1300ms);
}

// The run read the clock just before the text changed, then did other things: the screen shows
// the old text, so the poll must not sleep past the change that already came.
TEST_F(ConsoleWaitsTest, ATextThatChangedSinceTheRunReadItEndsTheWaitAtOnce) {
  Console& console = startAt(12, 0, 0, 49);
  console.currentTimeText();
  clock().advance(20ms);
  console.currentTimeText();  // a later reading does not hide the earlier one
  console.pollKey();
  ASSERT_EQ(keys().waits.size(), 1U);
  EXPECT_EQ(keys().waits[0], 0ms);
  console.currentTimeText();
  console.pollKey();
  EXPECT_EQ(keys().waits[1], 990ms);
}

TEST_F(ConsoleWaitsTest, AKeyEndsTheWaitWhenItArrives) {
  Console& console = startAt(12, 0, 0, 0);
  keys().arriveAt(123ms, "x");
  console.currentTimeText();
  EXPECT_EQ(console.pollKey(), "x");
  EXPECT_EQ(clock().elapsed(), 123ms);
  EXPECT_EQ(keys().waits.size(), 1U);
}

TEST_F(ConsoleWaitsTest, ASoundingToneEndsTheWaitAtItsEnd) {
  Console& console = startAt(12, 0, 0, 0);
  console.playTone(440, 1);  // 33 periods of the timer: 56.6 ms
  console.currentTimeText();
  console.pollKey();
  ASSERT_EQ(keys().waits.size(), 1U);
  EXPECT_EQ(keys().waits[0], 57ms);
  console.pollKey();
  // Then the clock text's change at 12:00:00.50, seen from a reading to the hundredth: not before
  // it, and less than a hundredth after.
  ASSERT_EQ(keys().waits.size(), 2U);
  EXPECT_GE(57ms + keys().waits[1], 500ms);
  EXPECT_LT(57ms + keys().waits[1], 510ms);
}

TEST_F(ConsoleWaitsTest, TheSinksOwnDrawingEndsTheWait) {
  Console& console = startAt(12, 0, 0, 0);
  sink.redrawAt = SteadyTime{} + 40ms;
  console.currentTimeText();
  console.pollKey();
  ASSERT_EQ(keys().waits.size(), 1U);
  EXPECT_EQ(keys().waits[0], 40ms);
}

// The line reader shows no clock: it sleeps until a key, however long that takes.
TEST_F(ConsoleWaitsTest, TheLineReaderSleepsUntilEachKey) {
  Console& console = startAt(12, 0, 0, 0);
  keys().arriveAt(2h, "a");
  keys().arriveAt(2h + 1s, "b");
  keys().arriveAt(2h + 5s, "\r");
  EXPECT_EQ(console.readLine(), "ab");
  EXPECT_EQ(keys().waits.size(), 3U);
  EXPECT_EQ(clock().elapsed(), 2h + 5s);
}

TEST_F(ConsoleWaitsTest, TheLineReaderWakesForTheSinksOwnDrawingAndShowsIt) {
  Console& console = startAt(12, 0, 0, 0);
  sink.redrawAt = SteadyTime{} + 300ms;
  sink.phase = 300ms;
  keys().arriveAt(100ms, "a");
  keys().arriveAt(1s, "\r");
  EXPECT_EQ(console.readLine(), "a");
  // The key at 100 ms, wake-ups at 300, 600 and 900 ms that show the screen, the key at 1 s.
  EXPECT_EQ(keys().waits,
            (std::vector<std::chrono::milliseconds>{300ms, 200ms, 300ms, 300ms, 300ms}));
  EXPECT_EQ(sink.phasesDrawn, 3);
}

}  // namespace
}  // namespace vemra
