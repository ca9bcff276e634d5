/*
 * Gives each failure kind its fixed message and builds the exception from it, so that what()
 * carries the text and the stored kind the number.
 */
#include "console/failure.h"

#include <string>

namespace vemra {

std::string_view failureText(FailureKind kind) {
  // With no default here, a compiler that warns of unhandled enumerators can point out a kind
  // added without a text.
  switch (kind) {
    case FailureKind::IllegalFunctionCall: return "Illegal function call";
    case FailureKind::Overflow: return "Overflow";
    case FailureKind::TypeMismatch: return "Type mismatch";
    case FailureKind::OutOfStringSpace: return "Out of string space";
    case FailureKind::FileNotFound: return "File not found";
    case FailureKind::DeviceIoError: return "Device I/O error";
    case FailureKind::InputPastEndOfFile: return "Input past end of file";
    case FailureKind::BadFileName: return "Bad file name";
    case FailureKind::TooManyFiles: return "Too many files";
    case FailureKind::DeviceUnavailable: return "Device unavailable";
    case FailureKind::PermissionDenied: return "Permission denied";
    case FailureKind::DiskNotReady: return "Disk not ready";
    case FailureKind::DiskMediaError: return "Disk-media error";
    case FailureKind::PathFileAccessError: return "Path/File access error";
    case FailureKind::PathNotFound: return "Path not found";
  }
  // Reached only by a number cast to FailureKind that matches no enumerator.
  return "Unprintable error";
}

// The explicit copy is needed because std::runtime_error takes no string_view.
Failure::Failure(FailureKind kind)
    : std::runtime_error(std::string(failureText(kind))), kind_(kind) {}

}  // namespace vemra
