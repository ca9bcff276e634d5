// The colours of the PC text screen on a curses terminal: a colour pair for each of the 16
// foreground and 8 background colours, the blink attribute, and the border colour. With 16
// terminal colours the bright ones are colours 8-15; with 8, bright foregrounds are bold.
#pragma once

#include <curses.h>

#include <cstdint>

namespace vemra::platform {

struct CellStyle {
  short pair = 0;
  attr_t attributes = A_NORMAL;
  bool blank = false;  // the glyph is drawn as a blank: its colour pair is not available
};

class Palette {
 public:
  // Defines the colour pairs; call after curses has started on the terminal.
  Palette();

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
};

}  // namespace vemra::platform
