#include "platform/terminal/terminal_colours.h"

#include <array>

namespace vemra::platform {

namespace {

// The terminal colour of each PC colour 0-7: PC 1 is blue, terminal 1 is red.
constexpr std::array<std::int16_t, 8> kTerminalColourOfPc = {0, 4, 2, 6, 1, 5, 3, 7};

std::int16_t terminalColour(int pcColour) {
  return static_cast<std::int16_t>(kTerminalColourOfPc[pcColour & 0x07] + (pcColour & 0x08));
}

}  // namespace

// Sixteen colours need 8 more pairs than the 128 foreground and background pairs, for the
// bright borders, where a program could only name colours by pairs.
ColourDepth colourDepthOf(int colours, int colourPairs) {
  constexpr int kPairsFor16 = 1 + 16 * 8 + 8;
  if (colours >= 16 && colourPairs > kPairsFor16) {
    return ColourDepth::Sixteen;
  }
  return colours >= 8 ? ColourDepth::Eight : ColourDepth::None;
}

TerminalStyle PcColours::of(std::uint8_t attribute) const {
  const int foreground = attribute & 0x0F;
  const int background = (attribute >> 4) & 0x07;
  TerminalStyle style;
  style.blink = (attribute & 0x80) != 0 && blinkAttribute_;
  switch (depth_) {
    case ColourDepth::Sixteen:
      style.foreground = terminalColour(foreground);
      style.background = terminalColour(background);
      break;
    case ColourDepth::Eight:
      style.foreground = terminalColour(foreground & 0x07);
      style.background = terminalColour(background);
      style.bold = foreground >= 8;
      break;
    case ColourDepth::None:
      style.bold = foreground >= 8;
      style.reverse = background != 0;
      break;
  }
  return style;
}

TerminalStyle PcColours::border(std::uint8_t border) const {
  if (depth_ == ColourDepth::None) {
    return {};
  }
  const int colour = depth_ == ColourDepth::Sixteen ? border & 0x0F : border & 0x07;
  return {.foreground = 0, .background = terminalColour(colour)};
}

}  // namespace vemra::platform
