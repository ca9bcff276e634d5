/*
 * Turns a float into its printed text without any rounding in floating-point arithmetic. The
 * magnitude is first expanded into all of its exact decimal digits, then cut to seven significant
 * ones, then laid out in fixed or exponent form. Digits and a decimal exponent travel together
 * between these steps, so each one must keep their product equal to the value it stands for. The
 * sign, NaN and infinity are settled before the expansion, which needs a finite, non-zero
 * magnitude.
 */
#include "console/number_text.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

namespace vemra {

namespace {

constexpr int kSignificantDigits = 7;
constexpr int kFixedExponentLimit = 7;
constexpr int kFixedIntegerDigitsLimit = 7;

// A non-negative whole number as decimal digits, least significant first.
class DecimalDigits {
 public:
  explicit DecimalDigits(std::uint32_t value) {
    // Runs at least once, so zero still gives the single digit 0.
    do {
      digits_.push_back(static_cast<std::uint8_t>(value % 10));
      value /= 10;
    } while (value != 0);
  }

  void multiplyBy(int factor) {
    int carry = 0;
    for (std::uint8_t& digit : digits_) {
      const int product = digit * factor + carry;
      digit = static_cast<std::uint8_t>(product % 10);
      carry = product / 10;
    }
    // With the factors used here, 2 and 5, the carry is below the factor and adds one digit at
    // most.
    for (; carry != 0; carry /= 10) {
      digits_.push_back(static_cast<std::uint8_t>(carry % 10));
    }
  }

  // Most significant first, without leading zeros.
  std::string text() const {
    std::string result;
    for (auto digit = digits_.rbegin(); digit != digits_.rend(); ++digit) {
      result.push_back(static_cast<char>('0' + *digit));
    }
    return result;
  }

 private:
  std::vector<std::uint8_t> digits_;
};

// The digits of a value, with the decimal exponent of the last one:
// value = digits * 10^lastExponent.
struct DecimalForm {
  std::string digits;
  int lastExponent = 0;
};

// The exact decimal expansion of a finite, non-zero magnitude. A float is m * 2^k with a whole
// m; for negative k that is m * 5^-k * 10^k, so the expansion always ends.
DecimalForm exactDecimal(float magnitude) {
  int binaryExponent = 0;
  const float fraction = std::frexp(magnitude, &binaryExponent);
  constexpr int kMantissaBits = 24;
  // The fraction is in [0.5, 1) with at most 24 significant bits, so scaling it by 2^24 gives a
  // whole number and the cast loses nothing. For 0.1F this is 13421773, with binary exponent -27.
  auto mantissa = static_cast<std::uint32_t>(std::ldexp(fraction, kMantissaBits));
  binaryExponent -= kMantissaBits;

  DecimalDigits digits(mantissa);
  DecimalForm form;
  if (binaryExponent >= 0) {
    for (int i = 0; i < binaryExponent; ++i) {
      digits.multiplyBy(2);
    }
  } else {
    for (int i = 0; i < -binaryExponent; ++i) {
      digits.multiplyBy(5);
    }
    form.lastExponent = binaryExponent;
  }
  form.digits = digits.text();
  return form;
}

// Rounds half up at the first dropped digit, as many places as needed, then drops trailing zeros.
DecimalForm roundToSignificant(DecimalForm form) {
  if (std::ssize(form.digits) > kSignificantDigits) {
    const bool roundUp = form.digits[kSignificantDigits] >= '5';
    form.lastExponent += static_cast<int>(form.digits.size()) - kSignificantDigits;
    form.digits.resize(kSignificantDigits);
    if (roundUp) {
      int position = kSignificantDigits - 1;
      while (position >= 0 && form.digits[position] == '9') {
        form.digits[position] = '0';
        --position;
      }
      // All seven digits were 9: "9999999" becomes "10000000". The eighth digit is only temporary,
      // as the loop below strips the zeros and raises the exponent to match.
      if (position < 0) {
        form.digits.insert(form.digits.begin(), '1');
      } else {
        ++form.digits[position];
      }
    }
  }
  while (form.digits.size() > 1 && form.digits.back() == '0') {
    form.digits.pop_back();
    ++form.lastExponent;
  }
  return form;
}

std::string fixedForm(const DecimalForm& form, int integerDigits) {
  // No digit stands before the point, and no zero is written there: "5" with -2 gives ".005".
  if (integerDigits <= 0) {
    return "." + std::string(-integerDigits, '0') + form.digits;
  }
  std::string text = form.digits;
  if (std::ssize(text) <= integerDigits) {
    return text + std::string(integerDigits - text.size(), '0');
  }
  text.insert(integerDigits, ".");
  return text;
}

std::string exponentForm(const DecimalForm& form, int integerDigits) {
  std::string text(1, form.digits.front());
  if (form.digits.size() > 1) {
    text += "." + form.digits.substr(1);
  }
  const int firstExponent = integerDigits - 1;
  std::string exponentDigits = std::to_string(std::abs(firstExponent));
  if (exponentDigits.size() < 2) {
    exponentDigits.insert(0, "0");
  }
  text += firstExponent < 0 ? "E-" : "E+";
  return text + exponentDigits;
}

std::string magnitudeText(float magnitude) {
  // Zero has no leading digit to scale from; expanded, it would end up as "0E-24".
  if (magnitude == 0.0F) {
    return "0";
  }
  const DecimalForm form = roundToSignificant(exactDecimal(magnitude));
  const int integerDigits = form.lastExponent + static_cast<int>(form.digits.size());
  // The last digit's place decides, not only the size: 1E-7 prints as ".0000001", but 1.5E-7 needs
  // an eighth decimal place and prints as "1.5E-07".
  const bool fixed = form.lastExponent >= -kFixedExponentLimit &&
                     form.lastExponent <= kFixedExponentLimit &&
                     integerDigits <= kFixedIntegerDigitsLimit;
  return fixed ? fixedForm(form, integerDigits) : exponentForm(form, integerDigits);
}

std::string signPosition(float value) {
  // Negative zero does not compare below zero, so it gets the blank.
  return value < 0.0F ? "-" : " ";
}

}  // namespace

std::string numberText(float value) {
  const std::string sign = signPosition(value);
  if (std::isnan(value)) {
    return " NaN";
  }
  if (std::isinf(value)) {
    return sign + "INF";
  }
  return sign + magnitudeText(std::fabs(value));
}

}  // namespace vemra
