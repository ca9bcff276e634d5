/*
 * Raises the soft stack limit to a wanted size where the hard limit allows it, then brings the
 * default for new threads up to it. Only a hard limit in the way is reported.
 */
#include "platform/system/stack_limit.h"

#include <pthread.h>
#include <sys/resource.h>

namespace vemra::platform {

namespace {

// Threads take their stack size from the soft limit as it was at the start.
void startThreadsWith(std::size_t bytes) {
  pthread_attr_t defaults;
  if (::pthread_getattr_default_np(&defaults) != 0) {
    return;
  }
  std::size_t size = 0;
  // A default that is already larger is kept.
  if (::pthread_attr_getstacksize(&defaults, &size) == 0 && size < bytes &&
      ::pthread_attr_setstacksize(&defaults, bytes) == 0) {
    ::pthread_setattr_default_np(&defaults);
  }
  ::pthread_attr_destroy(&defaults);
}

}  // namespace

std::optional<std::size_t> hardStackLimitBelow(std::size_t bytes) {
  rlimit stack{};
  if (::getrlimit(RLIMIT_STACK, &stack) != 0 || stack.rlim_cur == RLIM_INFINITY ||
      stack.rlim_cur >= bytes) {
    return std::nullopt;
  }
  // With 1 MiB asked for and a hard limit of 512 KiB, this gives 524288 and leaves the soft limit
  // alone.
  if (stack.rlim_max != RLIM_INFINITY && stack.rlim_max < bytes) {
    return static_cast<std::size_t>(stack.rlim_max);
  }
  stack.rlim_cur = bytes;
  if (::setrlimit(RLIMIT_STACK, &stack) == 0) {
    startThreadsWith(bytes);
  }
  return std::nullopt;
}

}  // namespace vemra::platform
