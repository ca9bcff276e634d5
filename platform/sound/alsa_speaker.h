// The speaker on the sound device: square-wave tones through ALSA's "default" PCM, played by a
// small background thread so that the program goes on while a tone sounds. The device is taken
// for a run of tones and let go once nothing has sounded for a moment, so that programs that
// share a device without mixing are not kept from it. Where no sound device opens, or the thread
// cannot start, tones are silent; their timing is kept by the caller either way.
#pragma once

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
#include "platform/sound/pcm_stream.h"

namespace vemra::platform {

class AlsaSpeaker final : public Speaker {
 public:
  static constexpr int kSampleRate_hz = 48000;
  // Silence ahead of a run of tones, so that the device still sounds the last tone when the next
  // one comes a little after its end, as after the caller's wait for it: the two then follow
  // each other in the device without a gap. With 20 ms, ALSA's mixing device on a slow virtual
  // machine ran dry between the start-up tones in two runs of three, and added the second tone
  // onto the first's end; with 50 ms, none of four did.
  static constexpr std::chrono::milliseconds kLead{50};
  // How long the device is kept after the last sound, for the next tone of a run.
  static constexpr std::chrono::milliseconds kHold{200};

  // ALSA's "default" device, opened only where it leaves `descriptorsToLeave` (at most 8)
  // descriptors free for the rest of the run.
  explicit AlsaSpeaker(int descriptorsToLeave = 0);
  explicit AlsaSpeaker(std::unique_ptr<PcmDevice> device);
  // Stops at once: what is queued or still in the device is dropped.
  ~AlsaSpeaker() override;
  AlsaSpeaker(const AlsaSpeaker&) = delete;
  AlsaSpeaker& operator=(const AlsaSpeaker&) = delete;

  // Stops at once and closes the device, so that it is left in order when the process ends or
  // is replaced; later tones are silent.
  void close();

  void play(int frequency_hz, std::chrono::nanoseconds length) override;
  void silence() override;

  // Whether the sound device opened at the start; without it every tone is silent.
  bool hasDevice() const { return hasDevice_; }
  // Whether queued samples have not all been handed to the device yet.
  bool writing() const;

 private:
  using SteadyClock = std::chrono::steady_clock;

  void startPlayer();
  void playback(const std::stop_token& stop);
  std::size_t takeBlock(const std::stop_token& stop, std::span<std::int16_t> block);
  void waitWhileIdle(const std::stop_token& stop, std::unique_lock<std::mutex>& lock);
  void writeBlock(const std::stop_token& stop, std::span<const std::int16_t> block);

  std::unique_ptr<PcmDevice> device_;
  bool hasDevice_ = false;

  mutable std::mutex mutex_;
  std::condition_variable_any wake_;
  // Opened by play() (or at the start) and closed by the player once idle, both under mutex_;
  // between those only the player uses it.
  std::unique_ptr<PcmStream> stream_;
  ToneQueue tones_;                      // guarded by mutex_
  SteadyClock::time_point runEndsAt_{};  // guarded by mutex_: when the queued tones end
  bool blockInFlight_ = false;           // guarded by mutex_
  std::atomic<bool> dropRequested_ = false;

  std::jthread player_;  // last: it stops and joins before the members it uses go away
};

}  // namespace vemra::platform
