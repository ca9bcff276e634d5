// The ways numericValue reads a text out of line, for the tests and the fuzz target that hold them
// and the two-digit route of text_values.h to the same results. Not part of the Console's
// interface.
#pragma once

#include <optional>
#include <string_view>

namespace vemra::internal {

// The reading that handles every form: blanks, signs, points, exponents, base prefixes, type
// characters and the 255-character limit. Decimal values are built in extended precision.
double numericValueByGeneralRoute(std::string_view text);

// The fast path for the usual date piece or key: after its leading blanks, at most 15 digits
// followed by the end or by a character that ends the number without a type character to check.
// Nothing for any other text; where it answers, the general route gives the same bits.
std::optional<double> plainWholeNumber(std::string_view text);

}  // namespace vemra::internal
