// Storing a number read from a text as a single-precision value.
#pragma once

#include <limits>

namespace vemra {

// A double beyond the float range becomes an infinity of its sign instead of undefined
// behaviour; every other value rounds to the nearest float.
constexpr float singlePrecision(double value) {
  constexpr double kLargest = std::numeric_limits<float>::max();
  if (value > kLargest) {
    return std::numeric_limits<float>::infinity();
  }
  if (value < -kLargest) {
    return -std::numeric_limits<float>::infinity();
  }
  return static_cast<float>(value);
}

}  // namespace vemra
