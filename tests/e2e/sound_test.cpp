// The sound of the whole program, captured by pointing ALSA's default device at a WAV file: the
// two start-up tones, and the bell of the missing-data screen, which rings the terminal and plays
// no tone. Also: a sound configuration that does not open keeps ALSA's messages off the screen.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <complex>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <numbers>
#include <span>
#include <string>
#include <system_error>
#include <vector>

#include "tests/e2e/vemra_session.h"

namespace vemra::test_support {
namespace {

// 3500 Hz for 33 periods of the 2048 / 1193182 s timer, then 4000 Hz for 66.
constexpr double kFirstTone_ms = 56.64;
constexpr double kSecondTone_ms = 113.28;
constexpr double kLengthTolerance_ms = 3.0;
constexpr double kFrequencyTolerance_hz = 25.0;

struct Recording {
  int sampleRate_hz = 0;
  std::vector<std::int16_t> samples;

  double milliseconds(std::size_t frames) const {
    return 1000.0 * static_cast<double>(frames) / sampleRate_hz;
  }
};

std::uint32_t littleEndianAt(std::string_view bytes, std::size_t at, std::size_t size) {
  std::uint32_t value = 0;
  for (std::size_t i = size; i-- > 0;) {
    value = (value << 8) | static_cast<unsigned char>(bytes[at + i]);
  }
  return value;
}

// A mono 16-bit WAV file. A program that ends without closing the device leaves the data size
// at 0: the samples then run to the end of the file.
Recording readWav(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  const std::string bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  Recording recording;
  if (bytes.size() < 12 || !bytes.starts_with("RIFF") || bytes.compare(8, 4, "WAVE") != 0) {
    ADD_FAILURE() << file << " is no WAV file (" << bytes.size() << " bytes)";
    return recording;
  }
  for (std::size_t chunk = 12; chunk + 8 <= bytes.size();) {
    const std::string_view id = std::string_view(bytes).substr(chunk, 4);
    const std::size_t size = littleEndianAt(bytes, chunk + 4, 4);
    const std::size_t body = chunk + 8;
    if (id == "fmt ") {
      EXPECT_EQ(littleEndianAt(bytes, body + 2, 2), 1U) << "channels";
      EXPECT_EQ(littleEndianAt(bytes, body + 14, 2), 16U) << "bits per sample";
      recording.sampleRate_hz = static_cast<int>(littleEndianAt(bytes, body + 4, 4));
    } else if (id == "data") {
      const std::size_t end = size == 0 ? bytes.size() : std::min(bytes.size(), body + size);
      for (std::size_t at = body; at + 2 <= end; at += 2) {
        recording.samples.push_back(static_cast<std::int16_t>(littleEndianAt(bytes, at, 2)));
      }
      break;
    }
    chunk = body + size + size % 2;
  }
  return recording;
}

// The samples from the first to the last that is not silent.
std::span<const std::int16_t> soundingPart(const std::vector<std::int16_t>& samples) {
  const auto sounding = [](std::int16_t sample) { return sample != 0; };
  const auto first = std::ranges::find_if(samples, sounding);
  const auto last = std::ranges::find_if(samples.rbegin(), samples.rend(), sounding).base();
  return first < last ? std::span<const std::int16_t>(first, last)
                      : std::span<const std::int16_t>();
}

// The discrete Fourier transform of a power-of-two number of values, in place (Cooley-Tukey,
// by halves).
void fourierTransform(std::span<std::complex<double>> values) {
  const std::size_t half = values.size() / 2;
  if (half == 0) {
    return;
  }
  std::vector<std::complex<double>> even(half);
  std::vector<std::complex<double>> odd(half);
  for (std::size_t i = 0; i < half; ++i) {
    even[i] = values[2 * i];
    odd[i] = values[2 * i + 1];
  }
  fourierTransform(even);
  fourierTransform(odd);
  const double step = -2.0 * std::numbers::pi / static_cast<double>(values.size());
  for (std::size_t k = 0; k < half; ++k) {
    const std::complex<double> turned = std::polar(1.0, step * static_cast<double>(k)) * odd[k];
    values[k] = even[k] + turned;
    values[k + half] = even[k] - turned;
  }
}

// The strongest frequency of a stretch of samples: a Hann window, zero padding to 16 times the
// length for a fine frequency grid, and the largest bin. A square wave's fundamental is its
// strongest component; counting zero crossings would be thrown off by the sampling grid.
double peakFrequency_hz(std::span<const std::int16_t> samples, int sampleRate_hz) {
  if (samples.size() < 2) {
    return 0.0;
  }
  std::size_t size = 1;
  while (size < 16 * samples.size()) {
    size *= 2;
  }
  std::vector<std::complex<double>> bins(size);
  const double last = static_cast<double>(samples.size() - 1);
  for (std::size_t i = 0; i < samples.size(); ++i) {
    const double window =
        0.5 - 0.5 * std::cos(2.0 * std::numbers::pi * static_cast<double>(i) / last);
    bins[i] = window * samples[i];
  }
  fourierTransform(bins);
  const auto lowerHalf = std::span(bins).subspan(1, size / 2 - 1);
  const auto peak = std::ranges::max_element(
      lowerHalf, [](const auto& a, const auto& b) { return std::norm(a) < std::norm(b); });
  const auto bin = static_cast<double>(peak - lowerHalf.begin() + 1);
  return bin * sampleRate_hz / static_cast<double>(size);
}

// Where the first tone gives way to the second: the sign change that splits the lengths of the
// half-periods into two runs whose values lie closest to their own means (least squares).
std::size_t toneBoundary(std::span<const std::int16_t> samples) {
  std::vector<std::size_t> signChanges;
  for (std::size_t i = 1; i < samples.size(); ++i) {
    if ((samples[i] > 0) != (samples[i - 1] > 0)) {
      signChanges.push_back(i);
    }
  }
  if (signChanges.size() < 3) {
    return 0;
  }
  // Prefix sums of the half-period lengths and of their squares.
  std::vector<double> sum{0.0};
  std::vector<double> squares{0.0};
  for (std::size_t i = 1; i < signChanges.size(); ++i) {
    const auto length = static_cast<double>(signChanges[i] - signChanges[i - 1]);
    sum.push_back(sum.back() + length);
    squares.push_back(squares.back() + length * length);
  }
  const std::size_t runs = sum.size() - 1;
  const auto scatter = [&](std::size_t from, std::size_t to) {
    const double total = sum[to] - sum[from];
    return squares[to] - squares[from] - total * total / static_cast<double>(to - from);
  };
  std::size_t bestSplit = 1;
  for (std::size_t split = 2; split < runs; ++split) {
    if (scatter(0, split) + scatter(split, runs) <
        scatter(0, bestSplit) + scatter(bestSplit, runs)) {
      bestSplit = split;
    }
  }
  return signChanges[bestSplit];
}

// The BELs that ring the bell. One that ends an operating system command (ESC ] ... BEL), such as
// the reset of the cursor's colour, rings nothing.
int bellsRung(std::string_view bytes) {
  int bells = 0;
  for (std::size_t at = 0; (at = bytes.find('\a', at)) != std::string_view::npos; ++at) {
    const std::size_t command = bytes.rfind("\x1b]", at);
    if (command == std::string_view::npos || bytes.find_first_of("\a\x1b", command + 2) < at) {
      ++bells;
    }
  }
  return bells;
}

bool containsBell(std::string_view bytes) {
  return bellsRung(bytes) > 0;
}

class EndToEndSound : public VemraTest {
 protected:
  // A HOME whose ALSA configuration sends the default device, through the null device, to
  // `capture`.
  LaunchOptions optionsWithCapture() const {
    const auto home = workspace.root() / "home";
    std::filesystem::create_directory(home);
    std::ofstream(home / ".asoundrc") << "pcm.!default {\n  type file\n  slave.pcm \"null\"\n"
                                      << "  file \"" << capture.string() << "\"\n"
                                      << "  format \"wav\"\n}\n";
    auto launchOptions = options();
    launchOptions.environment.emplace_back("HOME", home.string());
    return launchOptions;
  }

  Recording captured() const { return readWav(capture); }

  const std::filesystem::path capture = workspace.root() / "sound.wav";
};

// The second tone sounds on while the title screen is drawn and the menu turns; ending the
// program sooner would stop it. 113 ms after the menu stands it has ended; wait well beyond.
constexpr auto kSecondToneOver = 400ms;

TEST_F(EndToEndSound, StartUpPlaysTwoSquareWaveTonesBackToBack) {
  workspace.writeAppointments({"05-15-90,Dentist"});
  auto terminal = launch(optionsWithCapture());
  ASSERT_TRUE(waitForMenu(*terminal)) << terminal->screenDump();
  terminal->pumpFor(kSecondToneOver);
  terminal->send("1");
  ASSERT_EQ(terminal->waitForExit(), ProcessEnd::exited(0)) << terminal->screenDump();
  EXPECT_FALSE(containsBell(terminal->rawOutput())) << "an ordinary run rings no bell";

  const Recording recording = captured();
  ASSERT_GT(recording.sampleRate_hz, 0);
  const auto sound = soundingPart(recording.samples);
  ASSERT_FALSE(sound.empty()) << "no sound was captured";
  const auto boundary = toneBoundary(sound);
  const auto first = sound.first(boundary);
  const auto second = sound.subspan(boundary);
  EXPECT_NEAR(recording.milliseconds(first.size()), kFirstTone_ms, kLengthTolerance_ms);
  EXPECT_NEAR(recording.milliseconds(second.size()), kSecondTone_ms, kLengthTolerance_ms)
      << "the capture holds the last 50 ms of sound (the device's buffer) only once the program "
         "has stopped or closed its sound device before it ends";
  EXPECT_NEAR(peakFrequency_hz(first, recording.sampleRate_hz), 3500, kFrequencyTolerance_hz);
  EXPECT_NEAR(peakFrequency_hz(second, recording.sampleRate_hz), 4000, kFrequencyTolerance_hz);
}

// Whether the process holds `file` open.
bool holdsOpen(pid_t pid, const std::filesystem::path& file) {
  const auto folder = std::filesystem::path("/proc") / std::to_string(pid) / "fd";
  std::error_code error;
  for (const auto& entry : std::filesystem::directory_iterator(folder, error)) {
    if (std::filesystem::read_symlink(entry.path(), error) == file) {
      return true;
    }
  }
  return false;
}

// The sound device is let go once the tones have sounded, so that a device without mixing is free
// for other programs while the menu waits.
TEST_F(EndToEndSound, TheSoundDeviceIsLetGoWhileTheMenuWaits) {
  workspace.writeAppointments({"05-15-90,Dentist"});
  auto terminal = launch(optionsWithCapture());
  ASSERT_TRUE(waitForMenu(*terminal)) << terminal->screenDump();
  ASSERT_TRUE(terminal->waitUntil([&] { return !holdsOpen(terminal->pid(), capture); }, 3s))
      << "the capture of the sound device is still open";
  // Closed, the capture's header gives the length of what was sounded: both tones.
  const Recording recording = captured();
  const auto sound = soundingPart(recording.samples);
  EXPECT_NEAR(recording.milliseconds(sound.size()), kFirstTone_ms + kSecondTone_ms,
              kLengthTolerance_ms);
  terminal->send("1");
  ASSERT_EQ(terminal->waitForExit(), ProcessEnd::exited(0)) << terminal->screenDump();
}

TEST_F(EndToEndSound, MissingDataScreenRingsTheTerminalBellAndPlaysNoTone) {
  auto terminal = launch(optionsWithCapture());  // no app.txt
  ASSERT_TRUE(waitForMissingDataScreen(*terminal)) << terminal->screenDump();
  // A bell played as a tone would reach the capture within this time.
  terminal->pumpFor(kSecondToneOver);
  const std::string& output = terminal->rawOutput();
  const auto titleEnd = output.rfind("by T. Orwynd");
  ASSERT_NE(titleEnd, std::string::npos) << "the title screen was never drawn";
  EXPECT_TRUE(containsBell(std::string_view(output).substr(titleEnd)))
      << "the terminal bell did not ring after the title";
  terminal->send("\r");
  ASSERT_EQ(terminal->waitForExit(), ProcessEnd::exited(0)) << terminal->screenDump();

  // Nothing but the start-up tones: a bell tone would add sound after them, at another pitch.
  const Recording recording = captured();
  ASSERT_GT(recording.sampleRate_hz, 0);
  const auto sound = soundingPart(recording.samples);
  ASSERT_FALSE(sound.empty()) << "no sound was captured";
  EXPECT_LE(recording.milliseconds(sound.size()),
            kFirstTone_ms + kSecondTone_ms + kLengthTolerance_ms);
  const auto boundary = toneBoundary(sound);
  EXPECT_NEAR(recording.milliseconds(boundary), kFirstTone_ms, kLengthTolerance_ms);
  EXPECT_NEAR(peakFrequency_hz(sound.first(boundary), recording.sampleRate_hz), 3500,
              kFrequencyTolerance_hz);
  EXPECT_NEAR(peakFrequency_hz(sound.subspan(boundary), recording.sampleRate_hz), 4000,
              kFrequencyTolerance_hz);
}

// A note of nothing but code 7 rings the bell as printed code 7 does, but the terminal's bell
// once for the note, not once a byte: also on a terminal too small for the screen, where the note
// is listed unseen.
TEST_F(EndToEndSound, ANoteFullOfBellsRingsTheTerminalOnce) {
  struct Size {
    int rows;
    int columns;
  };
  for (const Size size : {Size{25, 80}, Size{1, 1}}) {
    SCOPED_TRACE(testing::Message() << size.columns << "x" << size.rows);
    workspace.writeAppointments({"05-15-90," + std::string(20000, '\a')});
    LaunchOptions launchOptions = options();
    launchOptions.rows = size.rows;
    launchOptions.columns = size.columns;
    auto terminal = launch(launchOptions);
    if (size.rows < ProgramOnPty::kRows) {
      terminal->pumpFor(1s);  // the listing and the menu, behind the notice
      terminal->resize(ProgramOnPty::kRows, ProgramOnPty::kColumns);
    }
    ASSERT_TRUE(waitForMenu(*terminal)) << terminal->screenDump();
    terminal->pumpFor(200ms);
    EXPECT_EQ(bellsRung(terminal->rawOutput()), 1);
    terminal->send("1");
    ASSERT_EQ(terminal->waitForExit(), ProcessEnd::exited(0)) << terminal->screenDump();
  }
}

struct UnopenableDevice {
  const char* name;
  const char* asoundrc;
};
void PrintTo(const UnopenableDevice& device, std::ostream* out) {
  *out << device.name;
}

class EndToEndNoSoundDevice : public VemraTest,
                              public ::testing::WithParamInterface<UnopenableDevice> {};

TEST_P(EndToEndNoSoundDevice, RunsSilentlyWithAlsasMessagesKeptOffTheScreen) {
  const auto home = workspace.root() / "home";
  std::filesystem::create_directory(home);
  std::ofstream(home / ".asoundrc") << GetParam().asoundrc;
  workspace.writeAppointments({"05-15-90,Dentist"});
  auto launchOptions = options();
  launchOptions.environment.emplace_back("HOME", home.string());
  auto terminal = launch(launchOptions);
  ASSERT_TRUE(waitForMenu(*terminal)) << terminal->screenDump();
  EXPECT_TRUE(showsInColour(*terminal, 9, 15, "05-15-90", kLightCyan, true));
  EXPECT_EQ(terminal->rawOutput().find("ALSA"), std::string::npos) << terminal->screenDump();
  terminal->send("1");
  EXPECT_EQ(terminal->waitForExit(), ProcessEnd::exited(0));
}

INSTANTIATE_TEST_SUITE_P(
    Configurations, EndToEndNoSoundDevice,
    ::testing::Values(UnopenableDevice{"MissingCard", "pcm.!default { type hw card 99 }\n"},
                      UnopenableDevice{"UnknownPlugin", "pcm.!default { type no_such_plugin }\n"},
                      UnopenableDevice{"UnfinishedFile", "pcm.!default { type file\n"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace vemra::test_support
