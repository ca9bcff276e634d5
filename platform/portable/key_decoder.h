// Turns the bytes a terminal sends for key presses into PC key texts: one character code, or the
// byte 0 and a PC scan code. A pure state machine: it is fed bytes with the time they arrived and
// told the time, and does no I/O. The bytes wait in one queue; for the bytes at its front, each
// recogniser answers whether they are its sequence complete, the start of it, or not its own.
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <optional>
#include <string>

namespace vemra::platform {

class KeyDecoder {
 public:
  using TimePoint = std::chrono::steady_clock::time_point;

  // An Escape byte followed by nothing for this long is the Escape key itself; bytes that come
  // sooner continue an escape sequence (or make Alt with a key).
  static constexpr std::chrono::milliseconds kEscapeDelay{25};

  // Takes one byte that arrived at `now`.
  void feed(std::uint8_t byte, TimePoint now);
  // Lets the decoder settle bytes it holds once the escape delay has passed without more input.
  void tick(TimePoint now);
  // The input has ended: settles the held bytes as if the delay had passed.
  void finish();

  // When a tick would settle the bytes held now; empty when nothing is held.
  std::optional<TimePoint> deadline() const;

  // The oldest decoded key text, if any.
  std::optional<std::string> takeKey();

  // Whether more bytes may still come to finish what is pending: the escape delay has not passed,
  // has passed, or the input has ended.
  enum class Input { MayContinue, Paused, Ended };

 private:
  void queue(char byte);
  void decodePending(Input input);
  bool waitsForEscapeDelay() const;

  // The bytes received and not yet decoded, oldest first: at most one unfinished sequence or
  // character once a byte has been taken.
  std::string pending_;
  // The pending sequence grew longer than any key: it will be dropped when it ends.
  bool overlong_ = false;
  TimePoint lastByteAt_{};
  std::deque<std::string> keys_;
};

}  // namespace vemra::platform
