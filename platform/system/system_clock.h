// The machine's clocks: the wall clock in the local time zone (TZ) for dates and times of day,
// and the steady clock that the tone timer waits on.
#pragma once

#include <chrono>
#include <ctime>

#include "platform/ports.h"

namespace vemra::platform {

// A second of the wall clock broken down into the local date and time of day (TZ), as
// localtime_r() does. The clock is read for every record of a file and once a second while a
// screen waits: the zone's rules are consulted only when the minute changes. Within a minute only
// the seconds move, since a zone's offset changes only at a whole minute of its own time; an
// offset that is not whole minutes, a leap second (60) and a clock set back are each worked out
// in full.
class BrokenDownTime {
 public:
  std::tm of(std::time_t second);

 private:
  bool known_ = false;
  std::time_t minuteSecond_ = 0;  // the second that `minute_` was worked out for
  std::tm minute_{};
};

class SystemClock final : public Clock {
 public:
  // The wall clock is read on every call.
  LocalTime now() override;
  std::chrono::steady_clock::time_point monotonicNow() override;
  // CLOCK_MONOTONIC_COARSE, on the same scale as steady_clock (CLOCK_MONOTONIC).
  std::chrono::steady_clock::time_point coarseNow() override;
  // Sleeps until the steady clock reaches `when`; returns at once when it already has.
  void sleepUntil(std::chrono::steady_clock::time_point when) override;

 private:
  BrokenDownTime brokenDown_;
};

}  // namespace vemra::platform
