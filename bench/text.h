// printf-style formatting into a std::string (the standard library here has no std::format).
#pragma once

#include <cstdio>
#include <string>

namespace bench {

template <typename... Args>
std::string printed(const char* format, Args... arguments) {
  const int length = std::snprintf(nullptr, 0, format, arguments...);
  std::string text(static_cast<std::size_t>(length), '\0');
  std::snprintf(text.data(), text.size() + 1, format, arguments...);
  return text;
}

}  // namespace bench
