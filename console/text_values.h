// The text operations of the reminder logic. Texts are byte strings of code page 437 characters;
// positions count from 1. Failures are thrown as vemra::Failure.
#pragma once

#include <algorithm>
#include <cstddef>
#include <string>
#include <string_view>

#include "console/failure.h"

namespace vemra {

enum class TextOrder { Less, Equal, Greater };

// The number written at the start of the text, 0 when none is.
// Throws Overflow (6) beyond the double range, TypeMismatch (13) for an unmet % or & suffix.
double numericValue(std::string_view text);

// A count that takes the rest of the text, however long.
inline constexpr int kRestOfText = 32767;

// leftText and midText as views into `text`, for callers that keep `text` alive while they use
// the piece. The same characters and the same failures as the copying forms.
inline std::string_view leftView(std::string_view text, int count) {
  if (count < 0) {
    throw Failure(FailureKind::IllegalFunctionCall);
  }
  return text.substr(0, static_cast<std::size_t>(count));
}

inline std::string_view midView(std::string_view text, int start, int count) {
  if (count < 0 || start < 1) {
    throw Failure(FailureKind::IllegalFunctionCall);
  }
  const auto offset = static_cast<std::size_t>(start - 1);
  if (offset >= text.size()) {
    return {};
  }
  const std::size_t length =
      count == kRestOfText ? std::string_view::npos : static_cast<std::size_t>(count);
  return text.substr(offset, length);
}

// The first `count` characters. Throws IllegalFunctionCall (5) for a negative count.
std::string leftText(std::string_view text, int count);

// At most `count` characters from position `start` on (a count of 32,767 takes the rest).
// Throws IllegalFunctionCall (5) for a negative count or a start below 1.
std::string midText(std::string_view text, int start, int count);

// The order of a against b: bytes compared as unsigned values, a prefix orders first.
// The texts compared are short (dates, times, keys), so they are compared in place.
inline TextOrder compareText(std::string_view a, std::string_view b) {
  const std::size_t common = std::min(a.size(), b.size());
  for (std::size_t index = 0; index < common; ++index) {
    const auto left = static_cast<unsigned char>(a[index]);
    const auto right = static_cast<unsigned char>(b[index]);
    if (left != right) {
      return left < right ? TextOrder::Less : TextOrder::Greater;
    }
  }
  if (a.size() == b.size()) {
    return TextOrder::Equal;
  }
  return a.size() < b.size() ? TextOrder::Less : TextOrder::Greater;
}

// Whether a and b hold the same bytes, as compareText(a, b) == TextOrder::Equal. The texts
// compared for every record are a date's pieces of two to eight bytes: a loop in place costs less
// than a call to memcmp.
inline bool sameText(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) {
    return false;
  }
  for (std::size_t index = 0; index < a.size(); ++index) {
    if (a[index] != b[index]) {
      return false;
    }
  }
  return true;
}

}  // namespace vemra
