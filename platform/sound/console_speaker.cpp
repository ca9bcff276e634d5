#include "platform/sound/console_speaker.h"

#include <linux/kd.h>
#include <pthread.h>
#include <sys/ioctl.h>

#include <algorithm>
#include <csignal>
#include <system_error>
#include <utility>

namespace vemra::platform {

namespace {

constexpr unsigned kLongestCount = 0xffff;
constexpr std::int64_t kLongestLength_ms = 0xffff;

class LinuxConsoleTone final : public ConsoleTone {
 public:
  explicit LinuxConsoleTone(int fd) : fd_(fd) {}

  void sound(unsigned count, unsigned length_ms) override {
    ioctl(fd_, KDMKTONE, static_cast<unsigned long>(length_ms) << 16 | count);
  }
  void quiet() override { ioctl(fd_, KIOCSOUND, 0UL); }

 private:
  int fd_;
};

}  // namespace

std::unique_ptr<ConsoleTone> consoleToneOf(int fd) {
  char keyboardType = 0;
  // A tone of no length sounds nothing, and fails where the console may not be sounded.
  if (ioctl(fd, KDGKBTYPE, &keyboardType) != 0 || ioctl(fd, KDMKTONE, 0UL) != 0) {
    return nullptr;
  }
  return std::make_unique<LinuxConsoleTone>(fd);
}

unsigned ConsoleSpeaker::timerCount(int frequency_hz) {
  if (frequency_hz <= 0) {
    return 0;
  }
  std::int64_t count = (kTimerPulsesPerSecond + frequency_hz / 2) / frequency_hz;
  return count > kLongestCount ? 0 : static_cast<unsigned>(count);
}

ConsoleSpeaker::ConsoleSpeaker(std::unique_ptr<ConsoleTone> console)
    : console_(std::move(console)) {
  startPlayer();
}

ConsoleSpeaker::~ConsoleSpeaker() {
  close();
}

void ConsoleSpeaker::close() {
  if (player_.joinable()) {
    player_.request_stop();
    player_.join();
  }
  std::scoped_lock lock(mutex_);
  tones_.clear();
  quiet();
  playing_ = false;
}

// Without a thread to start them, tones are silent.
void ConsoleSpeaker::startPlayer() {
  try {
    player_ = std::jthread([this](const std::stop_token& stop) { playback(stop); });
  } catch (const std::system_error&) {
    playing_ = false;
  }
}

void ConsoleSpeaker::play(int frequency_hz, std::chrono::nanoseconds length) {
  if (!playing_) {
    return;
  }
  {
    std::scoped_lock lock(mutex_);
    if (auto now = SteadyClock::now(); now > queueEndsAt_) {
      queueEndsAt_ = now + kLead;
    }
    SteadyClock::time_point startsAt = queueEndsAt_;
    queueEndsAt_ += length;
    tones_.push_back(
        {.count = timerCount(frequency_hz), .startsAt = startsAt, .endsAt = queueEndsAt_});
    bellRang_ = false;
    ++changes_;
  }
  wake_.notify_one();
}

void ConsoleSpeaker::silence() {
  {
    std::scoped_lock lock(mutex_);
    tones_.clear();
    queueEndsAt_ = {};
    quiet();
    ++changes_;
  }
  wake_.notify_one();
}

void ConsoleSpeaker::bellRings() {
  std::scoped_lock lock(mutex_);
  bellRang_ = true;
}

// The background thread: each tone started at the end of the one before, and the last one
// stopped at its end.
void ConsoleSpeaker::playback(const std::stop_token& stop) {
  // Signals are left to the main thread, whose handlers put the terminal back.
  sigset_t all;
  sigfillset(&all);
  pthread_sigmask(SIG_BLOCK, &all, nullptr);
  std::unique_lock lock(mutex_);
  while (!stop.stop_requested()) {
    SteadyClock::time_point lookAgainAt = stepTones(SteadyClock::now());
    std::uint64_t seen = changes_;
    auto changed = [&] { return changes_ != seen; };
    if (tones_.empty()) {
      wake_.wait(lock, stop, changed);
    } else {
      wake_.wait_until(lock, stop, lookAgainAt, changed);
    }
  }
}

ConsoleSpeaker::SteadyClock::time_point ConsoleSpeaker::stepTones(SteadyClock::time_point now) {
  while (!tones_.empty() && tones_.front().endsAt <= now) {
    tones_.pop_front();
  }
  if (tones_.empty()) {
    if (bellRang_) {
      mayBeSounding_ = false;  // the bell has taken the speaker over
    }
    quiet();
    return now;
  }
  Tone& tone = tones_.front();
  if (now < tone.startsAt) {
    return tone.startsAt;
  }
  if (!tone.started || tone.renewAt <= now) {
    soundUntilEnd(tone, now);
  }
  return std::min(tone.endsAt, tone.renewAt);
}

// Asks the console for the tone until a little after its end; one longer than the console takes
// is asked again before the console stops it.
void ConsoleSpeaker::soundUntilEnd(Tone& tone, SteadyClock::time_point now) {
  tone.started = true;
  if (tone.count == 0) {
    quiet();
    tone.renewAt = tone.endsAt;
    return;
  }
  auto left_ms = std::chrono::ceil<std::chrono::milliseconds>(tone.endsAt - now).count();
  std::int64_t asked_ms = std::min<std::int64_t>(left_ms + kStopMargin_ms, kLongestLength_ms);
  console_->sound(tone.count, static_cast<unsigned>(asked_ms));
  mayBeSounding_ = true;
  tone.renewAt = now + std::chrono::milliseconds(asked_ms - kStopMargin_ms);
}

void ConsoleSpeaker::quiet() {
  if (mayBeSounding_) {
    console_->quiet();
    mayBeSounding_ = false;
  }
}

}  // namespace vemra::platform
