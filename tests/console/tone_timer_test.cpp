#include "console/tone_timer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <ostream>

#include "console/failure.h"
#include "tests/support/fakes/fake_platform.h"

namespace vemra {
namespace {

using namespace std::chrono_literals;
using std::chrono::nanoseconds;

// 2048 / 1193182 s, the period of the tone timer, in nanoseconds (not rounded).
constexpr double kPeriod_ns = 2048.0 * 1e9 / 1193182.0;

double milliseconds(nanoseconds length) {
  return static_cast<double>(length.count()) / 1e6;
}

nanoseconds periods(double count) {
  return nanoseconds(static_cast<long long>(count * kPeriod_ns + 0.5));
}

class ToneTimerTest : public ::testing::Test {
 protected:
  test_support::FakeClock clock;
  test_support::RecordingSpeaker speaker{clock};
  ToneTimer timer{speaker, clock};

  nanoseconds sinceStart() const {
    return clock.monotonic - std::chrono::steady_clock::time_point{};
  }
};

TEST_F(ToneTimerTest, StartUpTonesSoundBackToBackAndSecondCallReturnsAfterFirstTone) {
  timer.playTone(3500, 1.0F);
  EXPECT_EQ(sinceStart(), 0ns) << "the first call must return at once";
  timer.playTone(4000, 2.0F);

  ASSERT_EQ(speaker.tones.size(), 2U);
  EXPECT_EQ(speaker.tones[0].frequency_hz, 3500);
  EXPECT_EQ(speaker.tones[1].frequency_hz, 4000);
  EXPECT_EQ(speaker.tones[0].length, periods(33));
  EXPECT_EQ(speaker.tones[1].length, periods(66));
  // The second tone starts exactly when the first ends: no gap, no overlap.
  EXPECT_EQ(speaker.tones[1].startedAt - speaker.tones[0].startedAt, speaker.tones[0].length);
  // About 56.6 ms after the first call, the second one has returned.
  EXPECT_NEAR(milliseconds(sinceStart()), 56.64, 0.01);
  EXPECT_NEAR(milliseconds(speaker.tones[1].length), 113.28, 0.01);
}

TEST_F(ToneTimerTest, TheWaitCoversOnlyWhatIsLeftOfTheSoundingTone) {
  timer.playTone(1000, 2.0F);
  clock.advance(100ms);
  timer.playTone(1000, 1.0F);
  ASSERT_EQ(clock.sleeps.size(), 1U);
  EXPECT_EQ(clock.sleeps[0], periods(66) - 100ms);

  clock.advance(1s);  // long after the second tone ended: no wait at all
  timer.playTone(1000, 1.0F);
  EXPECT_EQ(clock.sleeps.size(), 1U);
  EXPECT_EQ(speaker.tones.size(), 3U);
}

// The speaker queues a tone behind one still sounding, or starts it at once when none is. A wait
// for the first tone that ends early leaves it sounding: the second ends its own length after the
// first. One that ends late finds the speaker quiet: the second ends its length after the late
// start. The wait for the tone ends at the second tone's end either way.
TEST_F(ToneTimerTest, TheNextToneEndsWhereTheSpeakerEndsItAfterAnEarlyOrLateWake) {
  for (const nanoseconds offset : {nanoseconds(-2ms), nanoseconds(3ms)}) {
    SCOPED_TRACE(testing::Message() << "the wait ends " << milliseconds(offset) << " ms off");
    test_support::FakeClock clock;
    test_support::RecordingSpeaker speaker{clock};
    ToneTimer timer{speaker, clock};
    timer.playTone(1000, 1.0F);
    clock.wakeOffset = offset;
    timer.playTone(1000, 2.0F);
    clock.wakeOffset = 0ns;
    timer.waitForTone();
    ASSERT_EQ(speaker.tones.size(), 2U);
    const nanoseconds secondStarts = speaker.tones[0].length + std::max(offset, 0ns);
    EXPECT_EQ(clock.monotonic - speaker.tones[0].startedAt, secondStarts + speaker.tones[1].length);
  }
}

TEST_F(ToneTimerTest, ZeroDurationSilencesAtOnceAndCancelsTheWait) {
  timer.playTone(440, 10.0F);
  timer.playTone(440, 0.0F);
  EXPECT_EQ(speaker.silences, 1);
  EXPECT_TRUE(clock.sleeps.empty());

  // With nothing sounding any more, the next tone starts at once.
  timer.playTone(880, 1.0F);
  EXPECT_TRUE(clock.sleeps.empty());
  ASSERT_EQ(speaker.tones.size(), 2U);
  EXPECT_EQ(speaker.tones[1].startedAt, speaker.tones[0].startedAt);
}

TEST_F(ToneTimerTest, ZeroDurationSilencesWhateverTheFrequency) {
  EXPECT_NO_THROW(timer.playTone(5, 0.0F));
  EXPECT_EQ(speaker.silences, 1);
}

TEST_F(ToneTimerTest, DurationThatRoundsToNoCountDoesNothing) {
  timer.playTone(440, 5.0F);
  timer.playTone(440, 0.02F);  // 0.44 counts round to 0
  EXPECT_EQ(speaker.tones.size(), 1U);
  EXPECT_EQ(speaker.silences, 0);
  EXPECT_TRUE(clock.sleeps.empty()) << "a call that plays nothing must not wait";
}

TEST_F(ToneTimerTest, ZeroHertzIsASilentPauseThatIsWaitedFor) {
  timer.playTone(0, 1.0F);
  timer.waitForTone();
  ASSERT_EQ(speaker.tones.size(), 1U);
  EXPECT_EQ(speaker.tones[0].frequency_hz, 0);
  EXPECT_EQ(clock.monotonic - speaker.tones[0].startedAt, periods(33));
}

TEST_F(ToneTimerTest, WaitingForATonePassesAtOnceWhenNothingSounds) {
  timer.waitForTone();
  EXPECT_TRUE(clock.sleeps.empty());
  EXPECT_EQ(sinceStart(), 0ns);
}

struct RangeCase {
  int frequency_hz;
  float ticks;
  bool legal;
};

void PrintTo(const RangeCase& range, std::ostream* out) {
  *out << range.frequency_hz << " Hz, " << range.ticks << " ticks";
}

class ToneTimerRangeTest : public ToneTimerTest, public ::testing::WithParamInterface<RangeCase> {};

TEST_P(ToneTimerRangeTest, OutOfRangeArgumentsFailAndChangeNothing) {
  timer.playTone(500, 1.0F);  // sounding while the call under test is made
  const RangeCase& range = GetParam();
  if (range.legal) {
    EXPECT_NO_THROW(timer.playTone(range.frequency_hz, range.ticks));
    EXPECT_EQ(speaker.tones.size(), 2U);
    return;
  }
  try {
    timer.playTone(range.frequency_hz, range.ticks);
    FAIL() << "expected Illegal function call";
  } catch (const Failure& failure) {
    EXPECT_EQ(failure.kind(), FailureKind::IllegalFunctionCall);
  }
  EXPECT_EQ(speaker.tones.size(), 1U);
  EXPECT_EQ(speaker.silences, 0);
}

INSTANTIATE_TEST_SUITE_P(
    ToneTimer, ToneTimerRangeTest,
    ::testing::Values(RangeCase{37, 1.0F, true}, RangeCase{32767, 1.0F, true},
                      RangeCase{0, 1.0F, true}, RangeCase{36, 1.0F, false},
                      RangeCase{32768, 1.0F, false}, RangeCase{-440, 1.0F, false},
                      RangeCase{440, -0.01F, false}, RangeCase{440, 65535.4F, true},
                      RangeCase{440, 65535.5F, false}, RangeCase{440, 70000.0F, false}));

TEST(ToneTimerLength, CountIsRoundedAndPeriodsAreCappedAt65535) {
  struct Case {
    float ticks;
    double expectedPeriods;
  };
  const Case cases[] = {
      {1.0F, 33},        // c = 22
      {2.0F, 66},        // c = 44
      {0.05F, 1},        // c = round(1.1) = 1, 1 + 0 periods
      {0.07F, 3},        // c = round(1.54) = 2, 2 + 1 periods
      {0.25F, 9},        // c = round(5.5) = 6, halves round up
      {0.02F, 0},        // c = round(0.44) = 0
      {1985.0F, 65505},  // c = 43670, just under the cap
      {1986.0F, 65535},  // c = 43692 would give 65538 periods
      {65535.0F, 65535},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ToneTimer::toneLength(c.ticks), periods(c.expectedPeriods)) << "ticks " << c.ticks;
  }
  EXPECT_NEAR(milliseconds(ToneTimer::toneLength(65535.0F)) / 1000, 112.5, 0.02);
}

}  // namespace
}  // namespace vemra
