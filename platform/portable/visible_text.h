// Outside text (a folder, a file name, TERM, an error text) made fit to quote in a message: no
// byte of it can command the terminal the message reaches.
#pragma once

#include <string>
#include <string_view>

namespace vemra::platform {

// `text` with every byte a terminal could act on written out as an escape, as in C: \e for Escape,
// \n, \r, \t, \a, \b, \v and \f, \\ for the backslash itself, and \xHH for the other control
// bytes, DEL, the C1 controls (also in UTF-8) and each byte that is not part of a valid UTF-8
// character. Printable ASCII and valid UTF-8 characters from U+00A0 on stand as they are.
std::string visibleText(std::string_view text);

}  // namespace vemra::platform
