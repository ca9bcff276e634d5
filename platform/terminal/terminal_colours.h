// The PC text screen's attributes as terminal attributes and terminfo colour numbers (the ANSI
// order: 1 is red, 4 blue). With 16 terminal colours the bright foregrounds are colours 8-15;
// with 8, bright foregrounds are bold. Without colours (fewer than 8, or none asked for) bright
// foregrounds are bold, backgrounds other than black reversed, and the terminal's own colours
// are left as they are. Black backgrounds are painted, not left to the terminal's default.
#pragma once

#include <cstdint>

namespace vemra::platform {

// How one cell is drawn: its colours (-1: the terminal's own) and attributes.
struct TerminalStyle {
  std::int16_t foreground = -1;
  std::int16_t background = -1;
  bool bold = false;
  bool blink = false;
  bool reverse = false;
  bool operator==(const TerminalStyle&) const = default;
};

enum class ColourDepth { None, Eight, Sixteen };

// The depth a terminal with `colours` colours and `colourPairs` pairs can show.
ColourDepth colourDepthOf(int colours, int colourPairs);

class PcColours {
 public:
  // `blinkAttribute`: blinking cells get the terminal's blink attribute; otherwise the caller
  // blinks them and sees bit 7 itself.
  PcColours(ColourDepth depth, bool blinkAttribute)
      : depth_(depth), blinkAttribute_(blinkAttribute) {}

  // The style of a cell with a PC attribute (bits 0-3 foreground, 4-6 background, 7 blink).
  TerminalStyle of(std::uint8_t attribute) const;
  // A blank in the border colour (0-15).
  TerminalStyle border(std::uint8_t border) const;
  ColourDepth depth() const { return depth_; }

 private:
  ColourDepth depth_;
  bool blinkAttribute_;
};

}  // namespace vemra::platform
