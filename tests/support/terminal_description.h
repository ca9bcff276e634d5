// Terminal descriptions made for one test, compiled with tic into a folder of the test's (for
// TERMINFO): one written out whole, or xterm-256color's entry under a name of its own with
// capabilities taken out.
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

// The entry `source` (terminfo source naming `name`) compiled with `tic -x` into folder/terminfo.
// Throws std::runtime_error with tic's complaints when it fails.
BuiltDescription compiled(const std::filesystem::path& folder, const std::string& name,
                          const std::string& source);

// Reads the entry with `infocmp -x`, leaves out each capability named (every one must be in the
// entry) and compiles the rest with `tic -x` into folder/terminfo. Throws std::runtime_error when
// a capability is not there or a tool fails.
BuiltDescription xtermWithout(const std::filesystem::path& folder, const std::string& name,
                              const std::vector<std::string>& capabilities);

}  // namespace vemra::test_support
