// The many-bytes-at-a-time routines of byte_runs.h fed arbitrary bytes, each held to its
// byte-by-byte reference: the same answer for every scan, from any start and at any alignment,
// and the same bytes written for every run of pairs, with nothing written outside the run.
#include <fuzzer/FuzzedDataProvider.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "console/byte_runs.h"
#include "fuzz/fuzz_check.h"

namespace {

using vemra::fuzz::require;
namespace reference = vemra::byte_by_byte;

// The field rule's stop sets, with byte 26, the end of the data.
const vemra::ByteSet<3> kQuotedStops("\"\0\x1a");
const vemra::ByteSet<6> kInnerQuoteStops(",\r\n\0\"\x1a");
constexpr std::string_view kQuotedMembers("\"\0\x1a", 3);
constexpr std::string_view kInnerQuoteMembers(",\r\n\0\"\x1a", 6);

void checkScans(std::string_view text, std::uint32_t codes, std::size_t from) {
  require(vemra::noByteBelow32(text) == reference::noByteBelow32(text),
          "noByteBelow32 answers as byte by byte");
  require(vemra::firstOfCodesBelow32(text, codes) == reference::firstOfCodesBelow32(text, codes),
          "firstOfCodesBelow32 finds the byte found byte by byte");
  require(kQuotedStops.firstIn(text, from) == reference::firstOf(kQuotedMembers, text, from),
          "a set of three stops where byte by byte stops");
  require(
      kInnerQuoteStops.firstIn(text, from) == reference::firstOf(kInnerQuoteMembers, text, from),
      "a set of six stops where byte by byte stops");
}

void checkSameBytes(std::string_view text, std::size_t flipped) {
  std::string other(text);
  require(vemra::sameText(text, other), "a text is the same as its copy");
  if (!other.empty()) {
    other[flipped % other.size()] ^= 0x01;
    require(vemra::sameText(text, other) == reference::sameText(text, other),
            "sameText answers as byte by byte for texts one bit apart");
  }
  require(vemra::sameText(text, text.substr(0, text.size() / 2)) ==
              reference::sameText(text, text.substr(0, text.size() / 2)),
          "sameText answers as byte by byte for a text and its first half");
}

void checkPairs(std::string_view text, std::uint8_t first, std::uint8_t second) {
  constexpr std::size_t kGuard = 32;
  const int count = static_cast<int>(text.size());
  std::vector<unsigned char> written(2 * text.size() + 2 * kGuard, 0xA5);
  std::vector<unsigned char> expected = written;
  vemra::spreadIntoPairs(written.data() + kGuard, text.data(), count, second);
  reference::spreadIntoPairs(expected.data() + kGuard, text.data(), count, second);
  require(written == expected, "spreadIntoPairs writes what byte by byte writes, and only that");
  vemra::fillPairs(written.data() + kGuard, count, first, second);
  reference::fillPairs(expected.data() + kGuard, count, first, second);
  require(written == expected, "fillPairs writes what byte by byte writes, and only that");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  FuzzedDataProvider input(data, size);
  const auto codes = input.ConsumeIntegral<std::uint32_t>();
  const auto first = input.ConsumeIntegral<std::uint8_t>();
  const auto second = input.ConsumeIntegral<std::uint8_t>();
  const auto start = input.ConsumeIntegral<std::uint16_t>();
  const auto shift = input.ConsumeIntegralInRange<std::size_t>(0, 15);
  // The text stands `shift` bytes into its buffer, so that it is read from any alignment.
  const std::string buffer = std::string(shift, '#') + input.ConsumeRemainingBytesAsString();
  const std::string_view text = std::string_view(buffer).substr(shift);
  const std::size_t from = text.empty() ? 0 : start % (text.size() + 1);

  checkScans(text, codes, from);
  checkSameBytes(text, start);
  checkPairs(text.substr(0, 200), first, second);
  return 0;
}
