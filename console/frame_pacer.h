// When a frame goes out: at each flush before a wait for a key, and during a long pass of changes
// at most once every kFrame of the coarse clock. A listing changes the screen several times for
// each record, microseconds apart; a frame shows all the changes before it.
#pragma once

#include <chrono>
#include <optional>

namespace vemra {

class FramePacer {
 public:
  using TimePoint = std::chrono::steady_clock::time_point;
  static constexpr std::chrono::milliseconds kFrame{20};
  // The clock is looked at by the first change after a frame and then by one in this many:
  // reading it costs more than the change itself.
  static constexpr int kChangesPerLook = 16;

  // Whether this change is to be drawn at once; `now` reads the clock, when it is looked at.
  template <typename ClockReading>
  bool due(ClockReading now) {
    const bool looks = !last_ || changesSinceFrame_ % kChangesPerLook == 0;
    ++changesSinceFrame_;
    return looks && (!last_ || now() - *last_ >= kFrame);
  }
  void framed(TimePoint now) {
    last_ = now;
    changesSinceFrame_ = 0;
  }

 private:
  std::optional<TimePoint> last_;
  int changesSinceFrame_ = 0;
};

}  // namespace vemra
