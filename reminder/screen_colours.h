// The colours the run's screens write in, how they set them, and a text written in one at a place.
#pragma once

#include <string_view>

#include "console/console.h"

namespace vemra {

// Colours as the screen numbers them; a foreground of 16 and more blinks.
namespace colour {
inline constexpr int kBlack = 0;
inline constexpr int kGreen = 2;
inline constexpr int kLightCyan = 11;
inline constexpr int kYellow = 14;
inline constexpr int kBrightWhite = 15;
inline constexpr int kBlinkingLightCyan = 11 + 16;
inline constexpr int kBlinkingLightMagenta = 13 + 16;
}  // namespace colour

// Sets the foreground and a black background: every screen of the run writes on black.
inline void setColourOnBlack(Console& console, int foreground) {
  console.setColor(foreground, colour::kBlack);
}

// Moves the cursor, sets the foreground on black, which it leaves in force, and prints the text.
inline void printInColourAt(Console& console, int row, int column, int foreground,
                            std::string_view text, PrintSeparator separator) {
  console.moveCursor(row, column);
  setColourOnBlack(console, foreground);
  console.printItem(text, separator);
}

}  // namespace vemra
