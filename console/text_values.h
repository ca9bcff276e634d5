// The text operations of the reminder logic. Texts are byte strings of code page 437 characters;
// positions count from 1. Failures are thrown as vemra::Failure.
#pragma once

#include <string>
#include <string_view>

namespace vemra {

enum class TextOrder { Less, Equal, Greater };

// The number written at the start of the text, 0 when none is.
// Throws Overflow (6) beyond the double range, TypeMismatch (13) for an unmet % or & suffix.
double numericValue(std::string_view text);

namespace detail {
// numericValue with every decimal value built by the extended-precision route, without the
// shortcut that numericValue takes for short decimal texts. Tests hold the two to the same bits.
double numericValueExtendedOnly(std::string_view text);
}  // namespace detail

// The first `count` characters. Throws IllegalFunctionCall (5) for a negative count.
std::string leftText(std::string_view text, int count);

// At most `count` characters from position `start` on (a count of 32,767 takes the rest).
// Throws IllegalFunctionCall (5) for a negative count or a start below 1.
std::string midText(std::string_view text, int start, int count);

// The order of a against b: bytes compared as unsigned values, a prefix orders first.
TextOrder compareText(std::string_view a, std::string_view b);

}  // namespace vemra
