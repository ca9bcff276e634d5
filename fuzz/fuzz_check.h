// What a fuzz target does when a property does not hold: it names the property on standard error
// and aborts, so that libFuzzer stops and keeps the input that showed it.
#pragma once

#include <cstdio>
#include <cstdlib>

namespace vemra::fuzz {

inline void require(bool holds, const char* property) {
  if (!holds) {
    std::fprintf(stderr, "property does not hold: %s\n", property);
    std::abort();
  }
}

}  // namespace vemra::fuzz
