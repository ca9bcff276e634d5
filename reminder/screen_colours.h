// The colours the run's screens write in, and how they set them.
#pragma once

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

}  // namespace vemra
