// A wall clock that starts at a chosen moment, for a program and every program it executes,
// through libfaketime. The monotonic clock stays real, so that timers and poll timeouts behave.
#pragma once

#include <chrono>
#include <filesystem>

#include "tests/support/child_process.h"
#include "tests/support/fake_clock_leftovers.h"

namespace vemra::test_support {

// The libfaketime library found when the tests were configured.
std::filesystem::path fakeClockLibrary();

// Sets the variables that start the wall clock at `start` when the program begins, running on
// from there at the real pace.
void addFakeClock(Environment& environment, std::chrono::sys_seconds start,
                  const std::filesystem::path& library = fakeClockLibrary());

}  // namespace vemra::test_support
