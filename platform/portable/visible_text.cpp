/*
 * Walks the text once, copying what can be shown and escaping the rest. Each step tries a
 * printable ASCII byte, then a whole UTF-8 character, then falls back to escaping a single byte,
 * so it moves on by at least one byte.
 */
#include "platform/portable/visible_text.h"

#include <cstddef>
#include <cstdint>
#include <optional>

#include "platform/portable/utf8.h"

namespace vemra::platform {

namespace {

constexpr char32_t kFirstAfterC1 = 0xA0;

std::optional<char> shortEscape(std::uint8_t byte) {
  switch (byte) {
    case 0x07:
      return 'a';
    case 0x08:
      return 'b';
    case 0x09:
      return 't';
    case 0x0A:
      return 'n';
    case 0x0B:
      return 'v';
    case 0x0C:
      return 'f';
    case 0x0D:
      return 'r';
    case 0x1B:
      return 'e';
    case '\\':
      return '\\';
    default:
      return std::nullopt;
  }
}

void appendEscaped(std::string& shown, std::uint8_t byte) {
  constexpr std::string_view kHexDigits = "0123456789abcdef";
  shown += '\\';
  if (const auto letter = shortEscape(byte)) {
    shown += *letter;
    return;
  }
  shown += 'x';
  shown += kHexDigits[byte >> 4U];
  shown += kHexDigits[byte & 0x0FU];
}

// The length of the valid UTF-8 character beyond ASCII and the C1 controls that starts at `at`,
// or 0.
std::size_t printableCharacterAt(std::string_view text, std::size_t at) {
  const auto lead = utf8::leadOf(static_cast<std::uint8_t>(text[at]));
  // Length 1 is refused so that control bytes, DEL and the backslash reach the escapes; the size
  // test keeps the loop's reads inside the text.
  if (!lead || lead->length < 2 || text.size() - at < lead->length) {
    return 0;
  }
  char32_t character = lead->bits;
  for (std::size_t next = 1; next < lead->length; ++next) {
    const auto byte = static_cast<std::uint8_t>(text[at + next]);
    if (!utf8::isContinuation(byte)) {
      return 0;
    }
    character = utf8::withContinuation(character, byte);
  }
  // C2 9B decodes to U+009B, valid but a C1 control: the result is 0 and both bytes end up
  // escaped, as \xc2\x9b.
  const bool fine = utf8::isValidCharacter(character, *lead) && character >= kFirstAfterC1;
  return fine ? lead->length : 0;
}

bool isPrintableAscii(std::uint8_t byte) {
  // Were the backslash let through, a typed \n would look the same as an escaped newline.
  return byte >= 0x20 && byte < 0x7F && byte != '\\';
}

}  // namespace

std::string visibleText(std::string_view text) {
  std::string shown;
  shown.reserve(text.size());
  for (std::size_t at = 0; at < text.size();) {
    const auto byte = static_cast<std::uint8_t>(text[at]);
    if (isPrintableAscii(byte)) {
      shown += text[at++];
    } else if (const std::size_t length = printableCharacterAt(text, at); length > 0) {
      shown += text.substr(at, length);
      at += length;
    } else {
      // Only one byte is consumed, so in E2 41 the A is read afresh and still shown.
      appendEscaped(shown, byte);
      ++at;
    }
  }
  return shown;
}

}  // namespace vemra::platform
