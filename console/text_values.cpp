#include "console/text_values.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <limits>
#include <optional>

#include "console/failure.h"

namespace vemra {
namespace {

// The decimal value is built in extended precision before it is rounded to double.
static_assert(std::numeric_limits<long double>::digits >= 64,
              "numericValue needs a long double with at least a 64-bit mantissa");

constexpr std::size_t kMaxDecimalChars = 255;
constexpr int kMaxSignificantDigits = 18;
constexpr int kMaxExponent = 32767;
constexpr std::uint64_t kMaxBaseDigitsValue = std::numeric_limits<std::uint32_t>::max();

// What the type-character check needs to know of the number just read.
struct ReadNumber {
  double value = 0.0;
  bool wholeForm = false;  // at least one digit, no decimal point, no exponent
  std::optional<char> typeCharacter;
};

bool isLeadingBlank(char c) {
  return c == ' ' || c == '\t' || c == '\n';
}

bool isIgnoredInsideNumber(char c) {
  return isLeadingBlank(c) || c == '\r';
}

bool isDecimalDigit(char c) {
  return c >= '0' && c <= '9';
}

std::string_view skipLeadingBlanks(std::string_view text) {
  const auto first = std::ranges::find_if_not(text, isLeadingBlank);
  return text.substr(static_cast<std::size_t>(first - text.begin()));
}

template <typename Integer>
bool fitsIn(double value) {
  return value >= std::numeric_limits<Integer>::min() &&
         value <= std::numeric_limits<Integer>::max();
}

void checkTypeCharacter(const ReadNumber& number) {
  const bool unmetShort =
      number.typeCharacter == '%' && !(number.wholeForm && fitsIn<std::int16_t>(number.value));
  const bool unmetLong =
      number.typeCharacter == '&' && !(number.wholeForm && fitsIn<std::int32_t>(number.value));
  if (unmetShort || unmetLong) {
    throw Failure(FailureKind::TypeMismatch);
  }
}

// ---- base-prefixed form: &H1F, &O17, &17 ----

std::optional<unsigned> digitValue(char c, unsigned radix) {
  unsigned value = radix;
  if (isDecimalDigit(c)) {
    value = static_cast<unsigned>(c - '0');
  } else if (c >= 'A' && c <= 'F') {
    value = static_cast<unsigned>(c - 'A') + 10;
  } else if (c >= 'a' && c <= 'f') {
    value = static_cast<unsigned>(c - 'a') + 10;
  }
  if (value >= radix) {
    return std::nullopt;
  }
  return value;
}

// Reads past the prefix letter, if any; a bare "&" means octal.
unsigned readRadix(std::string_view text, std::size_t& pos) {
  if (pos < text.size() && (text[pos] == 'H' || text[pos] == 'h')) {
    ++pos;
    return 16;
  }
  if (pos < text.size() && (text[pos] == 'O' || text[pos] == 'o')) {
    ++pos;
  }
  return 8;
}

// The 32-bit pattern is read as a signed 16-bit number when its upper half is clear, unless an
// "&" right after the digits asks for the 32-bit reading.
double signedReading(std::uint32_t bits, bool forceLong) {
  if ((bits >> 16U) == 0 && !forceLong) {
    return static_cast<std::int16_t>(static_cast<std::uint16_t>(bits));
  }
  return static_cast<std::int32_t>(bits);
}

// `text` starts with "&". Nothing is skipped inside this form.
ReadNumber readBasePrefixed(std::string_view text) {
  std::size_t pos = 1;
  const unsigned radix = readRadix(text, pos);
  bool negative = false;
  if (pos < text.size() && (text[pos] == '+' || text[pos] == '-')) {
    negative = text[pos] == '-';
    ++pos;
  }
  const std::size_t firstDigit = pos;
  std::uint64_t magnitude = 0;
  while (pos < text.size()) {
    const auto digit = digitValue(text[pos], radix);
    if (!digit) {
      break;
    }
    magnitude = magnitude * radix + *digit;
    if (magnitude > kMaxBaseDigitsValue) {
      throw Failure(FailureKind::Overflow);
    }
    ++pos;
  }
  auto bits = static_cast<std::uint32_t>(magnitude);
  if (negative) {
    bits = 0U - bits;  // 32-bit two's-complement negation
  }
  ReadNumber number;
  if (pos < text.size()) {
    number.typeCharacter = text[pos];
  }
  number.value = signedReading(bits, number.typeCharacter == '&');
  number.wholeForm = pos > firstDigit;
  return number;
}

// ---- decimal form: [sign] digits [. digits] [E|D [sign] digits] ----

// Walks a decimal text, passing over spaces, tabs, CRs and LFs wherever they stand.
class DecimalCursor {
 public:
  explicit DecimalCursor(std::string_view text) : text_(text) {}

  // The next character that counts, without taking it; empty at the end of the text.
  std::optional<char> peek() {
    while (pos_ < text_.size() && isIgnoredInsideNumber(text_[pos_])) {
      ++pos_;
    }
    if (pos_ == text_.size()) {
      return std::nullopt;
    }
    return text_[pos_];
  }

  bool takeIf(char wanted) {
    if (peek() != wanted) {
      return false;
    }
    ++pos_;
    return true;
  }

  bool takeIfEither(char first, char second) { return takeIf(first) || takeIf(second); }

  std::optional<int> takeDigit() {
    const auto next = peek();
    if (!next || !isDecimalDigit(*next)) {
      return std::nullopt;
    }
    ++pos_;
    return *next - '0';
  }

 private:
  std::string_view text_;
  std::size_t pos_ = 0;
};

// The first significant digits of the mantissa and the power of ten that places them.
struct Mantissa {
  std::uint64_t significand = 0;
  int significantDigits = 0;
  int placeShift = 0;
  bool anyDigit = false;
  bool hasPoint = false;

  // Digits past the 18th are dropped, not rounded.
  void addDigit(int digit) {
    anyDigit = true;
    if (significantDigits == 0 && digit == 0) {
      // A leading zero only moves the place when it stands after the point.
      if (hasPoint) {
        --placeShift;
      }
      return;
    }
    if (significantDigits == kMaxSignificantDigits) {
      // A dropped digit before the point still counts for the point's place.
      if (!hasPoint) {
        ++placeShift;
      }
      return;
    }
    significand = significand * 10 + static_cast<std::uint64_t>(digit);
    ++significantDigits;
    if (hasPoint) {
      --placeShift;
    }
  }
};

struct DecimalNumber {
  bool negative = false;
  Mantissa mantissa;
  bool hasExponent = false;
  int exponent = 0;
};

// Takes an optional sign; true for "-".
bool readSign(DecimalCursor& cursor) {
  if (cursor.takeIf('-')) {
    return true;
  }
  cursor.takeIf('+');
  return false;
}

void readMantissa(DecimalCursor& cursor, Mantissa& mantissa) {
  while (true) {
    if (const auto digit = cursor.takeDigit()) {
      mantissa.addDigit(*digit);
    } else if (!mantissa.hasPoint && cursor.takeIf('.')) {
      mantissa.hasPoint = true;
    } else {
      return;
    }
  }
}

// The letter alone means exponent 0; a value above 32,767 counts as 32,767.
void readExponent(DecimalCursor& cursor, DecimalNumber& number) {
  if (!cursor.takeIfEither('E', 'e') && !cursor.takeIfEither('D', 'd')) {
    return;
  }
  number.hasExponent = true;
  const bool negative = readSign(cursor);
  int magnitude = 0;
  while (const auto digit = cursor.takeDigit()) {
    magnitude = std::min(magnitude * 10 + *digit, kMaxExponent);
  }
  number.exponent = negative ? -magnitude : magnitude;
}

// significand × 10^shift, built in extended precision and rounded to double.
double extendedMagnitude(std::uint64_t significand, int shift) {
  // Powers of ten up to 10^27 are exact in a 64-bit mantissa, so the usual cases round once.
  const long double power = std::pow(10.0L, std::abs(shift));
  const long double value = static_cast<long double>(significand);
  return static_cast<double>(shift < 0 ? value / power : value * power);
}

double decimalValue(const DecimalNumber& number) {
  const Mantissa& mantissa = number.mantissa;
  if (mantissa.significand == 0) {
    return 0.0;  // also keeps 0 * 10^huge from becoming NaN
  }
  const double magnitude =
      extendedMagnitude(mantissa.significand, number.exponent + mantissa.placeShift);
  if (std::isinf(magnitude)) {
    throw Failure(FailureKind::Overflow);
  }
  return number.negative ? -magnitude : magnitude;
}

// `text` is already cut to the characters that are examined.
ReadNumber readDecimal(std::string_view text) {
  DecimalCursor cursor(text);
  DecimalNumber number;
  number.negative = readSign(cursor);
  readMantissa(cursor, number.mantissa);
  readExponent(cursor, number);
  return ReadNumber{
      .value = decimalValue(number),
      .wholeForm = number.mantissa.anyDigit && !number.mantissa.hasPoint && !number.hasExponent,
      .typeCharacter = cursor.peek(),
  };
}

}  // namespace

double numericValue(std::string_view text) {
  const std::string_view start = skipLeadingBlanks(text);
  const ReadNumber number = start.starts_with('&') ? readBasePrefixed(start)
                                                   : readDecimal(start.substr(0, kMaxDecimalChars));
  checkTypeCharacter(number);
  return number.value;
}

std::string leftText(std::string_view text, int count) {
  return std::string(leftView(text, count));
}

std::string midText(std::string_view text, int start, int count) {
  return std::string(midView(text, start, count));
}

}  // namespace vemra
