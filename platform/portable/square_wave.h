// Square-wave samples for the speaker's tones: signed 16-bit mono frames at a fixed sample rate.
// Pure computation, so the exact frequency and length of what the sound device gets can be tested.
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <span>

namespace vemra::platform {

// Receives rendered samples, block after block.
class SampleSink {
 public:
  virtual ~SampleSink() = default;
  virtual void write(std::span<const std::int16_t> samples) = 0;
};

// Frames that `length` spans at `sample_rate_hz`, rounded to the nearest frame.
std::int64_t frameCount(std::chrono::nanoseconds length, int sample_rate_hz);

// One tone: `frames` samples of a square wave that starts on the high half of its first period.
// A frequency of 0, or one that the sample rate cannot carry (half the rate or more), is silence.
class SquareWave {
 public:
  SquareWave(int frequency_hz, std::int64_t frames, int sample_rate_hz, std::int16_t amplitude);

  // Writes the next samples into `out`; returns how many, fewer than out.size() at the end.
  std::size_t render(std::span<std::int16_t> out);
  std::int64_t framesLeft() const { return frames_ - position_; }

 private:
  std::int16_t sampleAt(std::int64_t frame) const;

  int frequency_hz_;
  std::int64_t frames_;
  int sample_rate_hz_;
  std::int16_t amplitude_;
  std::int64_t position_ = 0;
};

// Renders a whole tone of `length` into `sink`.
void renderSquareWave(int frequency_hz, std::chrono::nanoseconds length, int sample_rate_hz,
                      std::int16_t amplitude, SampleSink& sink);

// Tones queued back to back. Each tone ends on the frame nearest to the sum of the lengths queued
// so far, so rounding never adds up to a drift or a gap between tones.
class ToneQueue {
 public:
  ToneQueue(int sample_rate_hz, std::int16_t amplitude);

  void push(int frequency_hz, std::chrono::nanoseconds length);
  // Drops every queued tone, the one being rendered included.
  void clear();
  bool empty() const { return tones_.empty(); }

  // Writes the next samples of the queued tones into `out`; returns how many were written,
  // fewer than out.size() when the queue runs out.
  std::size_t render(std::span<std::int16_t> out);

 private:
  int sample_rate_hz_;
  std::int16_t amplitude_;
  std::deque<SquareWave> tones_;
  std::chrono::nanoseconds queuedLength_{0};
  std::int64_t queuedFrames_ = 0;
};

}  // namespace vemra::platform
