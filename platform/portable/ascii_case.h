// Letter case of ASCII names, for matching file names as DOS does: without regard to case.
#pragma once

#include <algorithm>
#include <string_view>

namespace vemra::platform {

constexpr char asciiLower(char c) {
  return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

constexpr bool equalIgnoringCase(std::string_view a, std::string_view b) {
  return std::ranges::equal(a, b, {}, asciiLower, asciiLower);
}

}  // namespace vemra::platform
