/*
 * Goes through its input from the front, one byte or pair an iteration, and the searches and tests
 * return at the first byte that settles the answer. The functions share no state, and an empty
 * text or a count of 0 skips the loop.
 */
#include "console/byte_runs.h"

namespace vemra::byte_by_byte {

bool noByteBelow32(std::string_view text) {
  for (const char c : text) {
    if (static_cast<unsigned char>(c) < 32) {
      return false;
    }
  }
  return true;
}

std::size_t firstOfCodesBelow32(std::string_view text, std::uint32_t codes) {
  for (std::size_t at = 0; at < text.size(); ++at) {
    const auto byte = static_cast<unsigned char>(text[at]);
    // The test against 32 comes first because shifting a 32-bit value by 32 or more is undefined.
    // With codes = 0x400 only byte 10 stops the scan.
    if (byte < 32 && ((codes >> byte) & 1U) != 0) {
      return at;
    }
  }
  return text.size();
}

void spreadIntoPairs(unsigned char* pairs, const char* firsts, int count, std::uint8_t second) {
  for (int at = 0; at < count; ++at) {
    pairs[2 * at] = static_cast<unsigned char>(firsts[at]);
    pairs[2 * at + 1] = second;
  }
}

void fillPairs(unsigned char* pairs, int count, std::uint8_t first, std::uint8_t second) {
  for (int at = 0; at < count; ++at) {
    pairs[2 * at] = first;
    pairs[2 * at + 1] = second;
  }
}

bool sameText(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) {
    return false;
  }
  for (std::size_t at = 0; at < a.size(); ++at) {
    if (a[at] != b[at]) {
      return false;
    }
  }
  return true;
}

ByteStop firstOf(std::string_view members, std::string_view text, std::size_t from) {
  bool ascii = true;
  for (std::size_t at = from; at < text.size(); ++at) {
    if (members.find(text[at]) != std::string_view::npos) {
      return {at, ascii};
    }
    ascii = ascii && static_cast<unsigned char>(text[at]) < 128;
  }
  return {text.size(), ascii};
}

}  // namespace vemra::byte_by_byte
