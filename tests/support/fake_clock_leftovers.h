// What libfaketime leaves behind: a shared memory segment and a semaphore named after the first
// process of a fake clock. They outlive a process that ends by exec or by a signal, and a later
// process given the same id then fails to start its fake clock ("shm_open failed: File exists").
// Process ids come round again often (pid_max is 32768 by default), so a test run meets them.
#pragma once

#include <sys/types.h>
#include <unistd.h>

#include <array>
#include <cstddef>
#include <string_view>

namespace vemra::test_support {

// Removes what libfaketime left under `process`. Async-signal-safe, so that a child can clear its
// own id between fork and exec.
inline void forgetFakeClockState(pid_t process) {
  std::array<char, 16> reversed{};
  std::size_t digits = 0;
  auto rest = static_cast<unsigned long>(process);
  do {
    reversed[digits++] = static_cast<char>('0' + rest % 10);
    rest /= 10;
  } while (rest != 0);
  for (const std::string_view prefix : {"/dev/shm/faketime_shm_", "/dev/shm/sem.faketime_sem_"}) {
    std::array<char, 48> path{};  // the longer prefix, 26 bytes, and at most 16 digits
    std::size_t length = prefix.copy(path.data(), prefix.size());
    for (std::size_t digit = digits; digit > 0; --digit) {
      path[length++] = reversed[digit - 1];
    }
    ::unlink(path.data());
  }
}

}  // namespace vemra::test_support
