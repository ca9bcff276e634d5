// Whether the stack may grow as far as the run needs.
#pragma once

#include <cstddef>
#include <optional>

namespace vemra::platform {

// What the run takes of the stack, with room to spare: the terminal library's reading of a
// description takes the most, about 100 KiB.
inline constexpr std::size_t kRunStack = std::size_t{1} << 20U;

// Lets the stack of this thread, and of those started later, grow to `bytes`: a soft limit below
// them is raised. Under a lower limit the terminal library overflows the stack while the terminal
// is taken, and the process ends by SIGSEGV. Gives the hard limit when it is below `bytes`, and
// nothing is changed then.
std::optional<std::size_t> hardStackLimitBelow(std::size_t bytes);

}  // namespace vemra::platform
