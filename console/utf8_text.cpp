#include "console/utf8_text.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <optional>
#include <string_view>

#include "console/screen.h"
#include "platform/portable/cp437.h"
#include "platform/portable/utf8.h"

namespace vemra {

namespace {

struct Decoded {
  char32_t character;
  std::size_t length;
};

// The character that starts at `at`, when its bytes form a valid UTF-8 sequence: the shortest
// form, no surrogate, nothing above U+10FFFF.
std::optional<Decoded> decodeAt(std::string_view text, std::size_t at) {
  const auto byte = [&](std::size_t offset) {
    return static_cast<std::uint8_t>(text[at + offset]);
  };
  const std::optional<platform::utf8::Lead> lead = platform::utf8::leadOf(byte(0));
  if (!lead || text.size() - at < lead->length) {
    return std::nullopt;
  }
  char32_t character = lead->bits;
  for (std::size_t offset = 1; offset < lead->length; ++offset) {
    if (!platform::utf8::isContinuation(byte(offset))) {
      return std::nullopt;
    }
    character = platform::utf8::withContinuation(character, byte(offset));
  }
  if (!platform::utf8::isValidCharacter(character, *lead)) {
    return std::nullopt;
  }
  return Decoded{character, lead->length};
}

// Eight bytes at a time: every field of the file is looked at, and most are plain ASCII.
bool isAscii(std::string_view text) {
  constexpr std::uint64_t kHighBits = 0x8080808080808080U;
  constexpr std::size_t kWord = sizeof(std::uint64_t);
  std::size_t at = 0;
  for (; at + kWord <= text.size(); at += kWord) {
    std::uint64_t word = 0;
    std::memcpy(&word, text.data() + at, kWord);
    if ((word & kHighBits) != 0) {
      return false;
    }
  }
  return std::ranges::all_of(text.substr(at),
                             [](char byte) { return static_cast<std::uint8_t>(byte) < 0x80; });
}

bool isValidUtf8(std::string_view text) {
  for (std::size_t at = 0; at < text.size();) {
    const auto decoded = decodeAt(text, at);
    if (!decoded) {
      return false;
    }
    at += decoded->length;
  }
  return true;
}

char cp437Byte(char32_t character) {
  const std::optional<std::uint8_t> byte = platform::cp437FromUnicode(character);
  if (!byte || printActsAsControl(static_cast<char>(*byte))) {
    return kUtf8StandIn;
  }
  return static_cast<char>(*byte);
}

}  // namespace

void decodeUtf8Text(std::string& text) {
  if (isAscii(text) || !isValidUtf8(text)) {
    return;
  }
  // Each character gives one byte, so the text shrinks as it is decoded and is rewritten in place.
  std::size_t written = 0;
  for (std::size_t at = 0; at < text.size();) {
    const Decoded decoded = *decodeAt(text, at);
    text[written++] = decoded.length == 1 ? text[at] : cp437Byte(decoded.character);
    at += decoded.length;
  }
  text.resize(written);
}

}  // namespace vemra
