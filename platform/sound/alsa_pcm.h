// ALSA's "default" PCM as the speaker's sound device.
#pragma once

#include <memory>

#include "platform/sound/pcm_stream.h"

namespace vemra::platform {

class AlsaPcmDevice final : public PcmDevice {
 public:
  // The device opens only where it leaves `descriptorsToLeave` (at most 8) descriptors free for
  // the rest of the run.
  explicit AlsaPcmDevice(int descriptorsToLeave) : descriptorsToLeave_(descriptorsToLeave) {}
  // ALSA keeps the configuration it read for later opens; none follows.
  ~AlsaPcmDevice() override;
  AlsaPcmDevice(const AlsaPcmDevice&) = delete;
  AlsaPcmDevice& operator=(const AlsaPcmDevice&) = delete;

  std::unique_ptr<PcmStream> open(int sample_rate_hz) override;

 private:
  int descriptorsToLeave_;
};

}  // namespace vemra::platform
