/*
 * Checks how text is read as a number, how it is sliced by one-based positions, and how it is
 * ordered byte by byte. Most tests are tables: rows go through expectValues or expectFailures, or
 * through a loop over a local Case, and SCOPED_TRACE names the row that fails. A failing call
 * throws a Failure, which failureOf turns into an optional kind, so a row can be compared with the
 * expected kind or with nullopt. The tests share no mutable state and can run in any order.
 */
#include "console/text_values.h"

#include <gtest/gtest.h>

#include <array>
#include <cfloat>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <optional>
#include <ostream>
#include <random>
#include <string>
#include <vector>

#include "console/failure.h"

namespace vemra {

// GoogleTest finds PrintTo by argument-dependent lookup, which does not look into a nested unnamed
// namespace, so both overloads stand before that namespace opens.
void PrintTo(FailureKind kind, std::ostream* out) {
  *out << failureText(kind) << " (" << static_cast<int>(kind) << ")";
}

void PrintTo(TextOrder order, std::ostream* out) {
  // The names are picked by the enumerator's numeric value, so their order must match that of
  // TextOrder. A value past 2 makes at() throw std::out_of_range instead of reading beyond the
  // array.
  constexpr std::array names{"Less", "Equal", "Greater"};
  *out << names.at(static_cast<std::size_t>(order));
}

namespace {

using namespace std::string_literals;

// The text with control and high bytes spelled out, for failure messages.
std::string shown(std::string_view text) {
  std::string out = "\"";
  for (const char c : text) {
    // Where char is signed, 0xFB would be -5 without this cast, and the format below would print
    // it as FFFFFFFB.
    const auto byte = static_cast<unsigned char>(c);
    if (byte < 32 || byte > 126) {
      char escape[8];
      std::snprintf(escape, sizeof escape, "\\x%02X", byte);
      out += escape;
    } else {
      out += c;
    }
  }
  return out + "\"";
}

// The kind of the Failure the call throws, or nothing when it returns.
std::optional<FailureKind> failureOf(const std::function<void()>& call) {
  // Only Failure is turned into a result; an exception of another type passes through and fails
  // the running test.
  try {
    call();
  } catch (const Failure& failure) {
    return failure.kind();
  }
  return std::nullopt;
}

std::optional<FailureKind> numericFailure(std::string_view text) {
  return failureOf([text] { numericValue(text); });
}

// The text is a std::string so that a row can hold zero bytes. Such rows need the s suffix, since
// a plain literal would end at its first zero.
struct ValueCase {
  std::string text;
  double value;
};

struct FailureCase {
  std::string text;
  FailureKind kind;
};

void expectValues(const std::vector<ValueCase>& cases) {
  for (const auto& [text, value] : cases) {
    SCOPED_TRACE(shown(text));
    // ASSERT_EQ returns from this helper only: the rows after a failing one are skipped, while the
    // calling test goes on. It also keeps the next line from throwing, which would end the whole
    // test.
    ASSERT_EQ(numericFailure(text), std::nullopt);
    // The doubles are compared without tolerance, so a result off by one unit in the last place
    // fails the row. Zero and negative zero count as equal here.
    EXPECT_EQ(numericValue(text), value);
  }
}

void expectFailures(const std::vector<FailureCase>& cases) {
  for (const auto& [text, kind] : cases) {
    SCOPED_TRACE(shown(text));
    // A text that is read without failure gives nullopt, which differs from any kind, so it fails
    // the row too.
    EXPECT_EQ(numericFailure(text), kind);
  }
}

// ---- numericValue: the texts the program passes and their neighbours ----

TEST(TextValuesNumeric, DatePiecesAndKeyTexts) {
  // Text that does not begin with a number reads as 0 instead of failing. A minus after the digits
  // ends the number, which is why "25-2024" gives 25.
  expectValues({
      {"25-2024", 25},  // day piece of the current date
      {"25-24", 25},   {"07", 7}, {"24", 24}, {"12", 12},  {"12-25", 12}, {"", 0},
      {"1", 1},        {"2", 2},  {"3", 3},   {"\0;"s, 0},  // F1
      {"\0H"s, 0},                                          // cursor up
      {"a", 0},        {" ", 0},  {"\r", 0},  {"\x1B", 0}, {"#", 0},      {"!", 0},
      {"+", 0},        {"-", 0},  {".", 0},   {"E", 0},    {"&", 0},
  });
}

TEST(TextValuesNumeric, DecimalForms) {
  // Blanks, tabs and line ends between the characters are passed over, and E or D opens an
  // exponent that counts as 0 when it has no digits. The row with all of these reads as -12.5
  // times a tenth, or -1.25. A second point or sign, or a comma, ends the number.
  expectValues({
      {" 1 2 ", 12},
      {"-5", -5},
      {"+5", 5},
      {"1.5", 1.5},
      {".5", 0.5},
      {"5.", 5},
      {"-.25", -0.25},
      {"1E3", 1000},
      {"1d2", 100},
      {"1e-2", 0.01},
      {"2D+3", 2000},
      {"12E", 12},
      {"12E-", 12},
      {"1 E 2", 100},
      {"1..5", 1},
      {"--5", 0},
      {"1,5", 1},
      {"1E2.5", 100},
      {"007", 7},
      {"0.001", 0.001},
      {"\n\t 42", 42},
      {"\r42", 42},
      {"- 1\t2\r.\n5 e - 1", -1.25},
      {"3 apples", 3},
  });
}

TEST(TextValuesNumeric, TypeCharactersThatAreMet) {
  // A trailing % demands a whole number of 16 signed bits and & one of 32; the rows stand at the
  // edges of both ranges.
  expectValues({
      {"24%", 24},
      {"24#", 24},
      {"24!", 24},
      {"1.5#", 1.5},
      {"1E2!", 100},
      {"32767%", 32767},
      {"-32768%", -32768},
      {"24 %", 24},
      {"2147483647&", 2147483647.0},
      {"-2147483648&", -2147483648.0},
  });
}

TEST(TextValuesNumeric, TypeCharactersThatAreNotMet) {
  // A point or an exponent is refused before % and & even when the value is whole, as in "1.%" and
  // "1E2&". A % without any digit fails as well, although the same text without it would read as
  // 0.
  expectFailures({
      {"%", FailureKind::TypeMismatch},
      {"32768%", FailureKind::TypeMismatch},
      {"-32769%", FailureKind::TypeMismatch},
      {"1.5%", FailureKind::TypeMismatch},
      {"2.4%", FailureKind::TypeMismatch},
      {"1.%", FailureKind::TypeMismatch},
      {"1E2&", FailureKind::TypeMismatch},
      {"12E%", FailureKind::TypeMismatch},
      {".%", FailureKind::TypeMismatch},
      {"-%", FailureKind::TypeMismatch},
      {"2147483648&", FailureKind::TypeMismatch},
      {"-2147483649&", FailureKind::TypeMismatch},
      {"32768 \r\n%", FailureKind::TypeMismatch},
  });
}

TEST(TextValuesNumeric, OverflowBeyondTheDoubleRange) {
  // The exponent can be too large for an integer: 4294967296 is 2 to the 32nd and would wrap to 0
  // in 32 bits, turning the text into 1. The one with 250 nines makes 252 characters, still within
  // the 255 that are examined.
  expectFailures({
      {"1E400", FailureKind::Overflow},
      {"1E999", FailureKind::Overflow},
      {"-1E400", FailureKind::Overflow},
      {"1.8E308", FailureKind::Overflow},
      {"1E" + std::string(250, '9'), FailureKind::Overflow},
      {"1E4294967296", FailureKind::Overflow},
  });
  // A zero mantissa stays 0 under any exponent here, and a hugely negative exponent leads to 0,
  // not to a failure.
  expectValues({
      {"1.7976931348623157E308", DBL_MAX},
      {"-1E308", -1e308},
      {"0E400", 0},
      {"0.000E99999", 0},
      {"1E-" + std::string(250, '9'), 0},
      {"1E-4294967296", 0},
  });
}

TEST(TextValuesNumeric, NoMantissaDigitGivesPositiveZero) {
  for (const std::string text : {"-", "-E5", "-.E-5", "- . e 7"}) {
    SCOPED_TRACE(shown(text));
    const double value = numericValue(text);
    EXPECT_EQ(value, 0);
    // Negative zero compares equal to 0, so only the sign bit shows whether the minus was carried
    // into the result.
    EXPECT_FALSE(std::signbit(value));
  }
}

TEST(TextValuesNumeric, TinyMagnitudeIsNotAFailure) {
  // The start value of -1 would fail the EXPECT_GE below if the assignment never took place.
  double value = -1;
  EXPECT_EQ(failureOf([&value] { value = numericValue("1E-400"); }), std::nullopt);
  EXPECT_GE(value, 0);
  // DBL_MIN is the smallest normal double, so both zero and a subnormal result are accepted.
  EXPECT_LT(value, DBL_MIN);
}

// ---- numericValue: precision ----

TEST(TextValuesNumericPrecision, WholeNumbersOfFifteenDigitsAreExact) {
  // Whole numbers of fifteen digits lie below 2 to the 53rd, so a double holds each of them
  // exactly and any rounding on the way would show.
  expectValues({
      {"999999999999999", 999999999999999.0},
      {"-999999999999999", -999999999999999.0},
      {"123456789012345", 123456789012345.0},
      {"100000000000001", 100000000000001.0},
      {"1234567890123.45E2", 123456789012345.0},
      {"12345678901234500E-2", 123456789012345.0},
      {"1 2345 6789 0123 45", 123456789012345.0},
  });
  // The fixed seed repeats the same numbers on each run with a given standard library, so a
  // failing one can be reproduced.
  std::mt19937_64 random(20240101);
  std::uniform_int_distribution<std::int64_t> fifteenDigits(100000000000000, 999999999999999);
  for (int i = 0; i < 1000; ++i) {
    const std::int64_t whole = fifteenDigits(random);
    SCOPED_TRACE(whole);
    EXPECT_EQ(numericValue(std::to_string(whole)), static_cast<double>(whole));
  }
}

TEST(TextValuesNumericPrecision, CommonFractionsAreTheNearestDouble) {
  // In the last row the 21 zeros after the point move the place of 1234 without using up any of
  // the significant digits that are kept.
  expectValues({
      {"0.1", 0.1},
      {"3.14159", 3.14159},
      {"2.5E-3", 2.5e-3},
      {"6.02214076E23", 6.02214076e23},
      {"1.234E-22", 1.234e-22},
      {"0.0000000000000000000001234", 1.234e-22},
  });
}

TEST(TextValuesNumericPrecision, DigitsAfterTheEighteenthAreDroppedNotRounded) {
  // Nineteen digits: all of them would round up to 1500000000000000256; the first eighteen,
  // placed as nineteen, give 1500000000000000120, which is nearest 1.5E18.
  EXPECT_EQ(numericValue("1500000000000000129"), 1.5e18);
  // After the point: the whole text is nearest 0.2840213685134492, its first 18 digits
  // are nearest 0.28402136851344917.
  EXPECT_EQ(numericValue("0.2840213685134491965"), 0.28402136851344917);
  // The three zeros after the point are not among the eighteen digits. The kept ones are again
  // 284021368513449196, and E3 puts them back in the same place.
  EXPECT_EQ(numericValue("0.0002840213685134491965E3"), 0.28402136851344917);
}

TEST(TextValuesNumericPrecision, DroppedDigitsCountForThePlaceOnlyBeforeThePoint) {
  // A digit dropped before the point still counts as a factor of ten. The first row has 21 digits:
  // the leading 18 are kept and moved up three places, giving 150000000000000012000, whose nearest
  // double is 1.5E20. Digits dropped after the point change nothing.
  expectValues({
      {"150000000000000012999", 1.5e20},
      {"150000000000000012999.999", 1.5e20},
      {"1000000000000000000000000", 1e24},
      {"1.00000000000000000999999", 1},
      {"0.100000000000000000999999", 0.1},
      {"0000000000000000000000001", 1},
  });
}

// ---- numericValue: whole numbers and what ends them ----

// The date pieces and keys the program reads are whole numbers; what follows their digits either
// ends the number or takes part in it.
TEST(TextValuesNumeric, WholeNumbersAndTheBytesAfterThem) {
  // The byte B9 has a literal of its own because a hex escape takes in all hex digits that follow,
  // here the 1 and the 2. The last row needs more than 53 bits: doubles of that size are 16 apart,
  // and 90071992547409920 is the nearest.
  expectValues({
      {"05-15-90", 5},
      {"15-90", 15},
      {"00", 0},
      {"31,", 31},
      {"12#", 12},
      {"12x", 12},
      {"12\xb9", 12},
      {"\xb9"
       "12",
       0},
      {" \t\n7", 7},
      {"\r12", 12},
      {"12\r", 12},
      {"1\r2", 12},
      {"12 3", 123},
      {"12.5", 12.5},
      {"12e1", 120},
      {"1d3", 1000},
      {"12D", 12},
      {"12%", 12},
      {"12&", 12},
      {"-12", -12},
      {"999999999999999", 999999999999999.0},
      {"1000000000000000", 1e15},
      {"90071992547409917", 90071992547409920.0},
  });
}

// ---- numericValue: the 255 characters examined ----

TEST(TextValuesNumericLimit, OnlyTheFirst255CharactersAfterLeadingBlanksCount) {
  const std::string digits254 = "1" + std::string(253, '0');  // 1E253
  // One more zero makes 255 characters and 1E254; whatever follows is ignored. In the row with
  // inner blanks the 2 is character 255 and the 3 is unread, hence 12. A leading CR takes up one
  // of the 255, so the last zero is lost and 1E253 remains.
  expectValues({
      {digits254 + "0", 1e254},
      {digits254 + "0" + std::string(400, '0'), 1e254},  // would overflow if read on
      {" \t\n" + digits254 + "0" + "9", 1e254},
      {"1" + std::string(253, ' ') + "23", 12},  // inner blanks count towards the 255
      {"\r" + digits254 + "0", 1e253},           // a CR at the start is no leading blank
  });
}

TEST(TextValuesNumericLimit, TypeCharacterBeyondTheLimitIsNotSeen) {
  // Three characters and 252 blanks fill the limit, so the % is character 256 and has no effect.
  // With one blank fewer it is character 255, is seen, and refuses the fraction. The 300 leading
  // blanks further down do not count.
  EXPECT_EQ(numericValue("1.5" + std::string(252, ' ') + "%"), 1.5);
  EXPECT_EQ(numericFailure("1.5" + std::string(251, ' ') + "%"), FailureKind::TypeMismatch);
  EXPECT_EQ(numericFailure(std::string(300, ' ') + "1.5" + std::string(251, ' ') + "%"),
            FailureKind::TypeMismatch);
}

// ---- numericValue: base-prefixed forms ----

TEST(TextValuesNumericBase, HexadecimalAndOctal) {
  // A bare & means octal, like &O, and the prefix and digits may be in either case. A digit
  // foreign to the base ends the number, so "&18" reads as 1. Leading zeros do not count towards
  // the width.
  expectValues({
      {"&H1F", 31},
      {"&hff", 255},
      {"&HaB", 171},
      {"&O17", 15},
      {"&o17", 15},
      {"&17", 15},
      {"&18", 1},
      {"&O8", 0},
      {"&H1G", 1},
      {"&H", 0},
      {"&O", 0},
      {" \t\n&H1F", 31},
      {"&H 1F", 0},  // nothing is skipped inside this form
      {"&H0000000000001", 1},
  });
}

TEST(TextValuesNumericBase, SixteenAndThirtyTwoBitReadings) {
  // A value that fits 16 bits is read as signed 16-bit, so 8000 is 32768 - 65536 = -32768, unless
  // a trailing & asks for 32 bits. The minus rows follow from negating in 32 bits before choosing
  // the width: -FFFF becomes FFFF0001, which no longer fits 16 bits and reads as -65535, while
  // -FFFFFFFF becomes 1.
  expectValues({
      {"&H7FFF", 32767},
      {"&H8000", -32768},
      {"&HFFFF", -1},
      {"&HFFFF&", 65535},
      {"&H10000", 65536},
      {"&H7FFFFFFF", 2147483647.0},
      {"&H80000000", -2147483648.0},
      {"&HFFFFFFFF", -1},
      {"&O177777", -1},
      {"&H-1", -1},
      {"&H+1F", 31},
      {"&O-17", -15},
      {"&H-FFFF", -65535},
      {"&H-FFFFFFFF", 1},
      {"&H-8000", -32768},
  });
}

TEST(TextValuesNumericBase, TypeCharacters) {
  expectValues({
      {"&H1F%", 31},
      {"&HFFFF%", -1},
      {"&HFFFF&", 65535},
      {"&H1F #", 31},
      {"&H10000 %", 65536},  // no blanks are passed over before the type character
  });
  // Without the blank, the % is seen and 65536 is too large for it. A type character with no
  // digits before it fails too, although "&H" alone reads as 0.
  expectFailures({
      {"&H10000%", FailureKind::TypeMismatch},
      {"&%", FailureKind::TypeMismatch},
      {"&H&", FailureKind::TypeMismatch},
  });
}

// Digits beyond 32 bits are reported as an overflow rather than cut.
TEST(TextValuesNumericBase, DigitsBeyondThirtyTwoBitsOverflow) {
  // Both texts are 2 to the 32nd, the smallest value that needs 33 bits.
  expectFailures({
      {"&H100000000", FailureKind::Overflow},
      {"&O40000000000", FailureKind::Overflow},
  });
}

// ---- slicing ----

TEST(TextValuesSlicing, LeftText) {
  struct Case {
    std::string text;
    int count;
    std::string result;
  };
  const std::vector<Case> cases{
      {"12", 5, "12"},
      {"12", 2, "12"},
      {"12", 0, ""},
      {"", 3, ""},
      {"12-25-24", 2, "12"},
      {"12-25-24", 5, "12-25"},
      {"12", 32767, "12"},
      {"\0\xFB"s
       "x",
       2, "\0\xFB"s},
  };
  for (const auto& [text, count, result] : cases) {
    SCOPED_TRACE(shown(text) + " count " + std::to_string(count));
    EXPECT_EQ(leftText(text, count), result);
    EXPECT_EQ(leftView(text, count), result);
  }
}

TEST(TextValuesSlicing, MidText) {
  struct Case {
    std::string text;
    int start;
    int count;
    std::string result;
  };
  // A start beyond the end gives the empty text, where std::string::substr would throw for a
  // position past the size. In the last row the b is a literal of its own, as it would otherwise
  // become part of the hex escape.
  const std::vector<Case> cases{
      {"12-25-24", 7, 32767, "24"},
      {"12-25-24", 4, 32767, "25-24"},
      {"12-25-24", 9, 32767, ""},
      {"12-25", 7, 32767, ""},
      {"12", 4, 3, ""},
      {"12-2", 4, 3, "2"},
      {"12-25-24", 4, 3, "25-"},
      {"abc", 3, 32767, "c"},
      {"abc", 4, 1, ""},
      {"abc", 2, 0, ""},
      {"abc", 2, 1, "b"},
      {"abc", 1, 3, "abc"},
      {"", 1, 32767, ""},
      {"a\0\xFF"s
       "b",
       2, 2, "\0\xFF"s},
  };
  for (const auto& [text, start, count, result] : cases) {
    SCOPED_TRACE(shown(text) + " start " + std::to_string(start) + " count " +
                 std::to_string(count));
    EXPECT_EQ(midText(text, start, count), result);
    EXPECT_EQ(midView(text, start, count), result);
  }
}

TEST(TextValuesSlicing, MidTextFromTheStartIsLeftText) {
  const std::string text = "12-25-24";
  // Counts 9 and 10 exceed the eight characters, so the loop also compares how both functions cap
  // the count.
  for (int count = 0; count <= 10; ++count) {
    SCOPED_TRACE(count);
    EXPECT_EQ(midText(text, 1, count), leftText(text, count));
  }
}

TEST(TextValuesSlicing, CountOf32767TakesAllTheRestOfALongText) {
  // With 40002 characters, the rest from position 2 is longer than 32767, so treating that count
  // as a plain number would lose the final z.
  const std::string text = "x" + std::string(40000, 'y') + "z";
  const std::string rest = midText(text, 2, 32767);
  EXPECT_EQ(rest.size(), text.size() - 1);
  EXPECT_EQ(rest.back(), 'z');
}

TEST(TextValuesSlicing, NegativeCountOrStartBelowOneFails) {
  // The start is checked even when there is nothing to take: the empty text with start 0 and count
  // 0 still fails.
  const std::vector<std::pair<std::string, std::function<void()>>> calls{
      {"leftText count -1", [] { leftText("12", -1); }},
      {"leftText count -32768", [] { leftText("12", -32768); }},
      {"midText count -1", [] { midText("12-25", 1, -1); }},
      {"midText start 0", [] { midText("12-25", 0, 3); }},
      {"midText start -5", [] { midText("12-25", -5, 32767); }},
      {"midText start 0 on the empty text", [] { midText("", 0, 0); }},
      {"leftView count -1", [] { leftView("12", -1); }},
      {"midView count -1", [] { midView("12-25", 1, -1); }},
      {"midView start 0", [] { midView("12-25", 0, 3); }},
  };
  for (const auto& [name, call] : calls) {
    SCOPED_TRACE(name);
    EXPECT_EQ(failureOf(call), FailureKind::IllegalFunctionCall);
  }
}

// ---- ordering ----

TEST(TextValuesOrder, CompareText) {
  struct Case {
    std::string a;
    std::string b;
    TextOrder order;
  };
  // Bytes compare as unsigned, so 80 comes after 7F, which a signed char would reverse. A text
  // that is a prefix of another is Less, and digits are mere characters, so "10" precedes "9". In
  // the last row F against f decides before the high bytes are reached.
  const std::vector<Case> cases{
      {"", "", TextOrder::Equal},
      {"", "a", TextOrder::Less},
      {"", "\0"s, TextOrder::Less},
      {"0", "01", TextOrder::Less},
      {"12", "1", TextOrder::Greater},
      {"a", "B", TextOrder::Greater},
      {"A", "a", TextOrder::Less},
      {"10", "9", TextOrder::Less},
      {"abc", "abc", TextOrder::Equal},
      {"abc", "abd", TextOrder::Less},
      {"\x80", "\x7F", TextOrder::Greater},
      {"\xFF", "\0"s, TextOrder::Greater},
      {"a\0b"s, "a"s, TextOrder::Greater},
      {"a\0b"s, "a\0b"s, TextOrder::Equal},
      {"\xFB", "z", TextOrder::Greater},
      {"00:00:00", "00:00:00", TextOrder::Equal},
      {"23:59:59", "00:00:00", TextOrder::Greater},
      // Texts longer than 16 bytes that differ late, by a high byte or by length.
      {"0123456789abcdefg", "0123456789abcdefg", TextOrder::Equal},
      {"0123456789abcdefg", "0123456789abcdefh", TextOrder::Less},
      {"0123456789abcdef", "0123456789abcdefg", TextOrder::Less},
      {"0123456789abcdefg", "0123456789abcdef", TextOrder::Greater},
      {"0123456789abcdef\x80x", "0123456789abcdef\x7Fx", TextOrder::Greater},
      {"0123456789abcdeF\x80", "0123456789abcdef\x7F", TextOrder::Less},
  };
  // Swapping the arguments must swap Less and Greater, which lets each row check compareText in
  // both directions.
  const auto reversed = [](TextOrder order) {
    if (order == TextOrder::Equal) {
      return order;
    }
    return order == TextOrder::Less ? TextOrder::Greater : TextOrder::Less;
  };
  for (const auto& [a, b, order] : cases) {
    SCOPED_TRACE(shown(a) + " against " + shown(b));
    EXPECT_EQ(compareText(a, b), order);
    EXPECT_EQ(compareText(b, a), reversed(order));
    EXPECT_EQ(sameText(a, b), order == TextOrder::Equal);
  }
}

// A difference at any place of a text of any length is seen, and equal texts are equal, whatever
// the texts' positions in memory.
TEST(TextValuesOrder, SameTextSeesADifferenceAtEveryPlace) {
  // These 19 characters let the loop cover the lengths from 0 to 19, on both sides of 16.
  const std::string base = "05-15-1990 12:34:56";
  for (std::size_t length = 0; length <= base.size(); ++length) {
    // A copy that starts one byte into a buffer, so that no word is read on a boundary it happens
    // to like.
    const std::string buffer = "#" + base.substr(0, length);
    const std::string_view a(base.data(), length);
    const std::string_view b(buffer.data() + 1, length);
    EXPECT_TRUE(sameText(a, b)) << length;
    for (std::size_t place = 0; place < length; ++place) {
      // The masks flip the lowest bit, the highest bit and all bits. XOR with a nonzero mask
      // changes the byte every time, so the two texts can never be equal.
      for (const int change : {0x01, 0x80, 0xFF}) {
        std::string other(a);
        other[place] = static_cast<char>(other[place] ^ change);
        EXPECT_FALSE(sameText(a, other)) << length << " at " << place;
        EXPECT_FALSE(sameText(other, a)) << length << " at " << place;
      }
    }
    // At length 0, length - 1 would wrap to the largest size_t, and substr would return the same
    // empty text, which is equal.
    if (length > 0) {
      EXPECT_FALSE(sameText(a, a.substr(0, length - 1))) << length;
    }
  }
}

}  // namespace
}  // namespace vemra
