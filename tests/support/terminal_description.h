// Terminal descriptions made for one test: xterm-256color's entry under a name of its own, with
// capabilities taken out, compiled with tic into a folder of the test's (for TERMINFO).
#pragma once

#include <filesystem>
#include <string>
#include <utility>
#include <vector>

namespace vemra::test_support {

struct BuiltDescription {
  std::string name;                 // for TERM
  std::filesystem::path directory;  // for TERMINFO
  // TERM and TERMINFO as a program's environment takes them.
  std::vector<std::pair<std::string, std::string>> environment() const {
    return {{"TERM", name}, {"TERMINFO", directory.string()}};
  }
};

// Reads the entry with `infocmp -x`, leaves out each capability named (every one must be in the
// entry) and compiles the rest with `tic -x` into folder/terminfo. Throws std::runtime_error when
// a capability is not there or a tool fails.
BuiltDescription xtermWithout(const std::filesystem::path& folder, const std::string& name,
                              const std::vector<std::string>& capabilities);

}  // namespace vemra::test_support
