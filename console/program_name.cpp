#include "console/program_name.h"

#include <algorithm>
#include <cerrno>

namespace vemra {

namespace {

constexpr std::size_t kMaxBaseLength = 8;
constexpr std::size_t kMaxExtensionLength = 3;
constexpr std::string_view kProgramExtension = ".EXE";

// Characters that a DOS file name cannot hold. Drive and directory separators are among them:
// programs are only started from the current directory.
bool isForbiddenCharacter(char c) {
  constexpr std::string_view kForbidden = " \"*+,./:;<=>?[\\]|";
  const auto byte = static_cast<unsigned char>(c);
  return byte < 0x20 || byte == 0x7F || kForbidden.find(c) != std::string_view::npos;
}

bool isValidPart(std::string_view part, std::size_t maxLength) {
  return part.size() <= maxLength && std::ranges::none_of(part, isForbiddenCharacter);
}

}  // namespace

std::string programFileName(std::string_view name) {
  const std::size_t dot = name.find('.');
  const std::string_view base = name.substr(0, dot);
  if (base.empty() || !isValidPart(base, kMaxBaseLength)) {
    throw Failure(FailureKind::BadFileName);
  }
  if (dot == std::string_view::npos) {
    return std::string(name) + std::string(kProgramExtension);
  }
  const std::string_view extension = name.substr(dot + 1);
  if (!isValidPart(extension, kMaxExtensionLength)) {
    throw Failure(FailureKind::BadFileName);
  }
  // "NAME." names a file without an extension: the dot is not part of the name.
  return extension.empty() ? std::string(base) : std::string(name);
}

FailureKind programStartFailure(const std::error_code& error) {
  if (error.category() != std::generic_category() && error.category() != std::system_category()) {
    return FailureKind::FileNotFound;
  }
  switch (error.value()) {
    case EACCES:
    case EPERM:
      return FailureKind::PathFileAccessError;
    case EMFILE:
    case ENFILE:
      return FailureKind::TooManyFiles;
    case ENAMETOOLONG:
      return FailureKind::BadFileName;
    default:
      return FailureKind::FileNotFound;
  }
}

}  // namespace vemra
