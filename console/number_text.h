// The number text form: a sign position (a blank or "-") and up to 7 significant digits, in
// fixed or exponent form.
#pragma once

#include <string>

namespace vemra {

std::string numberText(float value);

namespace internal {
// The text by the exact decimal expansion, whatever the value: the reference for the whole-number
// route numberText() takes first.
std::string numberTextByGeneralRoute(float value);
}  // namespace internal

}  // namespace vemra
