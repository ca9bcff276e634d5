// Whether the address space the process may still take holds the run's needs.
#pragma once

#include <cstddef>

namespace vemra::platform {

// What a run takes after the libraries are loaded, with room to spare: the terminal's
// description, the screen, the locale, the exceptions that report a failure.
inline constexpr std::size_t kRunHeadroom = std::size_t{2} << 20U;

// Whether `bytes` more of address space can be mapped now. Under a tight limit (ulimit -v) the
// libraries beneath cannot all report running out: the terminal library follows a null pointer,
// and the C++ runtime, whose store for the exceptions in flight was never allocated, aborts at
// the first throw. So the run looks first, and says it has no memory while it still can.
bool addressSpaceLeft(std::size_t bytes);

}  // namespace vemra::platform
