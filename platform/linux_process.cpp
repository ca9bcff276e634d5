#include "platform/linux_process.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <optional>
#include <system_error>

#include "platform/ascii_case.h"

namespace vemra::platform {

namespace {

constexpr int kExecFailureStatus = 255;
constexpr int kAbortStatus = 1;
constexpr std::string_view kExecutableExtension = ".exe";

bool endsWithIgnoringCase(std::string_view text, std::string_view end) {
  return text.size() >= end.size() && equalIgnoringCase(text.substr(text.size() - end.size()), end);
}

[[noreturn]] void failWith(int error) {
  throw std::system_error(error, std::generic_category());
}

std::vector<std::string> currentDirectoryNames() {
  std::error_code error;
  std::filesystem::directory_iterator entries(".", error);
  if (error) {
    failWith(error.value());
  }
  std::vector<std::string> names;
  for (const auto& entry : entries) {
    names.push_back(entry.path().filename().string());
  }
  return names;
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

// Opens the file for reading, as loading it would, and checks that it can be run. Only a regular
// file is opened: a FIFO would block the open until a writer came, and opening a device can act
// on it. The open does not block either, should the file be swapped for a FIFO in between.
void checkStartable(const std::filesystem::path& program) {
  struct stat status {};
  if (::stat(program.c_str(), &status) != 0) {
    failWith(errno);
  }
  if (!S_ISREG(status.st_mode)) {
    failWith(EACCES);
  }
  const int fd = ::open(program.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) {
    failWith(errno);
  }
  const bool isFile = ::fstat(fd, &status) == 0 && S_ISREG(status.st_mode);
  ::close(fd);
  if (!isFile || ::access(program.c_str(), X_OK) != 0) {
    failWith(EACCES);
  }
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

}  // namespace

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
  if (name.empty() || name.find('/') != std::string_view::npos) {
    failWith(ENOENT);
  }
  const std::vector<std::string> names = currentDirectoryNames();
  std::optional<std::string> found = findName(names, name);
  if (!found && endsWithIgnoringCase(name, kExecutableExtension)) {
    found = findName(names, name.substr(0, name.size() - kExecutableExtension.size()));
  }
  if (!found) {
    failWith(ENOENT);
  }
  const std::filesystem::path program = std::filesystem::current_path() / *found;
  checkStartable(program);
  return program;
}

void LinuxProcess::leave() {
  if (!left_) {
    left_ = true;
    release_.letGo();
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
  std::_Exit(kExecFailureStatus);
}

void LinuxProcess::exitProcess(int status) {
  leave();
  std::exit(status);
}

void LinuxProcess::abortProcess(std::string_view report) {
  leave();
  // Letting go of the terminal put SIGPIPE back as it was given; no program follows this one, and
  // a standard error whose reader has gone must not turn the abort status into a signal.
  ::signal(SIGPIPE, SIG_IGN);
  writeToStandardError("vemra: " + std::string(report) + "\n");
  std::exit(kAbortStatus);
}

}  // namespace vemra::platform
