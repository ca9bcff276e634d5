// The number text form: a sign position (a blank or "-") and up to 7 significant digits, in
// fixed or exponent form.
#pragma once

#include <string>

namespace vemra {

std::string numberText(float value);

}  // namespace vemra
