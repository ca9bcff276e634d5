#include "platform/sound/alsa_speaker.h"

#include <fcntl.h>
#include <pthread.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <csignal>
#include <system_error>
#include <utility>

namespace vemra::platform {

namespace {

constexpr std::int16_t kAmplitude = 8000;  // about a quarter of full scale: clear, not harsh
constexpr unsigned kDeviceLatency_us = 50'000;
constexpr int kWaitForRoom_ms = 10;
constexpr std::size_t kBlockFrames = AlsaSpeaker::kSampleRate_hz / 100;  // 10 ms

// ALSA reports its errors on standard error, which is the screen: keep them off it.
void ignoreAlsaError(const char* /*file*/, int /*line*/, const char* /*function*/, int /*err*/,
                     const char* /*format*/, ...) {}

// Starts playback with the first frame written, so that a tone shorter than the device buffer
// sounds at once instead of waiting for the buffer to fill.
bool startOnFirstFrame(snd_pcm_t* pcm) {
  snd_pcm_sw_params_t* params = nullptr;
  snd_pcm_sw_params_alloca(&params);
  return snd_pcm_sw_params_current(pcm, params) == 0 &&
         snd_pcm_sw_params_set_start_threshold(pcm, params, 1) == 0 &&
         snd_pcm_sw_params(pcm, params) == 0;
}

// Descriptors held while the device opens, so that it opens only where it leaves that many free:
// with few descriptors, the sound is the first to give up.
class SpareDescriptors {
 public:
  explicit SpareDescriptors(int count) {
    held_.fill(-1);
    if (count < 0 || count > static_cast<int>(held_.size())) {
      return;
    }
    for (int& fd : std::span(held_).first(static_cast<std::size_t>(count))) {
      fd = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
      if (fd < 0) {
        return;
      }
    }
    allHeld_ = true;
  }
  ~SpareDescriptors() {
    for (const int fd : held_) {
      if (fd >= 0) {
        ::close(fd);
      }
    }
  }
  SpareDescriptors(const SpareDescriptors&) = delete;
  SpareDescriptors& operator=(const SpareDescriptors&) = delete;

  bool allHeld() const { return allHeld_; }

 private:
  std::array<int, 8> held_{};
  bool allHeld_ = false;
};

snd_pcm_t* openDefaultDevice(int descriptorsToLeave) {
  snd_lib_error_set_handler(ignoreAlsaError);
  const SpareDescriptors spare(descriptorsToLeave);
  if (!spare.allHeld()) {
    return nullptr;
  }
  snd_pcm_t* pcm = nullptr;
  if (snd_pcm_open(&pcm, "default", SND_PCM_STREAM_PLAYBACK, SND_PCM_NONBLOCK) < 0) {
    return nullptr;
  }
  bool configured = snd_pcm_set_params(pcm, SND_PCM_FORMAT_S16, SND_PCM_ACCESS_RW_INTERLEAVED, 1,
                                       AlsaSpeaker::kSampleRate_hz, 1, kDeviceLatency_us) == 0 &&
                    startOnFirstFrame(pcm);
  if (!configured) {
    snd_pcm_close(pcm);
    return nullptr;
  }
  return pcm;
}

}  // namespace

AlsaSpeaker::AlsaSpeaker(int descriptorsToLeave)
    : pcm_(openDefaultDevice(descriptorsToLeave)), tones_(kSampleRate_hz, kAmplitude) {
  if (pcm_) {
    startPlayer();
  }
}

AlsaSpeaker::~AlsaSpeaker() {
  close();
}

void AlsaSpeaker::close() {
  if (player_.joinable()) {
    player_.request_stop();
    player_.join();
  }
  pcm_.reset();
  // ALSA keeps the configuration it read for later opens; none follows.
  snd_config_update_free_global();
}

// Without a thread to play them (no memory for its stack, say), tones are silent, as without a
// device.
void AlsaSpeaker::startPlayer() {
  try {
    player_ = std::jthread([this](const std::stop_token& stop) { playback(stop); });
  } catch (const std::system_error&) {
    pcm_.reset();
  }
}

void AlsaSpeaker::play(int frequency_hz, std::chrono::nanoseconds length) {
  if (!pcm_) {
    return;
  }
  {
    std::scoped_lock lock(mutex_);
    tones_.push(frequency_hz, length);
  }
  wake_.notify_one();
}

void AlsaSpeaker::silence() {
  if (!pcm_) {
    return;
  }
  {
    std::scoped_lock lock(mutex_);
    tones_.clear();
    dropRequested_ = true;
  }
  wake_.notify_one();
}

bool AlsaSpeaker::writing() const {
  std::scoped_lock lock(mutex_);
  return !tones_.empty() || blockInFlight_;
}

// The background thread: renders the queued tones block by block and hands them to the device.
void AlsaSpeaker::playback(const std::stop_token& stop) {
  // Signals are left to the main thread, whose handlers put the terminal back.
  sigset_t all;
  sigfillset(&all);
  pthread_sigmask(SIG_BLOCK, &all, nullptr);
  std::array<std::int16_t, kBlockFrames> block{};
  while (!stop.stop_requested()) {
    std::size_t frames = takeBlock(stop, block);
    writeBlock(stop, std::span(block).first(frames));
    std::scoped_lock lock(mutex_);
    blockInFlight_ = false;
  }
  snd_pcm_drop(pcm_.get());
}

// Waits for tones or a request to drop them, and renders the next block; 0 frames when there is
// nothing to write.
std::size_t AlsaSpeaker::takeBlock(const std::stop_token& stop, std::span<std::int16_t> block) {
  std::unique_lock lock(mutex_);
  wake_.wait(lock, stop, [this] { return dropRequested_ || !tones_.empty(); });
  if (dropRequested_.exchange(false)) {
    dropDeviceQueue();
  }
  std::size_t frames = tones_.render(block);
  blockInFlight_ = frames > 0;
  return frames;
}

// Writes the block without blocking the device, waiting for room in short steps so that a stop
// or a silence is seen at once.
void AlsaSpeaker::writeBlock(const std::stop_token& stop, std::span<const std::int16_t> block) {
  snd_pcm_t* pcm = pcm_.get();
  while (!block.empty() && !stop.stop_requested() && !dropRequested_) {
    snd_pcm_sframes_t written = snd_pcm_writei(pcm, block.data(), block.size());
    if (written >= 0) {
      block = block.subspan(static_cast<std::size_t>(written));
    } else if (written == -EAGAIN) {
      snd_pcm_wait(pcm, kWaitForRoom_ms);
    } else if (snd_pcm_recover(pcm, static_cast<int>(written), 1) < 0) {
      return;  // the device is gone: this block stays silent, the next one tries again
    }
  }
}

void AlsaSpeaker::dropDeviceQueue() {
  snd_pcm_drop(pcm_.get());
  snd_pcm_prepare(pcm_.get());
}

}  // namespace vemra::platform
