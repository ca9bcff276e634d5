#include "platform/sound/alsa_speaker.h"

#include <pthread.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <csignal>
#include <system_error>
#include <utility>

#include "platform/sound/alsa_pcm.h"

namespace vemra::platform {

namespace {

constexpr std::int16_t kAmplitude = 8000;  // about a quarter of full scale: clear, not harsh
constexpr int kWaitForRoom_ms = 10;
constexpr std::size_t kBlockFrames = AlsaSpeaker::kSampleRate_hz / 100;  // 10 ms

std::chrono::nanoseconds framesLength(long frames) {
  return std::chrono::nanoseconds(std::int64_t{frames} * 1'000'000'000 /
                                  AlsaSpeaker::kSampleRate_hz);
}

}  // namespace

AlsaSpeaker::AlsaSpeaker(int descriptorsToLeave)
    : AlsaSpeaker(std::make_unique<AlsaPcmDevice>(descriptorsToLeave)) {}

AlsaSpeaker::AlsaSpeaker(std::unique_ptr<PcmDevice> device)
    : device_(std::move(device)),
      stream_(device_->open(kSampleRate_hz)),
      tones_(kSampleRate_hz, kAmplitude) {
  hasDevice_ = stream_ != nullptr;
  if (hasDevice_) {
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
  {
    std::scoped_lock lock(mutex_);
    tones_.clear();
    stream_.reset();
  }
  hasDevice_ = false;
  device_.reset();
}

// Without a thread to play them (no memory for its stack, say), tones are silent, as without a
// device.
void AlsaSpeaker::startPlayer() {
  try {
    player_ = std::jthread([this](const std::stop_token& stop) { playback(stop); });
  } catch (const std::system_error&) {
    stream_.reset();
    hasDevice_ = false;
  }
}

void AlsaSpeaker::play(int frequency_hz, std::chrono::nanoseconds length) {
  if (!hasDevice_) {
    return;
  }
  {
    std::scoped_lock lock(mutex_);
    if (!stream_) {
      // Let go while nothing sounded: taken again for this tone, or it stays silent.
      stream_ = device_->open(kSampleRate_hz);
      if (!stream_) {
        return;
      }
    }
    auto now = SteadyClock::now();
    // A tone that comes within half the lead of the last one's end follows it: the device
    // sounds the last one still. Any later, the device may have run dry, and a new run starts.
    if (now > runEndsAt_ + kLead / 2) {
      tones_.push(0, kLead);
      runEndsAt_ = now + kLead;
    }
    runEndsAt_ = std::max(runEndsAt_, now) + length;
    tones_.push(frequency_hz, length);
  }
  wake_.notify_one();
}

void AlsaSpeaker::silence() {
  if (!hasDevice_) {
    return;
  }
  {
    std::scoped_lock lock(mutex_);
    tones_.clear();
    runEndsAt_ = {};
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
}

// Waits for tones, letting the device go while there are none, and renders the next block; 0
// frames when there is nothing to write.
std::size_t AlsaSpeaker::takeBlock(const std::stop_token& stop, std::span<std::int16_t> block) {
  std::unique_lock lock(mutex_);
  while (!stop.stop_requested()) {
    if (dropRequested_.exchange(false) && stream_) {
      stream_->drop();
    }
    if (!tones_.empty()) {
      break;
    }
    waitWhileIdle(stop, lock);
  }
  std::size_t frames = tones_.render(block);
  blockInFlight_ = frames > 0;
  return frames;
}

// With nothing queued: waits for a tone or a drop, and while the device still sounds, until it
// has sounded everything; once it has, and no tone came for the hold, lets the device go.
void AlsaSpeaker::waitWhileIdle(const std::stop_token& stop, std::unique_lock<std::mutex>& lock) {
  auto woken = [this] { return dropRequested_ || !tones_.empty(); };
  if (!stream_) {
    wake_.wait(lock, stop, woken);
    return;
  }
  if (std::optional<long> pending = stream_->framesPending(); pending && *pending > 0) {
    wake_.wait_for(lock, stop, framesLength(*pending), woken);
    return;
  }
  if (!wake_.wait_for(lock, stop, kHold, woken) && !stop.stop_requested()) {
    stream_.reset();
  }
}

// Writes the block without blocking the device, waiting for room in short steps so that a stop
// or a silence is seen at once. Only this thread uses the stream while tones are queued.
void AlsaSpeaker::writeBlock(const std::stop_token& stop, std::span<const std::int16_t> block) {
  if (block.empty()) {
    return;
  }
  PcmStream* stream = nullptr;
  {
    std::scoped_lock lock(mutex_);
    stream = stream_.get();
  }
  while (!block.empty() && !stop.stop_requested() && !dropRequested_) {
    long written = stream->write(block);
    if (written >= 0) {
      block = block.subspan(static_cast<std::size_t>(written));
    } else if (written == -EAGAIN) {
      stream->waitForRoom(kWaitForRoom_ms);
    } else if (!stream->recover(written)) {
      return;  // the device is gone: this block stays silent, the next one tries again
    }
  }
}

}  // namespace vemra::platform
