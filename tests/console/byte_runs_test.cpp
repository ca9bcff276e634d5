// Each routine of byte_runs.h against its byte-by-byte reference: every length across the piece
// sizes with a telling byte at every position, then many texts drawn from a fixed seed.
#include "console/byte_runs.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <random>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace vemra {
namespace {

// Lengths past two 16-byte pieces and every length in between, so that each route and each
// overlapping last piece is taken.
constexpr std::size_t kLongest = 70;

// Bytes that tell a signed comparison from an unsigned one and a byte below 32 from the rest.
constexpr unsigned char kTellingBytes[] = {0, 1, 9, 26, 31, 32, 127, 128, 159, 255};

// The screen's control codes: 7, 9 to 13 and 28 to 31.
constexpr std::uint32_t kScreenCodes = 1U << 7 | 0x3EU << 8 | 0xFU << 28;

class RandomTexts {
 public:
  // A text of 0 to kLongest bytes, mostly letters, with now and then a byte below 32, a byte of
  // 128 or more or one of `extra`.
  std::string next(std::string_view extra = {}) {
    std::string text(lengthOf(random_), 'a');
    for (char& c : text) {
      const int pick = kindOf(random_);
      if (pick == 0) {
        c = static_cast<char>(random_() % 32);
      } else if (pick == 1) {
        c = static_cast<char>(128 + random_() % 128);
      } else if (pick == 2 && !extra.empty()) {
        c = extra[random_() % extra.size()];
      } else {
        c = static_cast<char>('a' + random_() % 26);
      }
    }
    return text;
  }
  std::size_t below(std::size_t bound) { return bound == 0 ? 0 : random_() % (bound + 1); }
  std::uint32_t word() { return static_cast<std::uint32_t>(random_()); }

 private:
  std::mt19937 random_{20261225};
  std::uniform_int_distribution<std::size_t> lengthOf{0, kLongest};
  std::uniform_int_distribution<int> kindOf{0, 40};
};

constexpr int kRandomCases = 20000;

// A text of `length` letters with `byte` at `at`.
std::string lettersWith(std::size_t length, std::size_t at, unsigned char byte) {
  std::string text(length, 'x');
  text[at] = static_cast<char>(byte);
  return text;
}

// The view starts one byte into its buffer, so that no piece is read from an aligned address.
struct Unaligned {
  explicit Unaligned(const std::string& text) : buffer("#" + text) {}
  std::string_view view() const { return std::string_view(buffer).substr(1); }
  std::string buffer;
};

TEST(ByteRunsTest, NoByteBelow32AgreesWithTheReference) {
  for (std::size_t length = 0; length <= kLongest; ++length) {
    const std::string clean(length, '~');
    EXPECT_TRUE(noByteBelow32(Unaligned(clean).view())) << "length " << length;
    for (std::size_t at = 0; at < length; ++at) {
      for (const unsigned char byte : kTellingBytes) {
        const std::string text = lettersWith(length, at, byte);
        ASSERT_EQ(noByteBelow32(Unaligned(text).view()), byte_by_byte::noByteBelow32(text))
            << "length " << length << ", byte " << int{byte} << " at " << at;
      }
    }
  }
  RandomTexts texts;
  for (int i = 0; i < kRandomCases; ++i) {
    const std::string text = texts.next();
    ASSERT_EQ(noByteBelow32(text), byte_by_byte::noByteBelow32(text))
        << testing::PrintToString(text);
  }
}

TEST(ByteRunsTest, FirstOfCodesBelow32AgreesWithTheReference) {
  const std::uint32_t codeSets[] = {kScreenCodes, 0, ~0U, 1U << 31, 1U};
  for (const std::uint32_t codes : codeSets) {
    for (std::size_t length = 0; length <= kLongest; ++length) {
      for (std::size_t at = 0; at < length; ++at) {
        for (const unsigned char byte : kTellingBytes) {
          std::string text = lettersWith(length, at, byte);
          ASSERT_EQ(firstOfCodesBelow32(Unaligned(text).view(), codes),
                    byte_by_byte::firstOfCodesBelow32(text, codes))
              << "codes " << codes << ", length " << length << ", byte " << int{byte} << " at "
              << at;
          // A byte below 32 that is not a code comes first: the one that is must still be found.
          if (at > 0) {
            text[at - 1] = '\x01';
            ASSERT_EQ(firstOfCodesBelow32(text, kScreenCodes),
                      byte_by_byte::firstOfCodesBelow32(text, kScreenCodes))
                << "after byte 1, length " << length << ", byte " << int{byte} << " at " << at;
          }
        }
      }
    }
  }
  RandomTexts texts;
  for (int i = 0; i < kRandomCases; ++i) {
    const std::string text = texts.next();
    const std::uint32_t codes = i % 2 == 0 ? kScreenCodes : texts.word();
    ASSERT_EQ(firstOfCodesBelow32(text, codes), byte_by_byte::firstOfCodesBelow32(text, codes))
        << testing::PrintToString(text) << " codes " << codes;
  }
}

// A run written into the middle of a buffer of guard bytes: the pairs of the run, and nothing
// outside it, must be as the reference writes them.
class PairWrites : public ::testing::Test {
 protected:
  static constexpr std::size_t kGuard = 40;
  static constexpr unsigned char kGuardByte = 0xEE;

  static std::vector<unsigned char> guarded(int count) {
    return std::vector<unsigned char>(2 * static_cast<std::size_t>(count) + 2 * kGuard, kGuardByte);
  }
  static unsigned char* runIn(std::vector<unsigned char>& buffer) { return buffer.data() + kGuard; }
};

TEST_F(PairWrites, SpreadIntoPairsAgreesWithTheReference) {
  RandomTexts texts;
  for (int count = 0; count <= static_cast<int>(kLongest); ++count) {
    for (const unsigned char second : {0x00, 0x1E, 0x8F, 0xFF}) {
      for (std::size_t offset = 0; offset < 4; ++offset) {
        std::string source = texts.next("\xFF\x80");
        source.resize(offset + static_cast<std::size_t>(count) + 8, 'q');
        const char* firsts = source.data() + offset;
        auto written = guarded(count);
        auto expected = guarded(count);
        spreadIntoPairs(runIn(written), firsts, count, second);
        byte_by_byte::spreadIntoPairs(runIn(expected), firsts, count, second);
        ASSERT_EQ(written, expected)
            << "count " << count << ", second " << int{second} << ", offset " << offset;
      }
    }
  }
}

TEST_F(PairWrites, FillPairsAgreesWithTheReference) {
  for (int count = 0; count <= static_cast<int>(kLongest); ++count) {
    for (const auto& [first, second] : {std::pair<std::uint8_t, std::uint8_t>{' ', 0x07},
                                        {0xFF, 0x00},
                                        {0x00, 0xFF},
                                        {0xB1, 0x8E}}) {
      auto written = guarded(count);
      auto expected = guarded(count);
      fillPairs(runIn(written), count, first, second);
      byte_by_byte::fillPairs(runIn(expected), count, first, second);
      ASSERT_EQ(written, expected)
          << "count " << count << ", pair " << int{first} << " " << int{second};
    }
  }
}

TEST(ByteRunsTest, SameBytesAgreesWithTheReference) {
  for (std::size_t length = 0; length <= kLongest; ++length) {
    const std::string text = lettersWith(length + 1, length, 'z').substr(0, length);
    EXPECT_TRUE(sameText(Unaligned(text).view(), text)) << "length " << length;
    EXPECT_FALSE(sameText(text, text + "x")) << "length " << length;
    for (std::size_t at = 0; at < length; ++at) {
      for (const unsigned char byte : kTellingBytes) {
        const std::string other = lettersWith(length, at, byte);
        ASSERT_EQ(sameText(Unaligned(other).view(), std::string(length, 'x')),
                  byte_by_byte::sameText(other, std::string(length, 'x')))
            << "length " << length << ", byte " << int{byte} << " at " << at;
      }
    }
  }
  RandomTexts texts;
  for (int i = 0; i < kRandomCases; ++i) {
    const std::string a = texts.next();
    std::string b = a;
    if (!b.empty() && i % 3 != 0) {
      b[texts.below(b.size() - 1)] ^= static_cast<char>(1U << (i % 8));
    }
    ASSERT_EQ(sameText(a, b), byte_by_byte::sameText(a, b))
        << testing::PrintToString(a) << " " << testing::PrintToString(b);
  }
}

// The sets the appointment file's field rule scans for, byte 26 among them, and sets of one byte
// and of a byte of 128 or more.
struct SetCase {
  std::string members;
  std::function<ByteStop(std::string_view, std::size_t)> firstIn;
};

template <std::size_t Count, std::size_t Size>
SetCase setCase(const char (&members)[Size]) {
  auto set = std::make_shared<const ByteSet<Count>>(members);
  return {std::string(members, Count),
          [set](std::string_view text, std::size_t from) { return set->firstIn(text, from); }};
}

std::vector<SetCase> setCases() {
  return {setCase<3>("\"\0\x1a"),  setCase<5>(",\r\n\0\x1a"), setCase<6>(",\r\n\0\"\x1a"),
          setCase<4>(",\r\n\x1a"), setCase<1>(","),           setCase<2>("\xE9\x80")};
}

TEST(ByteRunsTest, ByteSetMembersAreFoundAsByTheReference) {
  for (const SetCase& set : setCases()) {
    SCOPED_TRACE(testing::PrintToString(set.members));
    for (std::size_t length = 0; length <= 40; ++length) {
      for (std::size_t from = 0; from <= length; ++from) {
        for (std::size_t at = 0; at < length; ++at) {
          // A member at `at`, and a byte of 128 or more just before it or just after `from`.
          for (const std::size_t high : {at == 0 ? at : at - 1, from, length}) {
            std::string text = lettersWith(length, at, static_cast<unsigned char>(set.members[0]));
            if (high < length && high != at) {
              text[high] = '\xC3';
            }
            const Unaligned unaligned(text);
            ASSERT_EQ(set.firstIn(unaligned.view(), from),
                      byte_by_byte::firstOf(set.members, text, from))
                << testing::PrintToString(text) << " from " << from;
          }
        }
      }
    }
  }
  RandomTexts texts;
  for (const SetCase& set : setCases()) {
    for (int i = 0; i < kRandomCases / 4; ++i) {
      const std::string text = texts.next(set.members);
      const std::size_t from = texts.below(text.size());
      ASSERT_EQ(set.firstIn(text, from), byte_by_byte::firstOf(set.members, text, from))
          << testing::PrintToString(text) << " from " << from;
    }
  }
}

}  // namespace
}  // namespace vemra
