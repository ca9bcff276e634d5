#include "console/tone_timer.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "console/failure.h"

namespace vemra {

namespace {

// The speaker's timer counts 1193182 Hz pulses; one period of the tone timer is 2048 of them.
constexpr std::int64_t kTimerPeriodPulses = 2048;
constexpr std::int64_t kTimerPulsesPerSecond = 1193182;
constexpr std::int64_t kMaxPeriods = 65535;
constexpr int kCountsPerTick = 22;
constexpr float kDurationLimitTicks = 65536.0F;
constexpr int kLowestFrequency_hz = 37;
constexpr int kHighestFrequency_hz = 32767;

// Halves round away from zero.
std::int64_t roundedCount(float ticks) {
  return std::llround(static_cast<double>(ticks) * kCountsPerTick);
}

void requireDurationInRange(float ticks) {
  // The negated comparison also refuses NaN.
  if (!(ticks >= 0.0F) || std::round(ticks) >= kDurationLimitTicks) {
    throw Failure(FailureKind::IllegalFunctionCall);
  }
}

void requireFrequencyInRange(int frequency_hz) {
  bool audible = frequency_hz >= kLowestFrequency_hz && frequency_hz <= kHighestFrequency_hz;
  if (frequency_hz != 0 && !audible) {
    throw Failure(FailureKind::IllegalFunctionCall);
  }
}

}  // namespace

ToneTimer::ToneTimer(platform::Speaker& speaker, platform::Clock& clock)
    : speaker_(speaker), clock_(clock) {}

std::chrono::nanoseconds ToneTimer::toneLength(float ticks) {
  std::int64_t count = roundedCount(ticks);
  std::int64_t periods = std::min(count + count / 2, kMaxPeriods);
  constexpr std::int64_t kNanosecondsPerSecond = 1'000'000'000;
  std::int64_t scaled = periods * kTimerPeriodPulses * kNanosecondsPerSecond;
  return std::chrono::nanoseconds((scaled + kTimerPulsesPerSecond / 2) / kTimerPulsesPerSecond);
}

void ToneTimer::playTone(int frequency_hz, float ticks) {
  requireDurationInRange(ticks);
  if (ticks == 0.0F) {
    silence();
    return;
  }
  if (roundedCount(ticks) == 0) {
    return;
  }
  waitForTone();
  requireFrequencyInRange(frequency_hz);
  std::chrono::nanoseconds length = toneLength(ticks);
  // A wait that ended early leaves the last tone sounding, and the speaker queues the new one
  // behind it: its end counts from the last one's. After a late wake the speaker is quiet and the
  // new tone starts now.
  toneEndsAt_ = std::max(toneEndsAt_, clock_.monotonicNow()) + length;
  speaker_.play(frequency_hz, length);
}

void ToneTimer::waitForTone() {
  if (toneEndsAt_ > clock_.monotonicNow()) {
    clock_.sleepUntil(toneEndsAt_);
  }
}

void ToneTimer::silence() {
  speaker_.silence();
  toneEndsAt_ = {};
}

}  // namespace vemra
