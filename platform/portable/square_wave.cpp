/*
 * Computes each sample from its frame number with integer arithmetic, so a tone comes out the same
 * however its frames are split into blocks. renderSquareWave pushes one tone through a fixed block
 * into a sink, while ToneQueue lets its caller pull samples from several tones in turn. Both size
 * their tones with frameCount, at the same sample rate the wave uses.
 */
#include "platform/portable/square_wave.h"

#include <algorithm>
#include <array>

namespace vemra::platform {

namespace {

constexpr std::int64_t kNanosecondsPerSecond = 1'000'000'000;

}  // namespace

std::int64_t frameCount(std::chrono::nanoseconds length, int sample_rate_hz) {
  // Split into whole seconds and the rest so that long lengths cannot overflow.
  std::int64_t nanoseconds = length.count();
  std::int64_t wholeSeconds = nanoseconds / kNanosecondsPerSecond;
  std::int64_t rest = nanoseconds % kNanosecondsPerSecond;
  // Adding half the divisor rounds to the nearest frame: 15 ms at 44100 Hz is 661.5 frames and
  // gives 662.
  return wholeSeconds * sample_rate_hz +
         (rest * sample_rate_hz + kNanosecondsPerSecond / 2) / kNanosecondsPerSecond;
}

SquareWave::SquareWave(int frequency_hz, std::int64_t frames, int sample_rate_hz,
                       std::int16_t amplitude)
    : frequency_hz_(frequency_hz),
      frames_(std::max<std::int64_t>(frames, 0)),
      sample_rate_hz_(sample_rate_hz),
      amplitude_(amplitude) {}

std::int16_t SquareWave::sampleAt(std::int64_t frame) const {
  if (frequency_hz_ <= 0 || 2 * static_cast<std::int64_t>(frequency_hz_) >= sample_rate_hz_) {
    return 0;
  }
  // Half periods elapsed at this frame: even ones are high, odd ones low.
  std::int64_t halfPeriods = frame * 2 * frequency_hz_ / sample_rate_hz_;
  // At 441 Hz and 44100 frames a second, frames 0 to 49 give 0 half periods and are high; frame 50
  // gives 1 and is low.
  return halfPeriods % 2 == 0 ? amplitude_ : static_cast<std::int16_t>(-amplitude_);
}

std::size_t SquareWave::render(std::span<std::int16_t> out) {
  auto count = static_cast<std::size_t>(
      std::min<std::int64_t>(framesLeft(), static_cast<std::int64_t>(out.size())));
  for (std::size_t i = 0; i < count; ++i) {
    out[i] = sampleAt(position_++);
  }
  return count;
}

void renderSquareWave(int frequency_hz, std::chrono::nanoseconds length, int sample_rate_hz,
                      std::int16_t amplitude, SampleSink& sink) {
  SquareWave wave(frequency_hz, frameCount(length, sample_rate_hz), sample_rate_hz, amplitude);
  std::array<std::int16_t, 1024> block{};
  // A finished wave renders 0 samples, which ends the loop; a length of no frames never reaches
  // the sink.
  while (std::size_t written = wave.render(block)) {
    sink.write(std::span(block).first(written));
  }
}

ToneQueue::ToneQueue(int sample_rate_hz, std::int16_t amplitude)
    : sample_rate_hz_(sample_rate_hz), amplitude_(amplitude) {}

void ToneQueue::push(int frequency_hz, std::chrono::nanoseconds length) {
  if (tones_.empty()) {
    // A fresh run of tones: count from zero again.
    queuedLength_ = {};
    queuedFrames_ = 0;
  }
  queuedLength_ += length;
  // Rounding the running total, not each length: two 15 ms tones at 44100 Hz end on frames 662 and
  // 1323, so the second gets 661.
  std::int64_t endFrame = frameCount(queuedLength_, sample_rate_hz_);
  tones_.emplace_back(frequency_hz, endFrame - queuedFrames_, sample_rate_hz_, amplitude_);
  queuedFrames_ = endFrame;
}

void ToneQueue::clear() {
  // The running totals may stay as they are, since push restarts them when it finds the queue
  // empty.
  tones_.clear();
}

std::size_t ToneQueue::render(std::span<std::int16_t> out) {
  std::size_t written = 0;
  while (written < out.size() && !tones_.empty()) {
    written += tones_.front().render(out.subspan(written));
    // Tones of no frames are dropped here too, so the loop always moves on.
    if (tones_.front().framesLeft() == 0) {
      tones_.pop_front();
    }
  }
  return written;
}

}  // namespace vemra::platform
