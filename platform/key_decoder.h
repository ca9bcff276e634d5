// Turns the bytes a terminal sends for key presses into PC key texts: one character code, or the
// byte 0 and a PC scan code. A pure state machine: it is fed bytes with the time they arrived and
// told the time, and does no I/O.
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

 private:
  void process(std::uint8_t byte);
  void scanHeld();
  void settleHeld();
  bool takeUtf8(std::uint8_t byte);
  void emit(std::string keyText);

  // An escape sequence begun but not yet complete; starts with the Escape byte.
  std::string held_;
  bool overlong_ = false;
  TimePoint lastByteAt_{};
  // A UTF-8 character begun but not complete.
  char32_t codePoint_ = 0;
  char32_t codePointMinimum_ = 0;
  int utf8Remaining_ = 0;
  std::deque<std::string> keys_;
};

}  // namespace vemra::platform
