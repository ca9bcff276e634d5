#include "console/number_text.h"

#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

namespace vemra {
namespace {

struct NumberCase {
  float value;
  std::string text;
};

void expectTexts(const std::vector<NumberCase>& cases) {
  for (const NumberCase& c : cases) {
    EXPECT_EQ(numberText(c.value), c.text) << "value " << c.value;
  }
}

// Counts and page numbers are whole numbers: up to seven digits they show as their digits after
// the sign position, from every one up to 30,000 and a stride of others to the seven-digit edge;
// past it, and with a half beside them, they take the forms of seven significant digits.
TEST(NumberText, WholeNumbersOfUpToSevenDigitsShowTheirDigits) {
  std::vector<int> wholes;
  for (int whole = 0; whole <= 30'000; ++whole) {
    wholes.push_back(whole);
  }
  for (int whole = 30'000; whole <= 9'999'999; whole += 997) {
    wholes.push_back(whole);
  }
  wholes.push_back(9'999'999);
  for (const int whole : wholes) {
    const auto value = static_cast<float>(whole);
    ASSERT_EQ(numberText(value), " " + std::to_string(whole)) << "value " << whole;
    if (whole != 0) {
      ASSERT_EQ(numberText(-value), "-" + std::to_string(whole)) << "value " << -whole;
    }
  }
  expectTexts({
      {-0.0F, " 0"},
      {10'000'000.0F, " 1E+07"},
      {10'000'001.0F, " 1E+07"},
      {16'777'216.0F, " 1.677722E+07"},
      {-16'777'218.0F, "-1.677722E+07"},
      {2.5F, " 2.5"},
      {-30'000.5F, "-30000.5"},
      {1'234'567.5F, " 1234568"},
      {9'999'999.5F, " 1E+07"},
  });
}

TEST(NumberText, GivesTheReferenceForms) {
  expectTexts({
      {0.0F, " 0"},
      {7.0F, " 7"},
      {10.0F, " 10"},
      {-3.0F, "-3"},
      {0.5F, " .5"},
      {1234567.0F, " 1234567"},
      {12345678.0F, " 1.234568E+07"},
      {0.0000001F, " .0000001"},
      {0.01234567F, " 1.234567E-02"},
  });
}

TEST(NumberText, SignPositionIsBlankForZeroAndPositiveAndMinusForNegative) {
  expectTexts({
      {-0.0F, " 0"},
      {-0.5F, "-.5"},
      {-12345678.0F, "-1.234568E+07"},
      {31.0F, " 31"},
  });
}

// The 8th digit of the float's exact expansion decides, and a tie rounds up, not to even.
TEST(NumberText, RoundsHalfUpAtTheEighthDigitOfTheExactExpansion) {
  expectTexts({
      {12345665.0F, " 1.234567E+07"},  // exactly ...65: a tie
      {12345675.0F, " 1.234568E+07"},
      {12345664.0F, " 1.234566E+07"},
      {1.0F / 3.0F, " .3333333"},  // 0.33333334326...
      {2.0F / 3.0F, " .6666667"},  // 0.66666668653...
      {12345.67F, " 12345.67"},    // 12345.669921875
      {0.1F, " .1"},               // 0.100000001490116...
      {8388607.5F, " 8388608"},
  });
}

TEST(NumberText, CarryRunsThroughAllNinesAndDropsTheZerosItLeaves) {
  expectTexts({
      {1299999.5F, " 1300000"},
      {0.009999999776482582F, " .01"},
      {9.999999747378752e-06F, " .00001"},
      {9.999999974752427e-07F, " .000001"},
      {9.99999993922529e-09F, " 1E-08"},
      {99999997952.0F, " 1E+11"},
  });
}

TEST(NumberText, ChoosesFixedFormOnlyForLastDigitExponentMinus7To7AndAtMost7IntegerDigits) {
  expectTexts({
      {9999999.0F, " 9999999"},
      {10000000.0F, " 1E+07"},
      {100.0F, " 100"},
      {1200000.0F, " 1200000"},
      {0.00000001F, " 1E-08"},
      {0.00000012F, " 1.2E-07"},  // last digit 10^-8
      {0.0000012F, " .0000012"},  // last digit 10^-7
      {123.4567F, " 123.4567"},
      {1e20F, " 1E+20"},
      {3e38F, " 3E+38"},
  });
}

TEST(NumberText, SmallestFloatKeepsItsSevenDigits) {
  EXPECT_EQ(numberText(std::numeric_limits<float>::denorm_min()), " 1.401298E-45");
  EXPECT_EQ(numberText(std::numeric_limits<float>::max()), " 3.402823E+38");
}

}  // namespace
}  // namespace vemra
