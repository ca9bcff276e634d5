// The failures of the file operations: the one place where a system error of a file becomes the
// failure the program reports.
#pragma once

#include <system_error>

#include "console/failure.h"

namespace vemra {

// The failure kind for an error met while opening a file.
FailureKind fileOpenFailure(const std::error_code& error);

// The failure kind for an error met while reading or closing an open file.
FailureKind fileAccessFailure(const std::error_code& error);

}  // namespace vemra
