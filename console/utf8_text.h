// Texts from a file that may be written in UTF-8, turned into the code page 437 bytes the program
// holds its texts in.
#pragma once

#include <string>

namespace vemra {

// Shown for a character that code page 437 has no glyph for.
inline constexpr char kUtf8StandIn = '?';

// When the bytes of `text` are all valid UTF-8 and hold at least one character beyond ASCII,
// replaces each character by its code page 437 byte, or by kUtf8StandIn when code page 437 lacks
// it or its byte would act as a control code when printed. Any other text keeps its bytes.
void decodeUtf8Text(std::string& text);

}  // namespace vemra
