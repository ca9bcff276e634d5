/*
 * Turns the cells an emulator supplies into text, and its colours into the sixteen PC colour
 * numbers. The text methods build on one another: text gathers cells, textAt encodes them, rowText
 * trims the result, and screenDump and screenIsBlank go by rowText. Colours take a separate path:
 * an index below 16 is converted by moving bits, while a higher one becomes RGB and is matched to
 * the nearest palette entry.
 */
#include "tests/support/screen_readout.h"

#include <array>
#include <sstream>

namespace vemra::test_support {

namespace {

// The standard colours of the PC text screen, by PC colour number.
struct Rgb {
  int red, green, blue;
};
constexpr std::array<Rgb, 16> kPcPalette{{{0x00, 0x00, 0x00},
                                          {0x00, 0x00, 0xAA},
                                          {0x00, 0xAA, 0x00},
                                          {0x00, 0xAA, 0xAA},
                                          {0xAA, 0x00, 0x00},
                                          {0xAA, 0x00, 0xAA},
                                          {0xAA, 0x55, 0x00},
                                          {0xAA, 0xAA, 0xAA},
                                          {0x55, 0x55, 0x55},
                                          {0x55, 0x55, 0xFF},
                                          {0x55, 0xFF, 0x55},
                                          {0x55, 0xFF, 0xFF},
                                          {0xFF, 0x55, 0x55},
                                          {0xFF, 0x55, 0xFF},
                                          {0xFF, 0xFF, 0x55},
                                          {0xFF, 0xFF, 0xFF}}};

// The xterm palette above 15: a 6x6x6 colour cube, then 24 greys.
Rgb xtermRgb(int index) {
  // The greys run from 8 at index 232 to 238 at index 255.
  if (index >= 232) {
    const int grey = 8 + 10 * (index - 232);
    return {grey, grey, grey};
  }
  static constexpr std::array<int, 6> kLevels{0, 95, 135, 175, 215, 255};
  // The offset is a three-digit number in base 6, red first. Index 208 gives 192, digits 5, 2, 0,
  // and so the colour 255, 135, 0.
  const int cube = index - 16;
  return {kLevels[static_cast<std::size_t>(cube / 36)],
          kLevels[static_cast<std::size_t>(cube / 6 % 6)],
          kLevels[static_cast<std::size_t>(cube % 6)]};
}

// The first byte tells the length and holds the top bits; each byte after it holds six more.
// U+2502 becomes E2 94 82.
void appendUtf8(std::string& out, char32_t c) {
  if (c < 0x80) {
    out += static_cast<char>(c);
  } else if (c < 0x800) {
    out += static_cast<char>(0xC0 | (c >> 6));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    out += static_cast<char>(0xE0 | (c >> 12));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (c >> 18));
    out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  }
}

}  // namespace

// ANSI colour order is black, red, green, yellow, blue, magenta, cyan, white; the PC's is black,
// blue, green, cyan, red, magenta, brown, white: the red and blue bits trade places.
int pcColourOfIndex(int index) {
  if (index < 16) {
    // Bit 0 moves to bit 2 and bit 2 to bit 0, while green and brightness stay. Index 11, bright
    // yellow, is 8 + 2 + 1 and becomes 8 + 4 + 2 = 14.
    return ((index & 1) << 2) | (index & 2) | ((index & 4) >> 2) | (index & 8);
  }
  const Rgb rgb = xtermRgb(index);
  return pcColourOfRgb(rgb.red, rgb.green, rgb.blue);
}

int pcColourOfRgb(int red, int green, int blue) {
  int best = 0;
  // More than the largest distance between two colours, 3 * 255 * 255 = 195075, so the first
  // candidate is taken.
  int bestDistance = 1 << 30;
  for (int number = 0; number < 16; ++number) {
    const Rgb& candidate = kPcPalette[static_cast<std::size_t>(number)];
    const int dr = candidate.red - red;
    const int dg = candidate.green - green;
    const int db = candidate.blue - blue;
    const int distance = dr * dr + dg * dg + db * db;
    // On a tie the lower number stays. For 255, 135, 0 both brown (6) and light red (12) lie at 85
    // * 85 + 50 * 50 = 9725, and the result is 6.
    if (distance < bestDistance) {
      best = number;
      bestDistance = distance;
    }
  }
  return best;
}

std::string toUtf8(std::u32string_view text) {
  std::string out;
  for (char32_t c : text) {
    appendUtf8(out, c);
  }
  return out;
}

std::u32string ScreenReadout::text(int row, int column, int length) const {
  std::u32string text;
  // `length` counts cells, not characters, as a cell's text may hold several. A length past the
  // right edge is cut there; the row and the starting column are left for cell to judge.
  for (int c = column; c < column + length && c <= columns(); ++c) {
    text += cell(row, c).text;
  }
  return text;
}

std::string ScreenReadout::textAt(int row, int column, int length) const {
  return toUtf8(text(row, column, length));
}

std::string ScreenReadout::rowText(int row) const {
  std::string text = textAt(row, 1, columns());
  // In a row of blanks nothing is found, and npos + 1 wraps to 0, so the whole text goes.
  // screenIsBlank relies on that empty result.
  text.erase(text.find_last_not_of(' ') + 1);
  return text;
}

std::string ScreenReadout::screenDump() const {
  std::ostringstream out;
  out << "screen (cursor " << cursor().row << "," << cursor().column << "):\n";
  for (int row = 1; row <= rows(); ++row) {
    out << (row < 10 ? " " : "") << row << "|" << rowText(row) << "\n";
  }
  return out.str();
}

bool ScreenReadout::screenIsBlank() const {
  for (int row = 1; row <= rows(); ++row) {
    // Only the text counts: a space on a coloured background is still blank.
    if (!rowText(row).empty()) {
      return false;
    }
  }
  return true;
}

}  // namespace vemra::test_support
