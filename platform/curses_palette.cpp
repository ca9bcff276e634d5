/*
 * Maps PC text attributes and border colours to curses colour pairs and attributes. The
 * constructor settles once how many colours are usable and defines the pairs for that depth. Later
 * lookups only compute pair numbers, with the same formulas that defined them, so both sides must
 * change together. Numbering starts at 1 because curses keeps pair 0 for the terminal's default
 * colours.
 */
#include "platform/curses_palette.h"

#include <array>

namespace vemra::platform {

namespace {

// The PC's colour numbers in the order of the curses colours: PC 1 is blue, curses 1 is red.
constexpr std::array<short, 8> kCursesColourOfPc = {COLOR_BLACK,  COLOR_BLUE, COLOR_GREEN,
                                                    COLOR_CYAN,   COLOR_RED,  COLOR_MAGENTA,
                                                    COLOR_YELLOW, COLOR_WHITE};

}  // namespace

Palette::Palette(PaletteOptions options) : blinkAttribute_(options.blinkAttribute) {
  // The order matters: start_color sets COLORS and COLOR_PAIRS, so they are read only after it. An
  // early return leaves the depth at None.
  if (!options.colours || !has_colors() || start_color() == ERR || COLORS < 8) {
    return;
  }
  depth_ = (COLORS >= 16 && COLOR_PAIRS > kBorderPairs16 + 8) ? Depth::Sixteen : Depth::Eight;
  if (depth_ == Depth::Sixteen) {
    definePairs16();
  } else {
    definePairs8();
  }
}

CellStyle Palette::style(std::uint8_t attribute) const {
  // Attribute 0x9E gives foreground 14, background 1 and blink; with sixteen colours that is pair
  // 1 + 14 + 16 = 31.
  const int foreground = attribute & 0x0F;
  const int background = (attribute >> 4) & 0x07;
  CellStyle style;
  if ((attribute & 0x80) != 0 && blinkAttribute_) {
    style.attributes |= A_BLINK;
  }
  switch (depth_) {
    case Depth::Sixteen:
      style.pair = pair16(foreground, background);
      break;
    case Depth::Eight:
      style = withPair8(style, foreground, background);
      break;
    case Depth::None:
      style = withoutColours(style, foreground, background);
      break;
  }
  return style;
}

CellStyle Palette::borderStyle(std::uint8_t border) const {
  // Cell backgrounds stop at colour 7, so bright borders have pairs of their own: border 12 uses
  // 129 + 4 = 133.
  if (depth_ == Depth::Sixteen && border >= 8) {
    return {static_cast<short>(kBorderPairs16 + border - 8), A_NORMAL, true};
  }
  return {style(static_cast<std::uint8_t>((border & 0x07) << 4)).pair, A_NORMAL, true};
}

short Palette::pair16(int foreground, int background) {
  return static_cast<short>(1 + foreground + 16 * background);
}

short Palette::pair8(int foreground, int background) {
  return static_cast<short>(1 + foreground + 8 * background);
}

short Palette::cursesColour(int pcColour) {
  // PC 12 has the low bits 4, which is curses red (1), and the bright offset makes it 9.
  return static_cast<short>(kCursesColourOfPc[pcColour & 0x07] + (pcColour >= 8 ? 8 : 0));
}

void Palette::definePairs16() {
  for (int background = 0; background < 8; ++background) {
    for (int foreground = 0; foreground < 16; ++foreground) {
      init_pair(pair16(foreground, background), cursesColour(foreground), cursesColour(background));
    }
  }
  for (int border = 8; border < 16; ++border) {
    init_pair(static_cast<short>(kBorderPairs16 + border - 8), COLOR_BLACK, cursesColour(border));
  }
}

void Palette::definePairs8() {
  for (int background = 0; background < 8; ++background) {
    for (int foreground = 0; foreground < 8; ++foreground) {
      if (pair8(foreground, background) < COLOR_PAIRS) {
        init_pair(pair8(foreground, background), cursesColour(foreground),
                  cursesColour(background));
      }
    }
  }
}

// With 64 pairs the last combination (white on white) has none; its cells show as blanks.
CellStyle Palette::withPair8(CellStyle style, int foreground, int background) {
  if (foreground >= 8) {
    style.attributes |= A_BOLD;
  }
  style.pair = pair8(foreground & 0x07, background);
  // White on white is 1 + 7 + 56 = 64, out of range when COLOR_PAIRS is 64. Pair 57, black on
  // white, keeps the background right.
  if (style.pair >= COLOR_PAIRS) {
    style.pair = pair8(0, background);
    style.blank = true;
  }
  return style;
}

CellStyle Palette::withoutColours(CellStyle style, int foreground, int background) {
  if (foreground >= 8) {
    style.attributes |= A_BOLD;
  }
  if (background != 0) {
    style.attributes |= A_REVERSE;
  }
  return style;
}

}  // namespace vemra::platform
