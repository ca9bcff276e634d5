// Names of programs to start, and the failures of starting them.
#pragma once

#include <string>
#include <string_view>
#include <system_error>

#include "console/failure.h"

namespace vemra {

// Checks a DOS file name and completes it: a name without an extension gets ".EXE".
// Throws BadFileName (64) for a name that is not a valid file name.
std::string programFileName(std::string_view name);

// The failure kind for a system error met while looking for or opening a program file.
FailureKind programStartFailure(const std::error_code& error);

}  // namespace vemra
