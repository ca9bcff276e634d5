// The colours of the PC text screen on a curses terminal: a colour pair for each of the 16
// foreground and 8 background colours, the blink attribute, and the border colour. With 16
// terminal colours the bright ones are colours 8-15; with 8, bright foregrounds are bold. Without
// colours (fewer than 8, or none asked for) bright foregrounds are bold, other backgrounds than
// black reversed, and the terminal's own colours are left as they are.
#pragma once

#include <curses.h>

#include <cstdint>

namespace vemra::platform {

struct CellStyle {
  short pair = 0;
  attr_t attributes = A_NORMAL;
  bool blank = false;  // the glyph is drawn as a blank: its colour pair is not available
};

struct PaletteOptions {
  bool colours = true;         // false: no colour is ever set
  bool blinkAttribute = true;  // false: blinking is left to the caller, which sees bit 7
};

class Palette {
 public:
  // Defines the colour pairs; call after curses has started on the terminal.
  explicit Palette(PaletteOptions options = {});

  // The style of a cell with a PC attribute (bits 0-3 foreground, 4-6 background, 7 blink).
  CellStyle style(std::uint8_t attribute) const;
  // A blank in the border colour.
  CellStyle borderStyle(std::uint8_t border) const;

 private:
  enum class Depth { None, Eight, Sixteen };
  static constexpr int kBorderPairs16 = 1 + 16 * 8;

  static short pair16(int foreground, int background);
  static short pair8(int foreground, int background);
  static short cursesColour(int pcColour);
  static void definePairs16();
  static void definePairs8();
  static CellStyle withPair8(CellStyle style, int foreground, int background);
  static CellStyle withoutColours(CellStyle style, int foreground, int background);

  Depth depth_ = Depth::None;
  bool blinkAttribute_ = true;
};

}  // namespace vemra::platform
