// Code page 437 glyphs in the character set of the terminal: every glyph in a UTF-8 locale;
// otherwise the terminal's line-drawing set, the locale's own characters and printable ASCII
// stand-ins, so that no byte 0x80-0x9F (a C1 control code on an 8-bit terminal) is ever sent.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace vemra::platform {

// How one glyph is sent: a character of the locale, or, when `lineDrawing` is set, the key of a
// glyph in the terminal's line-drawing set (a terminfo `acsc` key such as 'q' for a horizontal
// line), drawn in the alternate character set.
struct TerminalGlyph {
  wchar_t character = L' ';
  bool lineDrawing = false;
  bool operator==(const TerminalGlyph&) const = default;
};

class TerminalGlyphs {
 public:
  // For the locale in force (LC_CTYPE) and a terminal whose terminfo `acsc` is `lineDrawingSet`
  // (pairs of key and the byte the terminal draws it with).
  explicit TerminalGlyphs(std::string_view lineDrawingSet);

  TerminalGlyph of(std::uint8_t cp437) const { return glyphs_[cp437]; }
  bool allUnicode() const { return allUnicode_; }

 private:
  std::array<TerminalGlyph, 256> glyphs_{};
  bool allUnicode_ = false;
};

// The printable ASCII character that stands in for a code page 437 glyph where nothing better can
// be shown: the letter without its accent, '+' for a box corner, '#' for a block.
char asciiStandIn(std::uint8_t cp437);

// Appends the character in the locale's character set; false, with nothing appended, when the
// locale has no such character.
bool appendInLocale(std::string& text, wchar_t character);
bool inLocale(wchar_t character);

}  // namespace vemra::platform
