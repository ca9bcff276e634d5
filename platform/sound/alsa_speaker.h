// The speaker on the sound device: square-wave tones through ALSA's "default" PCM, played by a
// small background thread so that the program goes on while a tone sounds. Where no sound device
// opens, or the thread cannot start, tones are silent; their timing is kept by the caller either
// way.
#pragma once

#include <alsa/asoundlib.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <span>
#include <stop_token>
#include <thread>

#include "platform/portable/square_wave.h"
#include "platform/ports.h"

namespace vemra::platform {

class AlsaSpeaker final : public Speaker {
 public:
  static constexpr int kSampleRate_hz = 48000;

  // The device is opened only where it leaves `descriptorsToLeave` (at most 8) descriptors free
  // for the rest of the run.
  explicit AlsaSpeaker(int descriptorsToLeave = 0);
  // Stops at once: what is queued or still in the device is dropped.
  ~AlsaSpeaker() override;
  AlsaSpeaker(const AlsaSpeaker&) = delete;
  AlsaSpeaker& operator=(const AlsaSpeaker&) = delete;

  // Stops at once and closes the device, so that it is left in order when the process ends or
  // is replaced; later tones are silent.
  void close();

  void play(int frequency_hz, std::chrono::nanoseconds length) override;
  void silence() override;

  // Whether a sound device was opened; without one every tone is silent.
  bool hasDevice() const { return pcm_ != nullptr; }
  // Whether queued samples have not all been handed to the device yet.
  bool writing() const;

 private:
  struct PcmCloser {
    void operator()(snd_pcm_t* pcm) const { snd_pcm_close(pcm); }
  };

  void startPlayer();
  void playback(const std::stop_token& stop);
  std::size_t takeBlock(const std::stop_token& stop, std::span<std::int16_t> block);
  void writeBlock(const std::stop_token& stop, std::span<const std::int16_t> block);
  void dropDeviceQueue();

  std::unique_ptr<snd_pcm_t, PcmCloser> pcm_;

  mutable std::mutex mutex_;
  std::condition_variable_any wake_;
  ToneQueue tones_;             // guarded by mutex_
  bool blockInFlight_ = false;  // guarded by mutex_
  std::atomic<bool> dropRequested_ = false;

  std::jthread player_;  // last: it stops and joins before the members it uses go away
};

}  // namespace vemra::platform
