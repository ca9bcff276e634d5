// The ALSA speaker on a sound card that keeps time as a real one does, through the PCM seam: what
// the card sounds when the caller waits for one tone before the next, and when the card is taken
// and let go.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "platform/portable/square_wave.h"
#include "platform/sound/alsa_speaker.h"
#include "platform/sound/pcm_stream.h"

namespace vemra::platform {
namespace {

using namespace std::chrono_literals;
using SteadyClock = std::chrono::steady_clock;

constexpr int kRate_hz = AlsaSpeaker::kSampleRate_hz;
constexpr long kCapacityFrames = kRate_hz / 20;  // 50 ms, as the real device is set up

// What the card has sounded and how it was used, shared by the test and the card's streams.
struct CardLog {
  std::mutex mutex;
  int opens = 0;
  bool open = false;
  int underruns = 0;              // writes that found the card run dry in the middle of a run
  long framesDroppedUnheard = 0;  // given to the card, then dropped or closed before sounding
  std::vector<std::vector<std::int16_t>> sounded;  // each open's output, silences included
};

// One open of the card. From the first frame written it sounds kRate_hz frames a second and holds
// at most kCapacityFrames; when everything given is sounded it stops, and the next write finds it
// stopped (-EPIPE), as ALSA reports an underrun. The time it stood dry is silence in the output.
class TimedStream final : public PcmStream {
 public:
  explicit TimedStream(CardLog& log) : log_(log) {
    std::scoped_lock lock(log_.mutex);
    ++log_.opens;
    log_.open = true;
    log_.sounded.emplace_back();
  }
  ~TimedStream() override {
    std::scoped_lock lock(log_.mutex);
    dropUnheard(SteadyClock::now());
    log_.open = false;
  }
  TimedStream(const TimedStream&) = delete;
  TimedStream& operator=(const TimedStream&) = delete;

  long write(std::span<const std::int16_t> frames) override {
    std::scoped_lock lock(log_.mutex);
    auto now = SteadyClock::now();
    noticeRunDry(now);
    if (stopped_) {
      ++log_.underruns;
      return -EPIPE;
    }
    if (!running_) {
      if (dryFrom_) {
        output().insert(output().end(), static_cast<std::size_t>(framesBetween(*dryFrom_, now)), 0);
      }
      running_ = true;
      runStart_ = now;
      runFrames_ = 0;
    }
    long room = kCapacityFrames - (runFrames_ - heard(now));
    if (room <= 0) {
      return -EAGAIN;
    }
    auto taken = std::min(room, static_cast<long>(frames.size()));
    output().insert(output().end(), frames.begin(), frames.begin() + taken);
    runFrames_ += taken;
    return taken;
  }
  void waitForRoom(int wait_ms) override {
    std::this_thread::sleep_for(std::min(std::chrono::milliseconds(wait_ms), 2ms));
  }
  bool recover(long error) override {
    std::scoped_lock lock(log_.mutex);
    if (error == -EPIPE) {
      stopped_ = false;
    }
    return true;
  }
  void drop() override {
    std::scoped_lock lock(log_.mutex);
    dropUnheard(SteadyClock::now());
  }
  std::optional<long> framesPending() override {
    std::scoped_lock lock(log_.mutex);
    noticeRunDry(SteadyClock::now());
    if (!running_) {
      return std::nullopt;
    }
    return runFrames_ - heard(SteadyClock::now());
  }

 private:
  static long framesBetween(SteadyClock::time_point from, SteadyClock::time_point to) {
    return static_cast<long>(
        std::chrono::duration_cast<std::chrono::microseconds>(to - from).count() * kRate_hz /
        1'000'000);
  }
  std::vector<std::int16_t>& output() { return log_.sounded.back(); }
  long heard(SteadyClock::time_point now) const {
    return std::min(runFrames_, framesBetween(runStart_, now));
  }
  void noticeRunDry(SteadyClock::time_point now) {
    if (running_ && heard(now) >= runFrames_) {
      running_ = false;
      stopped_ = true;
      dryFrom_ = runStart_ + std::chrono::microseconds(runFrames_ * 1'000'000 / kRate_hz);
    }
  }
  void dropUnheard(SteadyClock::time_point now) {
    if (running_) {
      long unheard = runFrames_ - heard(now);
      log_.framesDroppedUnheard += unheard;
      output().resize(output().size() - static_cast<std::size_t>(unheard));
    }
    running_ = false;
    stopped_ = false;
    dryFrom_.reset();
  }

  CardLog& log_;
  bool running_ = false;
  bool stopped_ = false;
  SteadyClock::time_point runStart_{};
  long runFrames_ = 0;
  std::optional<SteadyClock::time_point> dryFrom_;
};

class TimedCard final : public PcmDevice {
 public:
  explicit TimedCard(CardLog& log) : log_(log) {}
  std::unique_ptr<PcmStream> open(int sample_rate_hz) override {
    EXPECT_EQ(sample_rate_hz, kRate_hz);
    return std::make_unique<TimedStream>(log_);
  }

 private:
  CardLog& log_;
};

class SpeakerOnATimedCard : public ::testing::Test {
 protected:
  // Waits until the card is let go, for at most `limit`; whether it was.
  bool letGoWithin(SteadyClock::duration limit) {
    auto deadline = SteadyClock::now() + limit;
    while (SteadyClock::now() < deadline) {
      {
        std::scoped_lock lock(log.mutex);
        if (!log.open) {
          return true;
        }
      }
      std::this_thread::sleep_for(2ms);
    }
    return false;
  }
  bool cardOpen() {
    std::scoped_lock lock(log.mutex);
    return log.open;
  }

  CardLog log;
  AlsaSpeaker speaker{std::make_unique<TimedCard>(log)};
};

// The samples from the first to the last that sounds.
std::span<const std::int16_t> soundingPart(const std::vector<std::int16_t>& samples) {
  auto sounding = [](std::int16_t sample) { return sample != 0; };
  auto first = std::ranges::find_if(samples, sounding);
  auto last = std::ranges::find_if(samples.rbegin(), samples.rend(), sounding).base();
  return first < last ? std::span<const std::int16_t>(first, last)
                      : std::span<const std::int16_t>();
}

int signChanges(std::span<const std::int16_t> samples) {
  int changes = 0;
  for (std::size_t i = 1; i < samples.size(); ++i) {
    changes += (samples[i] > 0) != (samples[i - 1] > 0) ? 1 : 0;
  }
  return changes;
}

// Checks that `samples` is a whole square wave of `frequency_hz`: full amplitude throughout, with
// a sign change every half period.
void expectSquareWave(std::span<const std::int16_t> samples, int frequency_hz) {
  EXPECT_TRUE(std::ranges::all_of(samples, [](std::int16_t s) { return s == 8000 || s == -8000; }))
      << "a silence, or two waves summed";
  double halfPeriods = 2.0 * frequency_hz * static_cast<double>(samples.size()) / kRate_hz;
  EXPECT_NEAR(signChanges(samples), halfPeriods, 2.0) << frequency_hz << " Hz";
}

// The two start-up tones, as the Console's tone rule plays them: the second comes when the caller
// has waited for the first to end, here woken a millisecond late as a busy machine may be.
TEST_F(SpeakerOnATimedCard, TheStartUpTonesFollowEachOtherWithoutAGapOrAnOverlap) {
  constexpr std::chrono::nanoseconds kFirst{56'641'000};
  constexpr std::chrono::nanoseconds kSecond{113'282'000};
  auto start = SteadyClock::now();
  speaker.play(3500, kFirst);
  std::this_thread::sleep_until(start + kFirst + 1ms);
  speaker.play(4000, kSecond);
  ASSERT_TRUE(letGoWithin(2s));

  std::scoped_lock lock(log.mutex);
  EXPECT_EQ(log.opens, 1) << "the card is kept from one tone to the next";
  EXPECT_EQ(log.underruns, 0) << "the card ran dry between the tones";
  EXPECT_EQ(log.framesDroppedUnheard, 0) << "let go before it had sounded everything";
  auto sound = soundingPart(log.sounded.front());
  auto firstFrames = static_cast<std::size_t>(frameCount(kFirst, kRate_hz));
  auto secondFrames = static_cast<std::size_t>(frameCount(kSecond, kRate_hz));
  ASSERT_EQ(sound.size(), firstFrames + secondFrames) << "a gap between the tones, or an overlap";
  expectSquareWave(sound.first(firstFrames), 3500);
  expectSquareWave(sound.subspan(firstFrames), 4000);
}

TEST_F(SpeakerOnATimedCard, LetsTheCardGoOnceNothingSoundsAndTakesItAgainForTheNextTone) {
  EXPECT_TRUE(cardOpen()) << "taken at the start, for the first tone";
  auto start = SteadyClock::now();
  speaker.play(3500, 30ms);
  ASSERT_TRUE(letGoWithin(2s)) << "the card is held after the tone";
  auto heldFor = SteadyClock::now() - start;
  EXPECT_GT(heldFor, AlsaSpeaker::kLead + 30ms);
  EXPECT_LT(heldFor, AlsaSpeaker::kLead + 30ms + AlsaSpeaker::kHold + 300ms);

  speaker.play(4000, 40ms);
  EXPECT_TRUE(cardOpen()) << "taken again for the next tone";
  ASSERT_TRUE(letGoWithin(2s));

  std::scoped_lock lock(log.mutex);
  EXPECT_EQ(log.opens, 2);
  EXPECT_EQ(log.framesDroppedUnheard, 0) << "let go before it had sounded everything";
  ASSERT_EQ(log.sounded.size(), 2U);
  auto first = soundingPart(log.sounded[0]);
  auto second = soundingPart(log.sounded[1]);
  EXPECT_EQ(first.size(), static_cast<std::size_t>(frameCount(30ms, kRate_hz)));
  expectSquareWave(first, 3500);
  EXPECT_EQ(second.size(), static_cast<std::size_t>(frameCount(40ms, kRate_hz)));
  expectSquareWave(second, 4000);
}

TEST_F(SpeakerOnATimedCard, WithoutAToneTheCardOpenedAtTheStartIsLetGo) {
  EXPECT_TRUE(cardOpen());
  EXPECT_TRUE(letGoWithin(AlsaSpeaker::kHold + 500ms));
}

}  // namespace
}  // namespace vemra::platform
