// The one failure type of the program: every failing operation throws it, and the run's error
// trap is the only place that catches it.
#pragma once

#include <stdexcept>
#include <string_view>

namespace vemra {

// Failure kinds, numbered as the program's users and its documentation know them.
enum class FailureKind : int {
  IllegalFunctionCall = 5,
  Overflow = 6,
  TypeMismatch = 13,
  OutOfStringSpace = 14,
  FileNotFound = 53,
  DeviceIoError = 57,
  InputPastEndOfFile = 62,
  BadFileName = 64,
  TooManyFiles = 67,
  DeviceUnavailable = 68,
  PermissionDenied = 70,
  DiskNotReady = 71,
  DiskMediaError = 72,
  PathFileAccessError = 75,
  PathNotFound = 76,
};

std::string_view failureText(FailureKind kind);

class Failure : public std::runtime_error {
 public:
  explicit Failure(FailureKind kind);
  FailureKind kind() const { return kind_; }
  int number() const { return static_cast<int>(kind_); }

 private:
  FailureKind kind_;
};

}  // namespace vemra
