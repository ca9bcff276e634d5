/*
 * Turns a DOS path into a Linux path below a root directory picked from the environment. The path
 * is first cut into parts, then walked from the root down, each part looked up in the directory
 * reached so far. The file system is only read, and the result may name nothing that exists.
 */
#include "platform/system/drive.h"

#include <algorithm>
#include <cstdlib>
#include <optional>
#include <string>
#include <system_error>
#include <vector>

#include "platform/portable/ascii_case.h"

namespace vemra::platform {

namespace {

bool isSeparator(char c) {
  return c == '\\' || c == '/';
}

// The parts are views into the caller's text, which must outlive them.
std::vector<std::string_view> splitDosPath(std::string_view dosPath) {
  // A drive letter names the current drive, the only one there is.
  if (dosPath.size() >= 2 && dosPath[1] == ':') {
    dosPath.remove_prefix(2);
  }
  std::vector<std::string_view> parts;
  while (!dosPath.empty()) {
    const auto end = std::ranges::find_if(dosPath, isSeparator);
    const auto length = static_cast<std::size_t>(end - dosPath.begin());
    // Leading, doubled and trailing separators give empty parts, which are dropped: "\dir\\file"
    // yields "dir" and "file".
    if (length > 0) {
      parts.push_back(dosPath.substr(0, length));
    }
    // The last part has no separator after it: for "file", length + 1 is 5 but only 4 characters
    // remain, and removing more than that is undefined.
    dosPath.remove_prefix(std::min(length + 1, dosPath.size()));
  }
  return parts;
}

// The entry of `directory` whose name is `part` without regard to case; an exact match wins.
std::optional<std::filesystem::path> matchingEntry(const std::filesystem::path& directory,
                                                   std::string_view part) {
  std::error_code error;
  if (std::filesystem::exists(directory / part, error)) {
    return directory / part;
  }
  std::filesystem::directory_iterator entries(directory, error);
  if (error) {
    return std::nullopt;
  }
  // Directory order is unspecified, so among names that differ only in case any may be found
  // first.
  for (const auto& entry : entries) {
    if (equalIgnoringCase(entry.path().filename().string(), part)) {
      return entry.path();
    }
  }
  return std::nullopt;
}

}  // namespace

Drive::Drive(std::filesystem::path root) : root_(std::move(root)) {}

Drive Drive::fromEnvironment() {
  return Drive(chooseRoot(std::getenv("VEMRA_DRIVE"), std::getenv("HOME")));
}

std::filesystem::path Drive::chooseRoot(const char* vemraDrive, const char* home) {
  for (const char* root : {vemraDrive, home}) {
    if (root != nullptr && *root != '\0') {
      return root;
    }
  }
  return "/";
}

std::filesystem::path Drive::complete(std::string_view dosPath) const {
  std::filesystem::path path = root_;
  int depthBelowRoot = 0;
  bool matching = true;
  for (std::string_view part : splitDosPath(dosPath)) {
    if (part == ".") {
      continue;
    }
    if (part == "..") {
      // Never above the root of the drive.
      if (depthBelowRoot > 0) {
        // With the depth count, "\a\..\..\b" ends at b in the root.
        path = path.parent_path();
        --depthBelowRoot;
      }
      continue;
    }
    std::optional<std::filesystem::path> entry;
    // After a part without a match, the parts below it are appended without a lookup.
    if (matching) {
      entry = matchingEntry(path, part);
    }
    matching = entry.has_value();
    path = entry ? *entry : path / part;
    ++depthBelowRoot;
  }
  return path;
}

}  // namespace vemra::platform
