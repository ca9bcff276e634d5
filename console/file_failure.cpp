/*
 * Translates system error codes into failure kinds: device faults go through one shared lookup
 * first, and the remaining codes are judged by whether a file was being opened or was already
 * open.
 */
#include "console/file_failure.h"

#include <cerrno>
#include <optional>

namespace vemra {

namespace {

// The kinds of device faults, which opening, reading and closing report alike.
std::optional<FailureKind> deviceFaultKind(int error) {
  // Only the number is compared, so callers must pass codes that hold errno values.
  switch (error) {
    case ETXTBSY:
    case EBUSY:
      return FailureKind::PermissionDenied;
    case ENOMEDIUM:
      return FailureKind::DiskNotReady;
    case EMEDIUMTYPE:
      return FailureKind::DiskMediaError;
    case ENXIO:
    case ENODEV:
      return FailureKind::DeviceUnavailable;
    case EIO:
      return FailureKind::DeviceIoError;
    default:
      return std::nullopt;
  }
}

}  // namespace

FailureKind fileOpenFailure(const std::error_code& error) {
  if (const auto fault = deviceFaultKind(error.value())) {
    return *fault;
  }
  switch (error.value()) {
    case ENOTDIR:
      return FailureKind::PathNotFound;
    case EACCES:
    case EPERM:
    case EISDIR:
      return FailureKind::PathFileAccessError;
    default:
      // ENOENT ends here, as does each code not named above.
      return FailureKind::FileNotFound;
  }
}

FailureKind fileAccessFailure(const std::error_code& error) {
  // Once a file is open, path errors have no kinds of their own.
  return deviceFaultKind(error.value()).value_or(FailureKind::PathFileAccessError);
}

}  // namespace vemra
