#include "platform/portable/square_wave.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <vector>

namespace vemra::platform {
namespace {

using namespace std::chrono_literals;

constexpr int kRate_hz = 48000;
constexpr std::int16_t kAmplitude = 1000;

class CollectingSink final : public SampleSink {
 public:
  void write(std::span<const std::int16_t> block) override {
    samples.insert(samples.end(), block.begin(), block.end());
  }
  std::vector<std::int16_t> samples;
};

int signChanges(const std::vector<std::int16_t>& samples) {
  int changes = 0;
  for (std::size_t i = 1; i < samples.size(); ++i) {
    if ((samples[i] > 0) != (samples[i - 1] > 0)) {
      ++changes;
    }
  }
  return changes;
}

std::vector<std::int16_t> rendered(int frequency_hz, std::chrono::nanoseconds length) {
  CollectingSink sink;
  renderSquareWave(frequency_hz, length, kRate_hz, kAmplitude, sink);
  return sink.samples;
}

TEST(SquareWave, FrequencyShowsInTheNumberOfTransitions) {
  struct Case {
    int frequency_hz;
    std::chrono::nanoseconds length;
  };
  const Case cases[] = {
      {37, 1s}, {440, 250ms}, {3500, 56'640'625ns}, {4000, 113'281'250ns}, {12345, 100ms}};
  for (const Case& c : cases) {
    std::vector<std::int16_t> samples = rendered(c.frequency_hz, c.length);
    // Two transitions per period; the last half period may be cut short.
    double halfPeriods = 2.0 * c.frequency_hz * std::chrono::duration<double>(c.length).count();
    EXPECT_NEAR(signChanges(samples), halfPeriods, 1.0) << c.frequency_hz << " Hz";
  }
}

TEST(SquareWave, LengthIsTheNearestWholeFrame) {
  struct Case {
    std::chrono::nanoseconds length;
    std::size_t frames;
  };
  const Case cases[] = {
      {0ns, 0},
      {10ns, 0},                 // well under half a frame
      {11'000ns, 1},             // 0.528 frames
      {56'640'625ns, 2719},      // 2718.75 frames
      {113'281'250ns, 5438},     // 5437.5 frames, the half rounds up
      {2'500'000'000ns, 120000}  // more than one second
  };
  for (const Case& c : cases) {
    EXPECT_EQ(rendered(1000, c.length).size(), c.frames) << c.length.count() << " ns";
  }
}

TEST(SquareWave, StartsHighAndSwingsBetweenPlusAndMinusTheAmplitude) {
  std::vector<std::int16_t> samples = rendered(1000, 10ms);
  ASSERT_EQ(samples.size(), 480U);
  // 48 frames per period: 24 high, then 24 low.
  for (std::size_t i = 0; i < samples.size(); ++i) {
    std::int16_t expected = (i % 48) < 24 ? kAmplitude : static_cast<std::int16_t>(-kAmplitude);
    ASSERT_EQ(samples[i], expected) << "frame " << i;
  }
}

TEST(SquareWave, ZeroHertzAndFrequenciesBeyondTheRateAreSilence) {
  for (int frequency_hz : {0, kRate_hz / 2, 32767}) {
    std::vector<std::int16_t> samples = rendered(frequency_hz, 20ms);
    ASSERT_EQ(samples.size(), 960U);
    EXPECT_EQ(std::count(samples.begin(), samples.end(), 0), 960) << frequency_hz << " Hz";
  }
}

std::vector<std::int16_t> drain(ToneQueue& queue, std::size_t blockFrames) {
  std::vector<std::int16_t> all;
  std::vector<std::int16_t> block(blockFrames);
  while (std::size_t written = queue.render(block)) {
    all.insert(all.end(), block.begin(), block.begin() + static_cast<std::ptrdiff_t>(written));
  }
  return all;
}

TEST(SquareWave, QueuedTonesFollowEachOtherWithoutAGap) {
  ToneQueue queue(kRate_hz, kAmplitude);
  queue.push(3500, 56'640'625ns);
  queue.push(4000, 113'281'250ns);
  std::vector<std::int16_t> samples = drain(queue, 333);  // blocks that straddle the boundary

  // 169.921875 ms in all: 8156.25 frames.
  ASSERT_EQ(samples.size(), 8156U);
  EXPECT_TRUE(queue.empty());
  EXPECT_EQ(std::count(samples.begin(), samples.end(), 0), 0) << "no silent frame between tones";
  // The second tone starts on the high half of its first period right after the first tone.
  std::vector<std::int16_t> first = rendered(3500, 56'640'625ns);
  ASSERT_EQ(first.size(), 2719U);
  EXPECT_TRUE(std::equal(first.begin(), first.end(), samples.begin()));
  EXPECT_EQ(samples[2719], kAmplitude);
  std::vector<std::int16_t> second(samples.begin() + 2719, samples.end());
  EXPECT_NEAR(signChanges(second), 2 * 4000 * 0.11328125, 1.0);
}

TEST(SquareWave, ManyShortTonesDoNotDrift) {
  ToneQueue queue(kRate_hz, kAmplitude);
  // Each tone is 480.48 frames; rounding each one alone would lose 48 frames over 100 tones.
  for (int i = 0; i < 100; ++i) {
    queue.push(i % 2 == 0 ? 1000 : 0, 10'010'000ns);
  }
  EXPECT_EQ(drain(queue, 512).size(), 48048U);
}

TEST(SquareWave, ClearDropsTheToneBeingRenderedAndTheQueuedOnes) {
  ToneQueue queue(kRate_hz, kAmplitude);
  queue.push(1000, 1s);
  queue.push(2000, 1s);
  std::vector<std::int16_t> block(100);
  ASSERT_EQ(queue.render(block), 100U);
  queue.clear();
  EXPECT_TRUE(queue.empty());
  EXPECT_EQ(queue.render(block), 0U);

  // A new run of tones after the clear starts from its own first frame.
  queue.push(1000, 10ms);
  EXPECT_EQ(drain(queue, 64).size(), 480U);
}

}  // namespace
}  // namespace vemra::platform
