// numericValue fed arbitrary texts: a value is never NaN or infinite and the only failures are
// Overflow and Type mismatch; blanks before a text change nothing; a minus before a text that
// starts with a digit or a point negates its value (within the 255 characters examined); and up to
// 15 digits followed by a byte that does not continue a number read as the whole number they spell,
// as the date pieces do.
#include <fuzzer/FuzzedDataProvider.h>

#include <bit>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

#include "console/failure.h"
#include "console/text_values.h"
#include "fuzz/fuzz_check.h"

namespace {

using vemra::fuzz::require;

struct Outcome {
  std::optional<std::uint64_t> bits;
  std::optional<vemra::FailureKind> failure;
  bool operator==(const Outcome&) const = default;
};

Outcome outcomeOf(const std::string& text) {
  try {
    const double value = vemra::numericValue(text);
    require(std::isfinite(value), "a value is a finite number");
    return {std::bit_cast<std::uint64_t>(value), std::nullopt};
  } catch (const vemra::Failure& failure) {
    require(failure.kind() == vemra::FailureKind::Overflow ||
                failure.kind() == vemra::FailureKind::TypeMismatch,
            "the only failures are Overflow and Type mismatch");
    return {std::nullopt, failure.kind()};
  }
}

// Whether the byte, right after digits, takes part in the number: a digit, a point, an exponent
// letter, a type character, or a blank that the reading passes over.
bool continuesNumber(char c) {
  return (c >= '0' && c <= '9') ||
         std::string_view(".EeDd%& \t\n\r").find(c) != std::string_view::npos;
}

void wholeNumber(FuzzedDataProvider& input) {
  const std::size_t count = input.ConsumeIntegralInRange<std::size_t>(1, 15);
  std::string text;
  std::uint64_t value = 0;
  for (std::size_t i = 0; i < count; ++i) {
    const int digit = input.ConsumeIntegralInRange(0, 9);
    text.push_back(static_cast<char>('0' + digit));
    value = value * 10 + static_cast<std::uint64_t>(digit);
  }
  const std::string after = input.ConsumeRandomLengthString(8);
  if (!after.empty() && continuesNumber(after.front())) {
    return;
  }
  const Outcome outcome = outcomeOf(text + after);
  require(outcome.bits == std::bit_cast<std::uint64_t>(static_cast<double>(value)),
          "digits that nothing continues read as the whole number they spell");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  FuzzedDataProvider input(data, size);
  if (input.ConsumeBool()) {
    wholeNumber(input);
    return 0;
  }
  const std::string text = input.ConsumeRemainingBytesAsString();
  const Outcome outcome = outcomeOf(text);
  require(outcomeOf(" \t\n" + text) == outcome, "blanks before a text change nothing");
  // The minus counts within the 255 characters examined.
  const bool digitFirst = !text.empty() && ((text[0] >= '0' && text[0] <= '9') || text[0] == '.');
  if (digitFirst && text.size() < 255) {
    const Outcome negated = outcomeOf("-" + text);
    if (outcome.bits && negated.bits && *outcome.bits != 0) {
      require(*negated.bits == std::bit_cast<std::uint64_t>(-std::bit_cast<double>(*outcome.bits)),
              "a minus negates the value");
    }
  }
  return 0;
}
