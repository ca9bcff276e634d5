/*
 * Runs AlsaSpeaker against real ALSA devices, whichever "default" names at that moment. Most tests
 * first redirect HOME to a temporary folder whose .asoundrc defines that device, then start a
 * speaker, queue tones and let it be destroyed. The recording tests send the samples to a WAV
 * file, read it back and measure tone lengths from sample counts and pitch from a Fourier
 * transform, so those results do not depend on wall-clock timing. The configuration must be in
 * place before the speaker is constructed, and must outlive it, because HOME is process-wide
 * state.
 */
#include "platform/sound/alsa_speaker.h"

#include <alsa/asoundlib.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <complex>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <numbers>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/temp_folder.h"

namespace vemra::platform {
namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

// The two start-up tones: 33 and 66 periods of the 2048 / 1193182 s timer.
constexpr std::chrono::nanoseconds kFirstToneLength{56'641'000};
constexpr std::chrono::nanoseconds kSecondToneLength{113'282'000};

// Points ALSA's "default" device at the given configuration through ~/.asoundrc in a temporary
// HOME, for the life of the object.
class AlsaConfigHome {
 public:
  explicit AlsaConfigHome(const std::string& asoundrc) {
    std::ofstream(path() / ".asoundrc") << asoundrc;
    // Copied before setenv, which may invalidate the pointer that getenv returned.
    if (const char* home = std::getenv("HOME")) {
      savedHome_ = home;
    }
    setenv("HOME", path().c_str(), 1);
    snd_config_update_free_global();  // read the configuration again, with the new HOME
  }
  // The body runs before the members are destroyed, so HOME points back to its old value before
  // the temporary folder goes away. Freeing the cached configuration keeps later tests from using
  // this one.
  ~AlsaConfigHome() {
    if (savedHome_) {
      setenv("HOME", savedHome_->c_str(), 1);
    } else {
      unsetenv("HOME");
    }
    snd_config_update_free_global();
  }
  AlsaConfigHome(const AlsaConfigHome&) = delete;
  AlsaConfigHome& operator=(const AlsaConfigHome&) = delete;

  const std::filesystem::path& path() const { return home_.path(); }

 private:
  test_support::TempFolder home_{"vemra-alsa"};
  // Empty when HOME was not set at all, in which case the destructor unsets it instead of setting
  // it to an empty string.
  std::optional<std::string> savedHome_;
};

// Objects local to the action are destroyed before the second clock reading, so the result
// includes the time a speaker's destructor takes.
template <typename Action>
Clock::duration timed(Action action) {
  auto start = Clock::now();
  action();
  return Clock::now() - start;
}

// Makes no check of hasDevice(), since either answer is valid here. More than twenty seconds are
// queued in all, so waiting out either long pause would break the two-second limit.
TEST(AlsaSpeaker, NeverHangsWhetherOrNotASoundDeviceOpens) {
  auto elapsed = timed([&] {
    AlsaSpeaker speaker;
    speaker.play(0, 200ms);  // a silent pause, so that a real device stays quiet
    speaker.play(0, 10s);
    speaker.silence();
    speaker.play(0, 10s);
  });  // destroyed with ten seconds still queued
  EXPECT_LT(elapsed, 2s);
}

TEST(AlsaSpeaker, FallsBackToSilenceWhenNoDeviceOpens) {
  AlsaConfigHome home("pcm.!default { type hw card 99 }\n");
  auto elapsed = timed([&] {
    AlsaSpeaker speaker;
    EXPECT_FALSE(speaker.hasDevice());
    // The tone is as long as the limit below, so waiting for it would by itself fail the test.
    speaker.play(3500, 1s);
    EXPECT_FALSE(speaker.writing());
    speaker.silence();
  });
  EXPECT_LT(elapsed, 1s) << "a silent speaker must not wait for its tones";
}

// Writes the ALSA configuration of a device that records to `wav` into `home`'s .asoundrc.
void recordDefaultDeviceTo(const AlsaConfigHome& home, const std::filesystem::path& wav) {
  // Opening the stream truncates the file, which replaces what the constructor wrote. The
  // temporary stream is closed at the end of the statement, so the text is on file before ALSA's
  // cached configuration is dropped and read anew.
  std::ofstream(home.path() / ".asoundrc")
      << "pcm.!default {\n  type file\n  slave.pcm \"null\"\n  file \"" << wav.string()
      << "\"\n  format \"wav\"\n}\n";
  snd_config_update_free_global();
}

// The mono 16-bit samples of a WAV file, and its rate.
struct Recording {
  int sampleRate_hz = 0;
  std::vector<std::int16_t> samples;
};

// Starts at the highest byte and shifts down to the lowest: 44 AC 00 00 (hex) gives 0xAC44, or
// 44100. The cast to unsigned char keeps bytes above 0x7F from being sign-extended. The caller
// must keep `at + size` within `bytes`.
std::uint32_t littleEndian(const std::string& bytes, std::size_t at, int size) {
  std::uint32_t value = 0;
  for (int i = size - 1; i >= 0; --i) {
    value = value << 8 | static_cast<unsigned char>(bytes[at + static_cast<std::size_t>(i)]);
  }
  return value;
}

// Walks the chunks after the 12-byte RIFF header until the first "data" chunk. A file that is not
// a WAV is reported as a failure and gives a rate of 0, which callers must check before dividing
// by it.
Recording readMonoWav(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  Recording recording;
  if (bytes.size() < 12 || bytes.compare(0, 4, "RIFF") != 0 || bytes.compare(8, 4, "WAVE") != 0) {
    ADD_FAILURE() << file << " is not a WAV file (" << bytes.size() << " bytes)";
    return recording;
  }
  std::size_t at = 12;
  while (at + 8 <= bytes.size()) {
    std::string id = bytes.substr(at, 4);
    std::size_t size = littleEndian(bytes, at + 4, 4);
    std::size_t body = at + 8;
    if (id == "fmt ") {
      EXPECT_EQ(littleEndian(bytes, body + 2, 2), 1U) << "channels";
      EXPECT_EQ(littleEndian(bytes, body + 14, 2), 16U) << "bits per sample";
      recording.sampleRate_hz = static_cast<int>(littleEndian(bytes, body + 4, 4));
    } else if (id == "data") {
      // A header that was never completed gives no size: take the rest of the file.
      std::size_t end = size == 0 || body + size > bytes.size() ? bytes.size() : body + size;
      // Takes whole samples only: an odd last byte is left out.
      for (std::size_t i = body; i + 1 < end; i += 2) {
        recording.samples.push_back(static_cast<std::int16_t>(littleEndian(bytes, i, 2)));
      }
      break;
    }
    // Chunks are padded to an even length and the size field does not count the padding. A 16-byte
    // "fmt " chunk at 12 puts the next one at 36; a 17-byte one puts it at 38.
    at = body + size + size % 2;
  }
  return recording;
}

// The strongest frequency of `samples`, from a zero-padded, Hann-windowed FFT.
double peakFrequency_hz(std::span<const std::int16_t> samples, int sampleRate_hz) {
  std::size_t size = 1;
  while (size < 16 * samples.size()) {
    size <<= 1;
  }
  std::vector<std::complex<double>> bins(size);
  for (std::size_t i = 0; i < samples.size(); ++i) {
    double window = 0.5 - 0.5 * std::cos(2 * std::numbers::pi * static_cast<double>(i) /
                                         static_cast<double>(samples.size() - 1));
    bins[i] = window * samples[i];
  }
  // Iterative radix-2 FFT.
  for (std::size_t i = 1, j = 0; i < size; ++i) {
    // Keeps j equal to i with its bits reversed by adding one from the top bit down. For size 8, i
    // = 1, 2, 3 gives j = 4, 2, 6. Swapping only when i < j exchanges a pair once, not back again.
    std::size_t bit = size >> 1;
    for (; (j & bit) != 0; bit >>= 1) {
      j ^= bit;
    }
    j ^= bit;
    if (i < j) {
      std::swap(bins[i], bins[j]);
    }
  }
  for (std::size_t length = 2; length <= size; length <<= 1) {
    // Each pass joins neighbouring transforms of half the length into one of `length`; the twiddle
    // turns by this step from one k to the next.
    std::complex<double> step =
        std::polar(1.0, -2 * std::numbers::pi / static_cast<double>(length));
    for (std::size_t start = 0; start < size; start += length) {
      std::complex<double> twiddle = 1;
      for (std::size_t k = 0; k < length / 2; ++k) {
        std::complex<double> even = bins[start + k];
        std::complex<double> odd = bins[start + k + length / 2] * twiddle;
        bins[start + k] = even + odd;
        bins[start + k + length / 2] = even - odd;
        twiddle *= step;
      }
    }
  }
  auto magnitude = [](const std::complex<double>& bin) { return std::abs(bin); };
  auto half = bins.begin() + static_cast<std::ptrdiff_t>(size / 2);
  // Bin 0 is the constant offset, and for real input the upper half mirrors the lower, so neither
  // is searched.
  auto peak = std::max_element(bins.begin() + 1, half, [&](const auto& a, const auto& b) {
    return magnitude(a) < magnitude(b);
  });
  return static_cast<double>(peak - bins.begin()) * sampleRate_hz / static_cast<double>(size);
}

// Where one tone gives way to the next: the sign-change index that best splits the run lengths
// between sign changes into two groups, each near its own mean.
std::size_t toneBoundary(std::span<const std::int16_t> samples) {
  std::vector<std::size_t> changes;
  for (std::size_t i = 1; i < samples.size(); ++i) {
    if ((samples[i] > 0) != (samples[i - 1] > 0)) {
      changes.push_back(i);
    }
  }
  if (changes.size() < 4) {
    return 0;
  }
  std::vector<double> runs;
  for (std::size_t i = 1; i < changes.size(); ++i) {
    runs.push_back(static_cast<double>(changes[i] - changes[i - 1]));
  }
  // The sum is not averaged, so a longer group weighs more. The range must not be empty, which is
  // why splits run from 1 to one less than the number of runs.
  auto spread = [&](std::size_t from, std::size_t to) {
    double mean = 0;
    for (std::size_t i = from; i < to; ++i) {
      mean += runs[i];
    }
    mean /= static_cast<double>(to - from);
    double sum = 0;
    for (std::size_t i = from; i < to; ++i) {
      sum += (runs[i] - mean) * (runs[i] - mean);
    }
    return sum;
  };
  std::size_t best = 1;
  double bestSpread = spread(0, 1) + spread(1, runs.size());
  for (std::size_t split = 2; split < runs.size(); ++split) {
    double total = spread(0, split) + spread(split, runs.size());
    if (total < bestSpread) {
      bestSpread = total;
      best = split;
    }
  }
  return changes[best];
}

double milliseconds(std::size_t frames, int sampleRate_hz) {
  return 1000.0 * static_cast<double>(frames) / sampleRate_hz;
}

// Waits until the speaker has handed everything queued to the device, for at most `limit`.
bool writtenWithin(const AlsaSpeaker& speaker, Clock::duration limit) {
  auto deadline = Clock::now() + limit;
  while (speaker.writing() && Clock::now() < deadline) {
    std::this_thread::sleep_for(5ms);
  }
  // Asked again, so a speaker that finishes just as the time runs out still counts.
  return !speaker.writing();
}

TEST(AlsaSpeaker, SilenceDropsTheQueuedToneAndTheNextOneFollows) {
  AlsaConfigHome home("");
  std::filesystem::path wav = home.path() / "silenced.wav";
  recordDefaultDeviceTo(home, wav);
  {
    // The inner scope destroys the speaker before the file is read.
    AlsaSpeaker speaker;
    ASSERT_TRUE(speaker.hasDevice());
    speaker.play(440, 60s);
    speaker.silence();
    speaker.play(4000, 100ms);
    EXPECT_TRUE(writtenWithin(speaker, 5s));
  }
  Recording recording = readMonoWav(wav);
  ASSERT_GT(recording.sampleRate_hz, 0);
  int rate = recording.sampleRate_hz;
  // The device takes samples as fast as they come, so an undropped minute would all be here.
  EXPECT_LT(milliseconds(recording.samples.size(), rate), 5000.0);
  // A tenth of a second, the length of the second tone. Only the end is analysed, as some of the
  // first tone may have been written before silence() came.
  auto tailFrames = static_cast<std::size_t>(rate / 10);
  ASSERT_GE(recording.samples.size(), tailFrames);
  std::span<const std::int16_t> tail(
      recording.samples.end() - static_cast<std::ptrdiff_t>(tailFrames), recording.samples.end());
  EXPECT_NEAR(peakFrequency_hz(tail, rate), 4000, 20);
}

TEST(AlsaSpeaker, ClosingWithAMinuteQueuedReturnsPromptly) {
  AlsaConfigHome home("");
  recordDefaultDeviceTo(home, home.path() / "closed.wav");
  auto elapsed = timed([&] {
    AlsaSpeaker speaker;
    // A failure here leaves only the lambda; the time check below still runs.
    ASSERT_TRUE(speaker.hasDevice());
    speaker.play(440, 60s);
  });
  EXPECT_LT(elapsed, 2s);
}

TEST(AlsaSpeaker, PlaysTheStartUpTonesBackToBackOnTheSoundDevice) {
  AlsaConfigHome home("");
  std::filesystem::path wav = home.path() / "tones.wav";
  recordDefaultDeviceTo(home, wav);

  {
    AlsaSpeaker speaker;
    ASSERT_TRUE(speaker.hasDevice()) << "the file device did not open";
    speaker.play(3500, kFirstToneLength);
    speaker.play(4000, kSecondToneLength);
    EXPECT_TRUE(writtenWithin(speaker, 5s)) << "the tones were not written within 5 s";
    // The null device takes samples as fast as they come; give the file a moment to catch up.
    std::this_thread::sleep_for(50ms);
  }

  Recording recording = readMonoWav(wav);
  ASSERT_GT(recording.sampleRate_hz, 0);
  std::vector<std::int16_t>& samples = recording.samples;
  auto first = std::find_if(samples.begin(), samples.end(), [](auto s) { return s != 0; });
  // base() of the reverse iterator is one past the last nonzero sample. If all samples are zero,
  // `first` is the end and `last` the beginning, so the assertion below fails.
  auto last = std::find_if(samples.rbegin(), samples.rend(), [](auto s) { return s != 0; }).base();
  ASSERT_LT(first, last) << "the file holds no sound";
  std::span<const std::int16_t> sound(first, last);
  int rate = recording.sampleRate_hz;
  // 56.641 + 113.282 = 169.923 ms; a gap of more than about 2 ms would exceed the tolerance.
  EXPECT_NEAR(milliseconds(sound.size(), rate), 169.92, 2.0) << "both tones, with no gap";

  std::size_t boundary = toneBoundary(sound);
  std::span<const std::int16_t> firstTone = sound.first(boundary);
  std::span<const std::int16_t> secondTone = sound.subspan(boundary);
  EXPECT_NEAR(milliseconds(firstTone.size(), rate), 56.64, 2.0);
  EXPECT_NEAR(milliseconds(secondTone.size(), rate), 113.28, 2.0);
  EXPECT_NEAR(peakFrequency_hz(firstTone, rate), 3500, 20);
  EXPECT_NEAR(peakFrequency_hz(secondTone, rate), 4000, 20);
}

}  // namespace
}  // namespace vemra::platform
