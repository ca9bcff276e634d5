// The stack limit readied for the run, in a child process each: a hard limit once lowered cannot
// be raised again.
#include "platform/system/stack_limit.h"

#include <gtest/gtest.h>
#include <pthread.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstddef>
#include <optional>
#include <string>

namespace vemra::platform {
namespace {

constexpr std::size_t kKiB = 1024;

struct Outcome {
  bool refused = false;
  std::size_t hardLimitGiven = 0;
  std::size_t softLimitAfter = 0;
  std::size_t threadStackAfter = 0;
};

// Runs hardStackLimitBelow(1 MiB) in a child as if started under the limits given;
// RLIM_INFINITY for none.
Outcome readiedUnder(rlim_t soft, rlim_t hard) {
  int report[2];
  EXPECT_EQ(::pipe(report), 0);
  const pid_t child = ::fork();
  if (child == 0) {
    const rlimit limits{soft, hard};
    ::setrlimit(RLIMIT_STACK, &limits);
    // Threads as the C library sizes them in a process started under the soft limit.
    pthread_attr_t started;
    ::pthread_getattr_default_np(&started);
    ::pthread_attr_setstacksize(&started, soft == RLIM_INFINITY ? 8192 * kKiB : soft);
    ::pthread_setattr_default_np(&started);
    Outcome outcome;
    const std::optional<std::size_t> hardLimit = hardStackLimitBelow(1024 * kKiB);
    outcome.refused = hardLimit.has_value();
    outcome.hardLimitGiven = hardLimit.value_or(0);
    rlimit after{};
    ::getrlimit(RLIMIT_STACK, &after);
    outcome.softLimitAfter = after.rlim_cur;
    pthread_attr_t defaults;
    ::pthread_getattr_default_np(&defaults);
    ::pthread_attr_getstacksize(&defaults, &outcome.threadStackAfter);
    [[maybe_unused]] const ssize_t written = ::write(report[1], &outcome, sizeof outcome);
    ::_exit(0);
  }
  ::close(report[1]);
  Outcome outcome;
  EXPECT_EQ(::read(report[0], &outcome, sizeof outcome), static_cast<ssize_t>(sizeof outcome));
  ::close(report[0]);
  ::waitpid(child, nullptr, 0);
  return outcome;
}

TEST(StackLimit, ASoftLimitBelowTheNeedIsRaisedForThisThreadAndTheNextOnes) {
  const Outcome outcome = readiedUnder(64 * kKiB, RLIM_INFINITY);
  EXPECT_FALSE(outcome.refused);
  EXPECT_EQ(outcome.softLimitAfter, 1024 * kKiB);
  EXPECT_GE(outcome.threadStackAfter, 1024 * kKiB);
}

TEST(StackLimit, AHardLimitBelowTheNeedIsGivenAndNothingChanges) {
  const Outcome outcome = readiedUnder(16 * kKiB, 64 * kKiB);
  EXPECT_TRUE(outcome.refused);
  EXPECT_EQ(outcome.hardLimitGiven, 64 * kKiB);
  EXPECT_EQ(outcome.softLimitAfter, 16 * kKiB);
}

TEST(StackLimit, ALimitThatHoldsTheNeedIsLeftAsItIs) {
  for (const rlim_t soft : {rlim_t{1024 * kKiB}, rlim_t{8192 * kKiB}, RLIM_INFINITY}) {
    SCOPED_TRACE(std::to_string(soft));
    const Outcome outcome = readiedUnder(soft, RLIM_INFINITY);
    EXPECT_FALSE(outcome.refused);
    EXPECT_EQ(outcome.softLimitAfter, soft);
  }
}

}  // namespace
}  // namespace vemra::platform
