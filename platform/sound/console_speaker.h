// The speaker of a Linux virtual console, for a machine whose sound device does not open (one with
// a PC speaker only, say): each tone through the console's own tone ioctl, started by a small
// background thread a moment after the call, or at the end of the tone before it, so that tones
// follow each other without a gap and only one sounds at a time. The console stops each tone by
// itself a little after its end, should the program be gone by then; the thread stops it at its
// end.
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <stop_token>
#include <thread>

#include "platform/ports.h"

namespace vemra::platform {

// What the console speaker asks of the console: the seam a test puts a recorder in.
class ConsoleTone {
 public:
  virtual ~ConsoleTone() = default;
  // Sounds a square wave of `count` pulses of the 1193182 Hz timer a period, which the console
  // stops after `length_ms` (KDMKTONE); it takes the place of whatever sounds.
  virtual void sound(unsigned count, unsigned length_ms) = 0;
  // Stops whatever sounds (KIOCSOUND with 0).
  virtual void quiet() = 0;
};

// The tone ioctls of the terminal on `fd`; null where it is no Linux virtual console, or one that
// this process may not sound (its own controlling terminal only, without privileges).
std::unique_ptr<ConsoleTone> consoleToneOf(int fd);

class ConsoleSpeaker final : public Speaker {
 public:
  static constexpr int kTimerPulsesPerSecond = 1193182;
  // How long after a tone's end the console stops it by itself.
  static constexpr unsigned kStopMargin_ms = 10;
  // How long after the call a run of tones starts: a tone that comes when the caller's wait for
  // the last one ends, or a little after, then finds it still sounding and follows it at its end.
  // On a busy machine that wait ends some milliseconds late: with 5 ms the console was seen
  // stopped between the start-up tones.
  static constexpr std::chrono::milliseconds kLead{20};

  // The timer count of a tone: 1193182 / `frequency_hz`, rounded; 0 (silence) for 0 Hz and for
  // frequencies the timer's 16 bits cannot make.
  static unsigned timerCount(int frequency_hz);

  explicit ConsoleSpeaker(std::unique_ptr<ConsoleTone> console);
  // Stops at once.
  ~ConsoleSpeaker() override;
  ConsoleSpeaker(const ConsoleSpeaker&) = delete;
  ConsoleSpeaker& operator=(const ConsoleSpeaker&) = delete;

  void play(int frequency_hz, std::chrono::nanoseconds length) override;
  void silence() override;
  // The console is about to ring its bell, which sounds through the same speaker: the end of the
  // last tone then leaves it sounding, instead of stopping the bell.
  void bellRings();
  // Stops at once; later tones are silent.
  void close();

 private:
  using SteadyClock = std::chrono::steady_clock;

  struct Tone {
    unsigned count;
    SteadyClock::time_point startsAt;
    SteadyClock::time_point endsAt;
    bool started = false;
    SteadyClock::time_point renewAt{};
  };

  void startPlayer();
  void playback(const std::stop_token& stop);
  // Starts, renews or ends the first queued tone; gives when to look again.
  SteadyClock::time_point stepTones(SteadyClock::time_point now);
  void soundUntilEnd(Tone& tone, SteadyClock::time_point now);
  void quiet();

  std::unique_ptr<ConsoleTone> console_;
  bool playing_ = true;

  std::mutex mutex_;
  std::condition_variable_any wake_;
  std::deque<Tone> tones_;                 // guarded by mutex_
  SteadyClock::time_point queueEndsAt_{};  // guarded by mutex_
  bool mayBeSounding_ = false;             // guarded by mutex_
  bool bellRang_ = false;                  // guarded by mutex_
  std::uint64_t changes_ = 0;  // guarded by mutex_: counts the calls that change the queue

  std::jthread player_;  // last: it stops and joins before the members it uses go away
};

}  // namespace vemra::platform
