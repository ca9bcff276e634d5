// Texts in UTF-8 turned into code page 437 bytes, and texts that are not UTF-8 kept as they are.
#include "console/utf8_text.h"

#include <gtest/gtest.h>

#include <string>

namespace vemra {
namespace {

using namespace std::string_literals;

struct Utf8Case {
  const char* name;
  std::string text;
  std::string bytes;  // after decoding
};

// text -> the code page 437 bytes it is held as.
const Utf8Case kCases[] = {
    {"AsciiOnly", "Dentist at 10:30", "Dentist at 10:30"},
    {"Empty", "", ""},
    {"AccentedLetters", "Caf\xC3\xA9 m\xC3\xBCnchen", "Caf\x82 m\x81nchen"},
    {"ThreeByteCharacters", "\xE2\x94\x80\xE2\x88\x9A \xE2\x82\xA7", "\xC4\xFB \x9E"},
    {"GlyphsOfLowBytes", "\xE2\x98\xBA\xE2\x86\x92\xE2\x99\xA5", "\x01\x1A\x03"},
    {"NoBreakSpaceIsByte255", "a\xC2\xA0z", "a\xFFz"},
    {"UnmappableLettersBecomeTheStandIn",
     "\xC5\x81\xC3\xB3"
     "d\xC5\xBA",
     "?\xA2"
     "d?"},
    {"FourByteCharacterBecomesOneStandIn", "x\xF0\x9F\x99\x82y", "x?y"},
    {"GlyphsThatWouldActAsControlCodes", "\xE2\x80\xA2 \xE2\x99\xAA \xE2\x97\x99", "? ? ?"},
    {"AsciiControlBytesKept", "a\tb\x07\xC3\xA9", "a\tb\x07\x82"},
    // Not valid UTF-8, so read byte by byte as code page 437.
    {"Cp437Bytes",
     "Caf\x82 \x9C"
     "5",
     "Caf\x82 \x9C"
     "5"},
    {"Cp437PairThatLooksLikeALeadByte", "\xC3\xA9\xC3", "\xC3\xA9\xC3"},
    {"Mixed", "\xC3\xA9 and \xE9", "\xC3\xA9 and \xE9"},
    {"TruncatedSequence", "ab\xE2\x94", "ab\xE2\x94"},
    {"OverlongSlash", "a\xC0\xAF", "a\xC0\xAF"},
    {"OverlongThreeBytes", "\xE0\x80\xAF", "\xE0\x80\xAF"},
    {"Surrogate", "\xED\xA0\x80", "\xED\xA0\x80"},
    {"AboveTheLastCharacter", "\xF4\x90\x80\x80", "\xF4\x90\x80\x80"},
    {"LoneContinuation",
     "a\x80"
     "b",
     "a\x80"
     "b"},
    {"ZeroByteAmongUtf8", "\xC3\xA9\0x"s, "\x82\0x"s},
};

class Utf8Text : public testing::TestWithParam<Utf8Case> {};

TEST_P(Utf8Text, DecodesWholeTextsOfValidUtf8Only) {
  std::string text = GetParam().text;
  decodeUtf8Text(text);
  EXPECT_EQ(text, GetParam().bytes);
}

INSTANTIATE_TEST_SUITE_P(Cases, Utf8Text, testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

// Texts are looked at eight bytes at a time: a character anywhere in a longer text, in the first
// word, a later one or the bytes after the last whole word, is still found and decoded.
TEST(Utf8TextPositions, ACharacterAtAnyPlaceOfALongerTextIsDecoded) {
  const std::string plain = "Appointment 0000001 room";
  for (std::size_t at = 0; at <= plain.size(); ++at) {
    SCOPED_TRACE(at);
    std::string text = plain.substr(0, at) + "\xC3\xA9" + plain.substr(at);
    decodeUtf8Text(text);
    EXPECT_EQ(text, plain.substr(0, at) + "\x82" + plain.substr(at));
  }
}

}  // namespace
}  // namespace vemra
