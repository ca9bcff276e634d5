// Code page 437, the character set of the PC text screen, and its Unicode equivalents.
#pragma once

#include <cstdint>
#include <optional>

namespace vemra::platform {

// The glyph that the PC shows for a byte. Every byte has one, the control codes included, so that
// no byte reaches a terminal as a control code: 0 shows as a blank, 255 as a no-break space.
char32_t unicodeFromCp437(std::uint8_t byte);

// The byte whose glyph is `character`, when code page 437 has it.
std::optional<std::uint8_t> cp437FromUnicode(char32_t character);

}  // namespace vemra::platform
