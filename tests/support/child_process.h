// A program started on a pseudo-terminal as its controlling terminal, in an environment and a
// working directory of the test's choosing, and the way it ended.
#pragma once

#include <sys/resource.h>
#include <sys/types.h>

#include <filesystem>
#include <iosfwd>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace vemra::test_support {

// Variable name to value.
using Environment = std::map<std::string, std::string>;
// The environment this process runs in.
Environment inheritedEnvironment();

struct ProgramStart {
  std::filesystem::path program;
  std::vector<std::string> arguments;  // after argv[0], which is the program path
  std::filesystem::path workingDirectory;
  Environment environment;
  // Becomes the controlling terminal; standard input, output and error too, unless other
  // descriptors are given.
  int terminal = -1;
  int standardInput = -1;
  int standardOutput = -1;
  int standardError = -1;
};

struct ProcessEnd {
  enum class Kind { Exited, Signalled };
  Kind kind = Kind::Exited;
  int value = 0;  // the exit status or the signal number

  static ProcessEnd exited(int status) { return {Kind::Exited, status}; }
  static ProcessEnd signalled(int signal) { return {Kind::Signalled, signal}; }
  static ProcessEnd fromWaitStatus(int status);
  bool operator==(const ProcessEnd&) const = default;
};
std::ostream& operator<<(std::ostream& out, const ProcessEnd& end);

class ChildProcess {
 public:
  // Forks and executes; the program's signal dispositions and mask are the defaults, and it has
  // no descriptors but 0, 1 and 2. Exit status 126: no such working directory; 127: no exec.
  explicit ChildProcess(const ProgramStart& start);
  // Kills (SIGKILL) and reaps a program that is still running.
  ~ChildProcess();
  ChildProcess(const ChildProcess&) = delete;
  ChildProcess& operator=(const ChildProcess&) = delete;

  pid_t pid() const { return pid_; }
  // Becomes readable when the program ends (a pidfd); -1 when the kernel has none.
  int endDescriptor() const { return endDescriptor_; }
  bool running() const { return !status_.has_value(); }

  void signal(int signalNumber) const;
  // The wait status once the program has ended, reaping it without waiting.
  std::optional<int> pollEnd();
  // Waits for the end and returns the wait status; `usage` receives the program's resource use.
  int waitForEnd(rusage* usage = nullptr);

 private:
  pid_t pid_ = -1;
  int endDescriptor_ = -1;
  std::optional<int> status_;
};

}  // namespace vemra::test_support
