/*
 * Checks how code page 437 bytes become glyphs a terminal can draw, in a UTF-8 locale and in the C
 * locale. Each glyph test selects its locale first, then builds TerminalGlyphs from a string of
 * key and byte pairs and looks bytes up with of(). The result holds a character and a flag telling
 * whether it is a key of the line-drawing set. The last test needs neither locale nor table, as it
 * calls asciiStandIn directly.
 */
#include "platform/terminal/terminal_glyphs.h"

#include <gtest/gtest.h>

#include <clocale>
#include <string>
#include <string_view>

#include "platform/portable/cp437.h"

namespace vemra::platform {
namespace {

// xterm's line-drawing set: every key drawn by the same byte in the alternate character set.
constexpr std::string_view kXtermLineDrawing =
    "``aaffggiijjkkllmmnnooppqqrrssttuuvvwwxxyyzz{{||}}~~";

class TerminalGlyphsTest : public ::testing::Test {
 protected:
  // The locale is shared by the whole process, so a test's choice would otherwise carry over into
  // later ones.
  void TearDown() override { std::setlocale(LC_CTYPE, "C"); }
  static void useLocale(const char* name) { ASSERT_NE(std::setlocale(LC_CTYPE, name), nullptr); }
};

TEST_F(TerminalGlyphsTest, AUtf8LocaleGetsEveryGlyphAsItsUnicodeCharacter) {
  useLocale("C.UTF-8");
  const TerminalGlyphs glyphs(kXtermLineDrawing);
  EXPECT_TRUE(glyphs.allUnicode());
  // The counter is an int because a std::uint8_t would wrap from 255 to 0 and the loop would not
  // end.
  for (int byte = 0; byte < 256; ++byte) {
    const auto cp437 = static_cast<std::uint8_t>(byte);
    EXPECT_EQ(glyphs.of(cp437), (TerminalGlyph{static_cast<wchar_t>(unicodeFromCp437(cp437))}))
        << byte;
  }
}

TEST_F(TerminalGlyphsTest, TheCLocaleGetsLineDrawingOrPrintableAsciiOnly) {
  useLocale("C");
  const TerminalGlyphs glyphs(kXtermLineDrawing);
  EXPECT_FALSE(glyphs.allUnicode());
  for (int byte = 0; byte < 256; ++byte) {
    const TerminalGlyph glyph = glyphs.of(static_cast<std::uint8_t>(byte));
    if (glyph.lineDrawing) {
      EXPECT_NE(kXtermLineDrawing.find(static_cast<char>(glyph.character)), std::string::npos)
          << byte;
    } else {
      EXPECT_TRUE(glyph.character >= L' ' && glyph.character <= L'~') << byte;
    }
  }
}

TEST_F(TerminalGlyphsTest, KnownGlyphsInTheCLocale) {
  useLocale("C");
  const TerminalGlyphs glyphs(kXtermLineDrawing);
  struct Case {
    std::uint8_t cp437;
    TerminalGlyph shown;
  };
  // 0xC4, a single horizontal line, has the key q, while 0xCD, a double one, has no key in the set
  // and falls back to a plain '='.
  const Case cases[] = {
      {'A', {L'A', false}},  {0x00, {L' ', false}}, {0xFF, {L' ', false}}, {0xC4, {L'q', true}},
      {0xB3, {L'x', true}},  {0xDA, {L'l', true}},  {0xC5, {L'n', true}},  {0xB1, {L'a', true}},
      {0xF8, {L'f', true}},  {0xCD, {L'=', false}}, {0xBA, {L'|', false}}, {0xC9, {L'+', false}},
      {0xDB, {L'#', false}}, {0xB0, {L'#', false}}, {0x82, {L'e', false}}, {0x9A, {L'U', false}},
      {0xFB, {L'v', false}}, {0x1A, {L'>', false}}, {0x7F, {L'^', false}}, {0x01, {L'o', false}},
      {0xE1, {L'B', false}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(glyphs.of(c.cp437), c.shown) << "byte " << int{c.cp437};
  }
}

TEST_F(TerminalGlyphsTest, ALineDrawingGlyphTheTerminalDrawsWithAC1ByteGetsItsStandIn) {
  useLocale("C");
  // The horizontal line drawn by byte 0x84, the vertical one by 0xB3.
  const TerminalGlyphs glyphs("q\x84x\xb3");
  // q is paired with 0x84, which lies in the C1 range 0x80 to 0x9F, so '-' is shown instead.
  EXPECT_EQ(glyphs.of(0xC4), (TerminalGlyph{L'-', false}));
  // 0xB3 lies above that range, so the key x is kept.
  EXPECT_EQ(glyphs.of(0xB3), (TerminalGlyph{L'x', true}));
  EXPECT_EQ(glyphs.of(0xDA), (TerminalGlyph{L'+', false})) << "not in this terminal's set";
}

TEST_F(TerminalGlyphsTest, EveryByteHasAPrintableAsciiStandIn) {
  for (int byte = 0; byte < 256; ++byte) {
    const char standIn = asciiStandIn(static_cast<std::uint8_t>(byte));
    EXPECT_TRUE(standIn >= ' ' && standIn <= '~') << byte;
  }
  EXPECT_EQ(asciiStandIn('z'), 'z');
}

}  // namespace
}  // namespace vemra::platform
