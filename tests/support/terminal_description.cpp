/*
 * Builds terminfo entries by running the ncurses tools infocmp and tic through the shell.
 * xtermWithout lists the base entry, drops the unwanted lines, puts its own name on the rest and
 * passes the text to compiled. It then lists the built entry to check that nothing left out has
 * come back. The source, tic's messages and the compiled entry all stay in the folder the caller
 * gives.
 */
#include "tests/support/terminal_description.h"

#include <array>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <memory>
#include <set>
#include <sstream>
#include <stdexcept>

namespace vemra::test_support {

namespace {

constexpr const char* kBase = "xterm-256color";

// The command's exit status is not looked at: a command that fails yields whatever it printed,
// perhaps nothing.
std::string commandOutput(const std::string& command) {
  const std::unique_ptr<FILE, int (*)(FILE*)> pipe(::popen(command.c_str(), "r"), ::pclose);
  if (!pipe) {
    throw std::runtime_error("cannot run " + command);
  }
  std::string output;
  std::array<char, 4096> buffer{};
  for (std::size_t got; (got = std::fread(buffer.data(), 1, buffer.size(), pipe.get())) > 0;) {
    output.append(buffer.data(), got);
  }
  return output;
}

// The name of the capability a line of `infocmp -1` gives ("\tcolors#0x100," is colors).
std::string capabilityOf(const std::string& line) {
  const std::size_t start = line.find_first_not_of(" \t");
  // A string capability ends its name with '=', a number with '#' and a flag with ','. The line
  // must hold more than blanks, or substr throws.
  const std::size_t end = line.find_first_of("=#,", start);
  return line.substr(start, end - start);
}

}  // namespace

// The paths stand between single quotes in the shell command, so neither folder nor name may
// contain one.
BuiltDescription compiled(const std::filesystem::path& folder, const std::string& name,
                          const std::string& source) {
  const std::filesystem::path sourceFile = folder / (name + ".src");
  // The unnamed stream closes at the end of this statement, so the source is fully written before
  // tic reads it.
  std::ofstream(sourceFile) << source;
  const std::filesystem::path directory = folder / "terminfo";
  std::filesystem::create_directories(directory);
  const std::filesystem::path complaints = folder / (name + ".tic");
  const std::string compile = "tic -x -o '" + directory.string() + "' '" + sourceFile.string() +
                              "' >'" + complaints.string() + "' 2>&1";
  if (std::system(compile.c_str()) != 0) {
    std::ifstream text(complaints);
    throw std::runtime_error(compile +
                             " failed: " + std::string(std::istreambuf_iterator<char>(text), {}));
  }
  return {name, directory};
}

BuiltDescription xtermWithout(const std::filesystem::path& folder, const std::string& name,
                              const std::vector<std::string>& capabilities) {
  // With -1 each capability has a line of its own, which lets the loop below drop one without
  // touching its neighbours.
  const std::string entry = commandOutput(std::string("infocmp -x -1 ") + kBase);
  const std::set<std::string> leftOut(capabilities.begin(), capabilities.end());
  std::set<std::string> found;
  std::ostringstream source;
  std::istringstream lines(entry);
  for (std::string line; std::getline(lines, line);) {
    if (line.empty() || line.starts_with('#')) {
      continue;
    }
    // Capabilities are indented; the line that is not holds the entry's names. It is replaced, so
    // that the new entry goes by `name` alone.
    if (!line.starts_with('\t') && !line.starts_with(' ')) {
      source << name << "|" << kBase << " without some capabilities,\n";
      continue;
    }
    const std::string capability = capabilityOf(line);
    if (leftOut.contains(capability)) {
      found.insert(capability);
    } else {
      source << line << "\n";
    }
  }
  // A misspelt capability would otherwise leave the entry whole, and a test would pass or fail for
  // the wrong reason.
  for (const std::string& capability : leftOut) {
    if (!found.contains(capability)) {
      throw std::runtime_error(std::string(kBase) + " has no " + capability + " to leave out");
    }
  }
  const std::filesystem::path directory = compiled(folder, name, source.str()).directory;
  // tic fills in some capabilities from others (acsc from smacs): each left out must stay out.
  const std::string built =
      commandOutput("infocmp -x -1 -A '" + directory.string() + "' " + name + " 2>/dev/null");
  std::istringstream builtLines(built);
  for (std::string line; std::getline(builtLines, line);) {
    if (line.starts_with('\t') && leftOut.contains(capabilityOf(line))) {
      throw std::runtime_error("tic put " + capabilityOf(line) + " back into " + name);
    }
  }
  return {name, directory};
}

}  // namespace vemra::test_support
