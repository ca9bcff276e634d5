#include "tests/support/libfaketime.h"

#include <string>
#include <system_error>

namespace vemra::test_support {

std::filesystem::path fakeClockLibrary() {
  return VEMRA_FAKETIME_LIBRARY;
}

// A relative offset rather than a start date: every process image computes the same fake time
// from the real clock, so the clock keeps running across an exec without shared state (a start
// date would begin again in each new image).
void addFakeClock(Environment& environment, std::chrono::sys_seconds start,
                  const std::filesystem::path& library) {
  const auto realNow = std::chrono::floor<std::chrono::seconds>(std::chrono::system_clock::now());
  const long long offset = (start - realNow).count();
  environment["LD_PRELOAD"] = library.string();
  environment["FAKETIME"] = (offset >= 0 ? "+" : "") + std::to_string(offset);
  environment["FAKETIME_DONT_FAKE_MONOTONIC"] = "1";
  environment["FAKETIME_DONT_RESET"] = "1";
  // A program built with AddressSanitizer refuses to start when another library is preloaded
  // ahead of its runtime; libfaketime does not get in its way.
  std::string& asanOptions = environment["ASAN_OPTIONS"];
  asanOptions += (asanOptions.empty() ? "" : ":") + std::string("verify_asan_link_order=0");
}

// libfaketime keeps a shared memory segment and a semaphore named after the first process; they
// outlive a process that ends by exec or by a signal, and a later process with the same id would
// then fail to start its fake clock.
void forgetFakeClockState(pid_t firstProcess) {
  const std::string id = std::to_string(firstProcess);
  std::error_code ignored;
  std::filesystem::remove("/dev/shm/faketime_shm_" + id, ignored);
  std::filesystem::remove("/dev/shm/sem.faketime_sem_" + id, ignored);
}

}  // namespace vemra::test_support
