#include "platform/portable/blink_mode.h"

#include <algorithm>
#include <array>

namespace vemra::platform {

namespace {

// Terminals whose blink attribute does not blink although their description has it, each with
// what it shows instead. `family` begins the TERM names of the terminal and its variants
// (rxvt-unicode-256color, alacritty-direct).
struct NonBlinkingTerminal {
  std::string_view family;
  std::string_view reason;
};

constexpr std::array kNonBlinkingTerminals{
    NonBlinkingTerminal{"rxvt-unicode", "shows blinking text still, on a bright background"},
    NonBlinkingTerminal{"alacritty", "shows blinking text as plain text"},
    // linux, linux-16color, linux2.6 and the other descriptions of the Linux console.
    NonBlinkingTerminal{"linux", "shows blinking text as a steady bar, on fbcon and in VGA text"},
};

bool knownNotToBlink(std::string_view terminalName) {
  return std::ranges::any_of(kNonBlinkingTerminals, [&](const NonBlinkingTerminal& terminal) {
    return terminalName.starts_with(terminal.family);
  });
}

}  // namespace

BlinkMode chooseBlinkMode(std::string_view terminalName, bool describedBlink,
                          std::string_view requested) {
  if (requested == "attribute") {
    return BlinkMode::Attribute;
  }
  if (requested == "soft") {
    return BlinkMode::Soft;
  }
  return describedBlink && !knownNotToBlink(terminalName) ? BlinkMode::Attribute : BlinkMode::Soft;
}

}  // namespace vemra::platform
