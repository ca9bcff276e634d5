// How blinking cells are made to blink: by the terminal's own blink attribute, or by the program
// itself (the soft blink), from what is known of the terminal and what the user asked for.
#pragma once

#include <string_view>

namespace vemra::platform {

enum class BlinkMode {
  Attribute,  // the terminal is asked to blink the cells
  Soft,       // the program shows the cells and blanks them in turn
};

// `requested` is VEMRA_BLINK: "attribute" or "soft" decide; any other value, and none, leave the
// choice to the terminal: the soft blink where its description (`describedBlink`) has no blink
// attribute or where `terminalName` (TERM) names a terminal known not to blink
// (blink_mode.cpp holds them, each with the reason), else the attribute.
BlinkMode chooseBlinkMode(std::string_view terminalName, bool describedBlink,
                          std::string_view requested);

}  // namespace vemra::platform
