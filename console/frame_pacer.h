// When a frame goes out: at each flush before a wait for a key, and during a long pass of changes
// at most once every kFrame. A listing changes the screen several times for each record,
// microseconds apart; a frame shows all the changes before it.
#pragma once

#include <chrono>
#include <optional>

namespace vemra {

class FramePacer {
 public:
  using TimePoint = std::chrono::steady_clock::time_point;
  static constexpr std::chrono::milliseconds kFrame{20};

  // Whether a change at `now` is to be drawn at once.
  bool due(TimePoint now) const { return !last_ || now - *last_ >= kFrame; }
  void framed(TimePoint now) { last_ = now; }

 private:
  std::optional<TimePoint> last_;
};

}  // namespace vemra
