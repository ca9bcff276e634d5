// numericValue fed arbitrary texts: the fast path, the two-digit route and the general route give
// the same bits or the same failure, the fast routes answer only for what the general route reads
// as the same whole number, a value is never NaN or infinite, and the only failures are Overflow
// and Type mismatch.
#include <bit>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

#include "console/failure.h"
#include "console/text_values.h"
#include "console/text_values_internal.h"
#include "fuzz/fuzz_check.h"

namespace {

using vemra::fuzz::require;

struct Outcome {
  std::optional<std::uint64_t> bits;
  std::optional<vemra::FailureKind> failure;
  bool operator==(const Outcome&) const = default;
};

template <typename Read>
Outcome outcomeOf(Read read) {
  try {
    const double value = read();
    require(std::isfinite(value), "a value is a finite number");
    return {std::bit_cast<std::uint64_t>(value), std::nullopt};
  } catch (const vemra::Failure& failure) {
    require(failure.kind() == vemra::FailureKind::Overflow ||
                failure.kind() == vemra::FailureKind::TypeMismatch,
            "the only failures are Overflow and Type mismatch");
    return {std::nullopt, failure.kind()};
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const Outcome general =
      outcomeOf([text] { return vemra::internal::numericValueByGeneralRoute(text); });
  require(outcomeOf([text] { return vemra::numericValue(text); }) == general,
          "numericValue gives the general route's outcome");
  if (const auto plain = vemra::internal::plainWholeNumber(text)) {
    require(general.bits == std::bit_cast<std::uint64_t>(*plain),
            "the fast path answers with the general route's bits");
    require(*plain >= 0 && *plain == std::floor(*plain), "the fast path reads whole numbers");
  }
  if (const auto twoDigits = vemra::internal::leadingTwoDigitNumber(text)) {
    require(general.bits == std::bit_cast<std::uint64_t>(*twoDigits),
            "the two-digit route answers with the general route's bits");
    require(vemra::internal::plainWholeNumber(text) == twoDigits,
            "the two-digit route answers as the fast path does");
  }
  return 0;
}
