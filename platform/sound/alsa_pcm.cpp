#include "platform/sound/alsa_pcm.h"

#include <alsa/asoundlib.h>
#include <fcntl.h>
#include <unistd.h>

#include <array>

namespace vemra::platform {

namespace {

constexpr unsigned kDeviceLatency_us = 50'000;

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

class AlsaPcmStream final : public PcmStream {
 public:
  explicit AlsaPcmStream(snd_pcm_t* pcm) : pcm_(pcm) {}
  ~AlsaPcmStream() override {
    snd_pcm_drop(pcm_);
    snd_pcm_close(pcm_);
  }
  AlsaPcmStream(const AlsaPcmStream&) = delete;
  AlsaPcmStream& operator=(const AlsaPcmStream&) = delete;

  long write(std::span<const std::int16_t> frames) override {
    return snd_pcm_writei(pcm_, frames.data(), frames.size());
  }
  void waitForRoom(int wait_ms) override { snd_pcm_wait(pcm_, wait_ms); }
  bool recover(long error) override {
    return snd_pcm_recover(pcm_, static_cast<int>(error), 1) == 0;
  }
  void drop() override {
    snd_pcm_drop(pcm_);
    snd_pcm_prepare(pcm_);
  }
  std::optional<long> framesPending() override {
    snd_pcm_sframes_t delay = 0;
    if (snd_pcm_state(pcm_) != SND_PCM_STATE_RUNNING || snd_pcm_delay(pcm_, &delay) < 0) {
      return std::nullopt;
    }
    return delay;
  }

 private:
  snd_pcm_t* pcm_;
};

snd_pcm_t* openDefaultDevice(int descriptorsToLeave, int sample_rate_hz) {
  snd_lib_error_set_handler(ignoreAlsaError);
  const SpareDescriptors spare(descriptorsToLeave);
  if (!spare.allHeld()) {
    return nullptr;
  }
  snd_pcm_t* pcm = nullptr;
  if (snd_pcm_open(&pcm, "default", SND_PCM_STREAM_PLAYBACK, SND_PCM_NONBLOCK) < 0) {
    return nullptr;
  }
  bool configured =
      snd_pcm_set_params(pcm, SND_PCM_FORMAT_S16, SND_PCM_ACCESS_RW_INTERLEAVED, 1,
                         static_cast<unsigned>(sample_rate_hz), 1, kDeviceLatency_us) == 0 &&
      startOnFirstFrame(pcm);
  if (!configured) {
    snd_pcm_close(pcm);
    return nullptr;
  }
  return pcm;
}

}  // namespace

AlsaPcmDevice::~AlsaPcmDevice() {
  snd_config_update_free_global();
}

std::unique_ptr<PcmStream> AlsaPcmDevice::open(int sample_rate_hz) {
  snd_pcm_t* pcm = openDefaultDevice(descriptorsToLeave_, sample_rate_hz);
  return pcm != nullptr ? std::make_unique<AlsaPcmStream>(pcm) : nullptr;
}

}  // namespace vemra::platform
