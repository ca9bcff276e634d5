#include "console/utf8_text.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

#include "console/screen.h"
#include "platform/cp437.h"

namespace vemra {

namespace {

bool isContinuation(std::uint8_t byte) {
  return (byte & 0xC0) == 0x80;
}

// What a lead byte says of its sequence: the count of its bytes, the bits it holds of the
// character, and the least character a sequence of that length may hold (the shortest form).
struct Lead {
  std::size_t length;
  char32_t bits;
  char32_t lowest;
};

std::optional<Lead> leadOf(std::uint8_t byte) {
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
  const std::optional<Lead> lead = leadOf(byte(0));
  if (!lead || text.size() - at < lead->length) {
    return std::nullopt;
  }
  char32_t character = lead->bits;
  for (std::size_t offset = 1; offset < lead->length; ++offset) {
    if (!isContinuation(byte(offset))) {
      return std::nullopt;
    }
    character = character << 6 | (byte(offset) & 0x3FU);
  }
  if (character < lead->lowest || character > 0x10FFFF ||
      (character >= 0xD800 && character <= 0xDFFF)) {
    return std::nullopt;
  }
  return Decoded{character, lead->length};
}

bool isAscii(std::string_view text) {
  return std::ranges::all_of(text,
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
