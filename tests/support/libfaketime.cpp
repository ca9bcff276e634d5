#include "tests/support/libfaketime.h"

#include <string>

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

}  // namespace vemra::test_support
