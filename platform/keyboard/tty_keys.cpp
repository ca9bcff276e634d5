#include "platform/keyboard/tty_keys.h"

#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <climits>
#include <span>
#include <utility>

namespace vemra::platform {
namespace {

bool isRetryable(int error) {
  return error == EINTR || error == EAGAIN || error == EWOULDBLOCK;
}

int pollTimeout_ms(std::chrono::steady_clock::time_point until) {
  const auto remaining =
      std::chrono::ceil<std::chrono::milliseconds>(until - std::chrono::steady_clock::now());
  return static_cast<int>(
      std::clamp<std::chrono::milliseconds::rep>(remaining.count(), 0, INT_MAX));
}

char swappedCase(char c) {
  if (c >= 'a' && c <= 'z') {
    return static_cast<char>(c - 'a' + 'A');
  }
  if (c >= 'A' && c <= 'Z') {
    return static_cast<char>(c - 'A' + 'a');
  }
  return c;
}

}  // namespace

TtyKeys::TtyKeys(int fd, const TerminalKeyboardLocks& locks, int wakeFd)
    : fd_(fd), wakeFd_(wakeFd), locks_(locks), terminal_(isatty(fd) == 1) {}

KeyEvent TtyKeys::next(std::chrono::milliseconds wait) {
  KeyEvent event = terminal_ ? nextFromTerminal(SteadyClock::now() + wait) : nextFromStream(wait);
  endTaken_ = endTaken_ || event.kind == KeyEventKind::InputEnded;
  return event;
}

KeyEvent TtyKeys::takeChange() {
  const KeyEventKind change = change_;
  change_ = KeyEventKind::None;
  return {change, {}};
}

KeyEvent TtyKeys::nextFromTerminal(SteadyClock::time_point waitEnd) {
  for (;;) {
    if (change_ != KeyEventKind::None) {
      return takeChange();
    }
    if (!waiting_.empty()) {
      std::string key = std::move(waiting_.front());
      waiting_.pop_front();
      return {KeyEventKind::Key, applyLocks(std::move(key))};
    }
    if (ended_) {
      return {KeyEventKind::InputEnded, {}};
    }
    const auto now = SteadyClock::now();
    const bool waitOver = now >= waitEnd;
    // Wake up early when a held Escape must be settled.
    auto until = waitOver ? now : waitEnd;
    if (const auto settleAt = decoder_.deadline()) {
      until = std::min(until, *settleAt);
    }
    const Readiness readiness = waitForInput(until);
    if (readiness == Readiness::Input) {
      readTerminal();
    }
    decoder_.tick(SteadyClock::now());
    collectDecodedKeys();
    // A poll that ran to the wait's end needs no second, empty one.
    const bool ranToTheEnd = readiness == Readiness::TimedOut && until == waitEnd;
    if (change_ == KeyEventKind::None && waiting_.empty() && !ended_ &&
        (waitOver || ranToTheEnd || readiness == Readiness::Woken)) {
      return {KeyEventKind::None, {}};
    }
  }
}

// Piped input is not decoded: each byte is one key. Reading one byte at a time leaves the rest
// to whoever reads the input after this program.
KeyEvent TtyKeys::nextFromStream(std::chrono::milliseconds wait) {
  const Readiness readiness =
      ended_ ? Readiness::TimedOut : waitForInput(SteadyClock::now() + wait);
  if (change_ != KeyEventKind::None) {
    return takeChange();
  }
  if (readiness == Readiness::Input) {
    char byte = 0;
    const ssize_t count = ::read(fd_, &byte, 1);
    if (count == 1) {
      return {KeyEventKind::Key, std::string(1, byte)};
    }
    ended_ = count == 0 || !isRetryable(errno);
  }
  return {ended_ ? KeyEventKind::InputEnded : KeyEventKind::None, {}};
}

// Input when a read will not block: input waits, or the input has ended or failed.
TtyKeys::Readiness TtyKeys::waitForInput(SteadyClock::time_point until) {
  std::array<pollfd, 2> requests = {pollfd{.fd = fd_, .events = POLLIN, .revents = 0},
                                    pollfd{.fd = wakeFd_, .events = POLLIN, .revents = 0}};
  const int ready = ::poll(requests.data(), wakeFd_ >= 0 ? 2 : 1, pollTimeout_ms(until));
  if (ready < 0) {
    ended_ = !isRetryable(errno);
    return errno == EINTR ? Readiness::Woken : Readiness::TimedOut;
  }
  const pollfd& keyboard = requests[0];
  if ((requests[1].revents & POLLIN) != 0) {
    emptyWakeFd();
  }
  if ((keyboard.revents & POLLNVAL) != 0) {
    ended_ = true;
    return Readiness::TimedOut;
  }
  if (keyboard.revents != 0) {
    return Readiness::Input;
  }
  return ready > 0 ? Readiness::Woken : Readiness::TimedOut;
}

// One read: what is left wakes the next poll, and a blocking descriptor never blocks it.
void TtyKeys::emptyWakeFd() {
  std::array<char, 256> notices{};
  const ssize_t count = ::read(wakeFd_, notices.data(), notices.size());
  const auto read = std::span(notices).first(static_cast<std::size_t>(std::max<ssize_t>(count, 0)));
  if (std::ranges::find(read, kContinuedNotice) != read.end()) {
    change_ = KeyEventKind::Continued;
  } else if (change_ == KeyEventKind::None &&
             std::ranges::find(read, kResizedNotice) != read.end()) {
    change_ = KeyEventKind::Resized;
  }
}

void TtyKeys::readTerminal() {
  std::array<std::uint8_t, 4096> bytes{};
  const ssize_t count = ::read(fd_, bytes.data(), bytes.size());
  if (count > 0) {
    const auto now = SteadyClock::now();
    for (ssize_t i = 0; i < count; ++i) {
      decoder_.feed(bytes[static_cast<std::size_t>(i)], now);
    }
    return;
  }
  if (count < 0 && isRetryable(errno)) {
    return;
  }
  // End of input, or the terminal hung up (EIO): a last Escape still counts as a key.
  ended_ = true;
  decoder_.finish();
}

void TtyKeys::collectDecodedKeys() {
  while (auto key = decoder_.takeKey()) {
    waiting_.push_back(std::move(*key));
  }
}

std::string TtyKeys::applyLocks(std::string key) const {
  if (key.size() == 1 && locks_.swapsLetterCase()) {
    key[0] = swappedCase(key[0]);
  }
  return key;
}

}  // namespace vemra::platform
