// The machine's clocks: local wall-clock time for dates and times of day, the steady clock for
// tone timing.
#pragma once

#include <chrono>
#include <ctime>

#include "platform/ports.h"

namespace vemra::platform {

class SystemClock final : public Clock {
 public:
  // The local time of the system's time zone, read anew on every call.
  LocalTime now() override;
  std::chrono::steady_clock::time_point monotonicNow() override;
  // Sleeps until the steady clock reaches `when`; returns at once when it already has.
  void sleepUntil(std::chrono::steady_clock::time_point when) override;

 private:
  std::time_t brokenDownSecond_ = -1;
  std::tm brokenDown_{};
};

}  // namespace vemra::platform
