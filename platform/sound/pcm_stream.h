// The sound device's playback stream as the speaker uses it: signed 16-bit mono frames handed over
// without waiting. ALSA's PCM is the real one (alsa_pcm); tests pass a fake that keeps time.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <span>

namespace vemra::platform {

class PcmStream {
 public:
  // Closes the device: what it still holds is dropped.
  virtual ~PcmStream() = default;
  // Hands frames to the device; gives how many it took, or a negative errno: -EAGAIN when it is
  // full, -EPIPE when it ran dry and stopped before these came.
  virtual long write(std::span<const std::int16_t> frames) = 0;
  // Waits at most `wait_ms` for room in the device.
  virtual void waitForRoom(int wait_ms) = 0;
  // Puts the stream back in order after a write failed with `error`; false when the device is
  // gone.
  virtual bool recover(long error) = 0;
  // Drops what the device holds, and makes it ready for new frames.
  virtual void drop() = 0;
  // Frames handed over that are not heard yet; none when the device has stopped.
  virtual std::optional<long> framesPending() = 0;
};

// Where streams come from: each open takes the device, and the stream's end lets it go.
class PcmDevice {
 public:
  virtual ~PcmDevice() = default;
  // The device opened at the speaker's sample rate, or null when it does not open.
  virtual std::unique_ptr<PcmStream> open(int sample_rate_hz) = 0;
};

}  // namespace vemra::platform
