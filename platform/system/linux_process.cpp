#include "platform/system/linux_process.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <optional>
#include <system_error>

#include "platform/portable/ascii_case.h"
#include "platform/portable/visible_text.h"

namespace vemra::platform {

namespace {

constexpr int kExecFailureStatus = 255;
constexpr int kAbortStatus = 1;
constexpr std::string_view kExecutableExtension = ".exe";
// This program's own file, which the midnight restart starts.
constexpr std::string_view kOwnProgram = "vemra.exe";

bool endsWithIgnoringCase(std::string_view text, std::string_view end) {
  return text.size() >= end.size() && equalIgnoringCase(text.substr(text.size() - end.size()), end);
}

[[noreturn]] void failWith(int error) {
  throw std::system_error(error, std::generic_category());
}

// The name without ".exe", when it ends so; a Linux program is found under either.
std::optional<std::string_view> bareName(std::string_view name) {
  if (name.size() <= kExecutableExtension.size() ||
      !endsWithIgnoringCase(name, kExecutableExtension)) {
    return std::nullopt;
  }
  return name.substr(0, name.size() - kExecutableExtension.size());
}

// The names in the current directory; the errno of why they cannot be read, or 0.
int readCurrentDirectoryNames(std::vector<std::string>& names) {
  std::error_code error;
  std::filesystem::directory_iterator entries(".", error);
  for (; !error && entries != std::filesystem::directory_iterator(); entries.increment(error)) {
    names.push_back(entries->path().filename().string());
  }
  return error.value();
}

// The directory entry for `wanted`: the exact name first, then the name in other letter cases.
std::optional<std::string> findName(const std::vector<std::string>& names,
                                    std::string_view wanted) {
  if (std::ranges::find(names, wanted) != names.end()) {
    return std::string(wanted);
  }
  const auto similar = std::ranges::find_if(
      names, [wanted](const std::string& name) { return equalIgnoringCase(name, wanted); });
  return similar != names.end() ? std::optional(*similar) : std::nullopt;
}

// Opens the file for reading, as loading it would, and checks that it can be run; the errno of
// why it cannot, or 0. Only a regular file is opened: a FIFO would block the open until a writer
// came, and opening a device can act on it. The open does not block either, should the file be
// swapped for a FIFO in between.
int startError(const std::filesystem::path& program) {
  struct stat status {};
  if (::stat(program.c_str(), &status) != 0) {
    return errno;
  }
  if (!S_ISREG(status.st_mode)) {
    return EACCES;
  }
  const int fd = ::open(program.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) {
    return errno;
  }
  const bool isFile = ::fstat(fd, &status) == 0 && S_ISREG(status.st_mode);
  ::close(fd);
  return isFile && ::access(program.c_str(), X_OK) == 0 ? 0 : EACCES;
}

// The program file for `name` in the current directory; the errno of why it cannot be started,
// or 0. Nothing here throws: the failure is noted before it is thrown, also where no file
// descriptor is left.
int findStartable(std::string_view name, std::filesystem::path& program) {
  if (name.empty() || name.find('/') != std::string_view::npos) {
    return ENOENT;
  }
  std::vector<std::string> names;
  if (const int error = readCurrentDirectoryNames(names); error != 0) {
    return error;
  }
  std::optional<std::string> found = findName(names, name);
  if (const auto bare = bareName(name); !found && bare) {
    found = findName(names, *bare);
  }
  if (!found) {
    return ENOENT;
  }
  std::error_code error;
  program = std::filesystem::current_path(error) / *found;
  return error ? error.value() : startError(program);
}

void writeToStandardError(std::string_view text) {
  while (!text.empty()) {
    const ssize_t written = ::write(STDERR_FILENO, text.data(), text.size());
    if (written <= 0) {
      return;
    }
    text.remove_prefix(static_cast<std::size_t>(written));
  }
}

// The interpreter that a `#!` first line names; none when the file does not begin so.
std::optional<std::string> interpreterOf(const std::filesystem::path& program) {
  constexpr std::size_t kLongestFirstLine = 256;
  const int fd = ::open(program.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) {
    return std::nullopt;
  }
  std::string start(kLongestFirstLine, '\0');
  const ssize_t count = ::read(fd, start.data(), start.size());
  ::close(fd);
  start.resize(count > 0 ? static_cast<std::size_t>(count) : 0);
  if (!start.starts_with("#!")) {
    return std::nullopt;
  }
  const std::string_view line = std::string_view(start).substr(2, start.find('\n') - 2);
  const std::size_t first = line.find_first_not_of(" \t");
  if (first == std::string_view::npos) {
    return std::nullopt;
  }
  const std::string_view rest = line.substr(first);
  return std::string(rest.substr(0, rest.find_first_of(" \t")));
}

// A script whose interpreter is missing fails to load as a file of random bytes does; the
// line after the run-time error names what is missing.
std::string missingInterpreterLine(const std::filesystem::path& program, int error) {
  if (error != ENOENT) {
    return {};
  }
  const std::optional<std::string> interpreter = interpreterOf(program);
  if (!interpreter) {
    return {};
  }
  return "vemra: " + visibleText(program.string()) + " names the interpreter " +
         visibleText(*interpreter) + " in its first line, and there is no such program\n";
}

}  // namespace

std::string programNotStartedNote(std::string_view name, const std::filesystem::path& folder,
                                  int error, std::string_view fix) {
  const std::optional<std::string_view> bare = bareName(name);
  const std::string names = std::string(name) + (bare ? " or " + std::string(*bare) : "");
  const std::string where = visibleText(names + " in " + folder.string());
  if (error != ENOENT) {
    return "cannot start " + where + ": " + std::generic_category().message(error) +
           (fix.empty() ? "" : " (" + visibleText(fix) + ")");
  }
  const bool ownProgram = equalIgnoringCase(name, kOwnProgram);
  return "no " + where +
         (ownProgram ? " for the midnight restart (see MIDNIGHT in man vemra)"
                     : " (key 2 starts it from the current folder)");
}

std::string startFix(const std::filesystem::path& program, int error) {
  struct stat status {};
  if (error != EACCES || ::stat(program.c_str(), &status) != 0 || !S_ISREG(status.st_mode)) {
    return {};
  }
  const bool readable = ::access(program.c_str(), R_OK) == 0;
  const bool executable = ::access(program.c_str(), X_OK) == 0;
  if (readable == executable) {
    return readable ? std::string() : "chmod u+r,+x " + program.string();
  }
  return (readable ? "chmod +x " : "chmod u+r ") + program.string();
}

std::string_view execFailureLines(int error) {
  switch (error) {
    case ENOMEM:
      return "run-time error R6005\n- not enough memory on exec\n";
    case E2BIG:
      return "run-time error R6007\n- bad environment on exec\n";
    default:
      return "run-time error R6006\n- bad format on exec\n";
  }
}

LinuxProcess::LinuxProcess(std::vector<std::string> arguments, MachineRelease& release)
    : arguments_(std::move(arguments)), release_(release) {}

std::filesystem::path LinuxProcess::locateProgram(std::string_view name) {
  std::filesystem::path program;
  if (const int error = findStartable(name, program); error != 0) {
    std::error_code unknown;
    leavingNote_ = programNotStartedNote(name, std::filesystem::current_path(unknown), error,
                                         startFix(program, error));
    failWith(error);
  }
  return program;
}

void LinuxProcess::leave() {
  if (!left_) {
    left_ = true;
    release_.release();
  }
}

void LinuxProcess::replaceProcess(const std::filesystem::path& program) {
  leave();
  // Files this program opened are closed for the started one; standard streams stay.
  ::close_range(3, ~0U, CLOSE_RANGE_CLOEXEC);
  std::vector<std::string> argumentTexts{program.string()};
  argumentTexts.insert(argumentTexts.end(), arguments_.begin(), arguments_.end());
  std::vector<char*> argv;
  for (std::string& text : argumentTexts) {
    argv.push_back(text.data());
  }
  argv.push_back(nullptr);
  ::execv(program.c_str(), argv.data());
  const int error = errno;
  // Ignored only now, so that a started program inherits the disposition this one was given; a
  // standard error whose reader has gone must not turn the failure status into a signal.
  ::signal(SIGPIPE, SIG_IGN);
  writeToStandardError(execFailureLines(error));
  writeToStandardError(missingInterpreterLine(program, error));
  std::_Exit(kExecFailureStatus);
}

// After the terminal is put back, so that the line stays below the screen. Only an end follows,
// never another program, so ignoring SIGPIPE keeps a closed standard error from changing how the
// program ends.
void LinuxProcess::writeLeavingNote() const {
  const bool lastResort = !leavingNote_ && failureNote_ && !release_.saidWhy();
  if (leavingNote_ || lastResort) {
    ::signal(SIGPIPE, SIG_IGN);
    release_.startLine();
    writeToStandardError("vemra: " + (leavingNote_ ? *leavingNote_ : visibleText(*failureNote_)) +
                         "\n");
  }
}

void LinuxProcess::noteFailure(std::string_view cause) {
  failureNote_ = std::string(cause);
}

void LinuxProcess::exitProcess(int status) {
  leave();
  writeLeavingNote();
  std::exit(status == 0 && release_.lostOutput() ? kAbortStatus : status);
}

void LinuxProcess::abortProcess(std::string_view report) {
  endWith(kAbortStatus, report);
}

void LinuxProcess::endWith(int status, std::string_view report) {
  leave();
  // Letting go of the terminal put SIGPIPE back as it was given; no program follows this one, and
  // a standard error whose reader has gone must not turn the abort status into a signal.
  writeLeavingNote();
  ::signal(SIGPIPE, SIG_IGN);
  release_.startLine();
  writeToStandardError("vemra: " + visibleText(report) + "\n");
  std::exit(status);
}

}  // namespace vemra::platform
