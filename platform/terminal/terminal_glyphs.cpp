#include "platform/terminal/terminal_glyphs.h"

#include <langinfo.h>

#include <climits>
#include <cwchar>
#include <optional>
#include <string>

#include "platform/portable/cp437.h"

namespace vemra::platform {

namespace {

// clang-format off
constexpr std::string_view kControlStandIns =
    " oo****..oomfdd*"    // 0x00
    "><|!PS_|^v><L-^v";   // 0x10
// Indexed by the byte less 0x80: 0xE1 (ß) is entry 0x61, the second of the 0xE0 row, and gives B.
constexpr std::string_view kHighStandIns =
    "CueaaaaceeeiiiAA"    // 0x80
    "EaAooouuyOUcLYPf"    // 0x90
    "aiounNao?--%%!<>"    // 0xA0
    "###|++++++|+++++"    // 0xB0
    "++++-++++++++=++"    // 0xC0
    "+++++++++++#####"    // 0xD0
    "aBGpSsutFTOd8fen"    // 0xE0
    "=+><||/~o..vn2# ";   // 0xF0
// clang-format on
static_assert(kControlStandIns.size() == 0x20 && kHighStandIns.size() == 0x80);

// The terminfo `acsc` keys of the glyphs in the terminal's line-drawing set.
std::optional<char> lineDrawingKey(char32_t glyph) {
  switch (glyph) {
    case U'┘':
      return 'j';
    case U'┐':
      return 'k';
    case U'┌':
      return 'l';
    case U'└':
      return 'm';
    case U'┼':
      return 'n';
    case U'─':
      return 'q';
    case U'├':
      return 't';
    case U'┤':
      return 'u';
    case U'┴':
      return 'v';
    case U'┬':
      return 'w';
    case U'│':
      return 'x';
    case U'▒':
      return 'a';
    case U'°':
      return 'f';
    case U'±':
      return 'g';
    case U'≤':
      return 'y';
    case U'≥':
      return 'z';
    case U'π':
      return '{';
    case U'£':
      return '}';
    case U'·':
      return '~';
    case U'→':
      return '+';
    case U'←':
      return ',';
    case U'↑':
      return '-';
    case U'↓':
      return '.';
    default:
      return std::nullopt;
  }
}

// Box drawing and block elements: drawn with the terminal's line-drawing set before the locale's
// character set.
bool isBoxOrBlock(char32_t glyph) {
  return glyph >= U'\u2500' && glyph <= U'\u259F';
}

// An 8-bit terminal can take these bytes as control codes instead of drawing them.
bool isC1(unsigned char byte) {
  return byte >= 0x80 && byte <= 0x9F;
}

// Whether the terminal draws the key's glyph with a byte that an 8-bit terminal takes as it is.
bool lineDrawingHolds(std::string_view lineDrawingSet, char key) {
  // The set is a run of key and byte pairs, so the step is two; a last key without its byte is
  // passed over. The first pair with the key decides.
  for (std::size_t i = 0; i + 1 < lineDrawingSet.size(); i += 2) {
    if (lineDrawingSet[i] == key) {
      return !isC1(static_cast<unsigned char>(lineDrawingSet[i + 1]));
    }
  }
  return false;
}

// Whether the locale's character set has the character, written without a C1 byte.
bool localeHas(char32_t glyph) {
  // MB_LEN_MAX is room for the longest encoding of one character in any locale, and the fresh
  // state makes the answer independent of earlier calls.
  std::array<char, MB_LEN_MAX> bytes{};
  std::mbstate_t state{};
  const std::size_t length = std::wcrtomb(bytes.data(), static_cast<wchar_t>(glyph), &state);
  if (length == static_cast<std::size_t>(-1)) {
    return false;
  }
  for (std::size_t i = 0; i < length; ++i) {
    if (isC1(static_cast<unsigned char>(bytes[i]))) {
      return false;
    }
  }
  return true;
}

}  // namespace

char asciiStandIn(std::uint8_t cp437) {
  if (cp437 < 0x20) {
    return kControlStandIns[cp437];
  }
  if (cp437 == 0x7F) {
    return '^';
  }
  if (cp437 < 0x80) {
    return static_cast<char>(cp437);
  }
  return kHighStandIns[cp437 - 0x80U];
}

TerminalGlyphs::TerminalGlyphs(std::string_view lineDrawingSet)
    : allUnicode_(std::string_view(nl_langinfo(CODESET)) == "UTF-8") {
  for (int byte = 0; byte < 256; ++byte) {
    const auto cp437 = static_cast<std::uint8_t>(byte);
    const char32_t glyph = unicodeFromCp437(cp437);
    TerminalGlyph& shown = glyphs_[cp437];
    const auto key = lineDrawingKey(glyph);
    const bool inLineDrawing = key && lineDrawingHolds(lineDrawingSet, *key);
    // Printable ASCII stands for itself, and under UTF-8 so does every glyph, without a look at
    // the line-drawing set. 0x7F is outside the ASCII range tested here.
    if (allUnicode_ || (glyph >= U' ' && glyph < U'\x7F')) {
      shown = {static_cast<wchar_t>(glyph), false};
    } else if (inLineDrawing && isBoxOrBlock(glyph)) {
      // What is kept is the acsc key, not the byte paired with it; the true marks it as such.
      shown = {static_cast<wchar_t>(*key), true};
    } else if (localeHas(glyph)) {
      shown = {static_cast<wchar_t>(glyph), false};
    } else if (inLineDrawing) {
      shown = {static_cast<wchar_t>(*key), true};
    } else {
      shown = {static_cast<wchar_t>(asciiStandIn(cp437)), false};
    }
  }
}

// Adds nothing when the locale lacks the character. Unlike localeHas(), it accepts an encoding
// that contains C1 bytes.
bool appendInLocale(std::string& text, wchar_t character) {
  std::array<char, MB_LEN_MAX> bytes{};
  std::mbstate_t state{};
  const std::size_t length = std::wcrtomb(bytes.data(), character, &state);
  if (length == static_cast<std::size_t>(-1)) {
    return false;
  }
  text.append(bytes.data(), length);
  return true;
}

bool inLocale(wchar_t character) {
  std::string ignored;
  return appendInLocale(ignored, character);
}

}  // namespace vemra::platform
