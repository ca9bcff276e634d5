// Tones measured in clock ticks, with the timing of the PC speaker's timer: a tone sounds while
// the program goes on, and the next tone or bell waits for it to end.
#pragma once

#include <chrono>

#include "platform/ports.h"

namespace vemra {

class ToneTimer {
 public:
  ToneTimer(platform::Speaker& speaker, platform::Clock& clock);

  // How long a tone of `ticks` clock ticks sounds: c = round(ticks * 22), then c + floor(c / 2)
  // periods of the 2048 / 1193182 s timer, at most 65535 periods.
  static std::chrono::nanoseconds toneLength(float ticks);

  // Starts a tone after waiting for the one still sounding. A duration of 0 silences at once.
  // Throws IllegalFunctionCall (5) for a duration below 0 or of 65536 and more, or a frequency
  // outside 37 to 32767 Hz other than 0; nothing changes then.
  void playTone(int frequency_hz, float ticks);
  // Waits until the sounding tone has ended.
  void waitForTone();
  // Stops a sounding tone at once.
  void silence();
  // When the last tone started ends; in the past when none sounds.
  std::chrono::steady_clock::time_point toneEndsAt() const { return toneEndsAt_; }

 private:
  platform::Speaker& speaker_;
  platform::Clock& clock_;
  std::chrono::steady_clock::time_point toneEndsAt_{};
};

}  // namespace vemra
