/*
 * Checks the mapping between code page 437 bytes and Unicode characters in both directions. Loops
 * over the byte range show that it can be reversed except at byte 0, while a short table pins
 * chosen glyphs, so a mapping that agrees with itself but is wrong would still fail.
 */
#include "platform/portable/cp437.h"

#include <gtest/gtest.h>

#include <set>

namespace vemra::platform {
namespace {

TEST(Cp437, EveryByteButZeroComesBackFromItsGlyph) {
  // Byte 0 is left out because its blank comes back as byte 32.
  for (int byte = 1; byte < 256; ++byte) {
    const auto glyph = unicodeFromCp437(static_cast<std::uint8_t>(byte));
    EXPECT_EQ(cp437FromUnicode(glyph), byte) << "byte " << byte;
  }
}

TEST(Cp437, NoByteShowsAsAControlCode) {
  std::set<char32_t> glyphs;
  for (int byte = 0; byte < 256; ++byte) {
    const char32_t glyph = unicodeFromCp437(static_cast<std::uint8_t>(byte));
    // U+00A0 is allowed, being the glyph of byte 0xFF.
    EXPECT_FALSE(glyph < U' ' || (glyph >= U'\x7F' && glyph < U'\xA0')) << "byte " << byte;
    glyphs.insert(glyph);
  }
  // Byte 0 shares the blank with byte 32; all others are distinct.
  EXPECT_EQ(glyphs.size(), 255U);
}

TEST(Cp437, KnownGlyphs) {
  struct Case {
    std::uint8_t byte;
    char32_t glyph;
  };
  const Case cases[] = {
      {0x00, U' '}, {0x01, U'☺'}, {0x07, U'•'}, {0x0A, U'◙'},      {0x0D, U'♪'},
      {0x1B, U'←'}, {0x1F, U'▼'}, {0x41, U'A'}, {0x7F, U'⌂'},      {0x80, U'Ç'},
      {0x9E, U'₧'}, {0xB3, U'│'}, {0xC9, U'╔'}, {0xDB, U'█'},      {0xE1, U'ß'},
      {0xEA, U'Ω'}, {0xFB, U'√'}, {0xFE, U'■'}, {0xFF, U'\u00A0'},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(unicodeFromCp437(c.byte), c.glyph) << "byte " << int{c.byte};
  }
}

TEST(Cp437, BlankIsByte32AndUnknownCharactersHaveNoByte) {
  EXPECT_EQ(cp437FromUnicode(U' '), 32);
  EXPECT_EQ(cp437FromUnicode(U'€'), std::nullopt);
  // Byte 0x1B shows as an arrow, so the control character itself has no byte.
  EXPECT_EQ(cp437FromUnicode(U'\x1B'), std::nullopt);
  EXPECT_EQ(cp437FromUnicode(U'\0'), std::nullopt);
}

}  // namespace
}  // namespace vemra::platform
