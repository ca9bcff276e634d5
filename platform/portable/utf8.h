// UTF-8 read one byte at a time: what the first byte of a sequence says of it, the bits each
// further byte adds, and whether the character it spells is one UTF-8 may hold.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>

namespace vemra::platform::utf8 {

// What the first byte of a sequence says of it: the count of its bytes, the bits it holds of the
// character, and the least character a sequence of that length may hold (below it the character
// was written with more bytes than it needs).
struct Lead {
  std::size_t length;
  char32_t bits;
  char32_t lowest;
};

// None for a continuation byte and for C0, C1 and F5 to FF, which never start a valid character.
constexpr std::optional<Lead> leadOf(std::uint8_t byte) {
  if (byte < 0x80) {
    return Lead{1, byte, 0};
  }
  if (byte >= 0xC2 && byte <= 0xDF) {
    return Lead{2, byte & 0x1FU, 0x80};
  }
  if (byte >= 0xE0 && byte <= 0xEF) {
    return Lead{3, byte & 0x0FU, 0x800};
  }
  if (byte >= 0xF0 && byte <= 0xF4) {
    return Lead{4, byte & 0x07U, 0x10000};
  }
  return std::nullopt;
}

constexpr bool isContinuation(std::uint8_t byte) {
  return (byte & 0xC0U) == 0x80;
}

// The character read so far with the six bits of the continuation byte that follows.
constexpr char32_t withContinuation(char32_t character, std::uint8_t byte) {
  return character << 6U | (byte & 0x3FU);
}

// Whether the character read after `lead` is in its shortest form and a Unicode scalar value: no
// surrogate, nothing above U+10FFFF.
constexpr bool isValidCharacter(char32_t character, const Lead& lead) {
  return character >= lead.lowest && character <= 0x10FFFF &&
         (character < 0xD800 || character > 0xDFFF);
}

}  // namespace vemra::platform::utf8
