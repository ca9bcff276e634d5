// The machine's clocks: the wall clock in the local time zone (TZ) for dates and times of day,
// and the steady clock that the tone timer waits on.
#pragma once

#include <chrono>
#include <ctime>

#include "platform/ports.h"

namespace vemra::platform {

class SystemClock final : public Clock {
 public:
  // The wall clock is read on every call; its date and time of day are worked out again only
  // when the second has changed since the last call.
  LocalTime now() override;
  std::chrono::steady_clock::time_point monotonicNow() override;
  // Sleeps until the steady clock reaches `when`; returns at once when it already has.
  void sleepUntil(std::chrono::steady_clock::time_point when) override;

 private:
  std::time_t brokenDownSecond_ = -1;
  std::tm brokenDown_{};
};

}  // namespace vemra::platform
