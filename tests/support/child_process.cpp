/*
 * Starts a program in a forked child on a given terminal and tracks it until its wait status is
 * collected. The constructor prepares the strings and pointers, then forks; the child rewires its
 * descriptors and signals before it execs. status_ stays empty until pollEnd or waitForEnd reaps
 * the child, and the other members go by it before they use the process id.
 */
#include "tests/support/child_process.h"

#include <sys/ioctl.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <ostream>
#include <string_view>
#include <system_error>

#include "tests/support/fake_clock_leftovers.h"

extern char** environ;

namespace vemra::test_support {

namespace {

[[noreturn]] void throwErrno(const char* what) {
  throw std::system_error(errno, std::generic_category(), what);
}

// The pointers borrow the strings' own buffers, so the vector must outlive them unchanged. The
// closing null is how execve finds the end of the list.
std::vector<char*> pointersTo(std::vector<std::string>& strings) {
  std::vector<char*> pointers;
  for (auto& s : strings) {
    pointers.push_back(s.data());
  }
  pointers.push_back(nullptr);
  return pointers;
}

// What the child does between fork and exec: only async-signal-safe calls.
[[noreturn]] void becomeProgram(int terminal, int input, int output, int error,
                                const char* directory, char* const* argv, char* const* envp) {
  ::setsid();
  ::ioctl(terminal, TIOCSCTTY, 0);
  ::dup2(input, STDIN_FILENO);
  ::dup2(output, STDOUT_FILENO);
  ::dup2(error, STDERR_FILENO);
  ::close_range(3, ~0U, 0);
  // Ignored signals and the blocked mask both survive exec, so they are reset here rather than
  // inherited from the test process.
  for (int sig : {SIGHUP, SIGINT, SIGQUIT, SIGPIPE, SIGTERM, SIGCHLD, SIGTSTP, SIGTTIN, SIGTTOU}) {
    std::signal(sig, SIG_DFL);
  }
  sigset_t none;
  sigemptyset(&none);
  ::sigprocmask(SIG_SETMASK, &none, nullptr);
  if (::chdir(directory) != 0) {
    ::_exit(126);
  }
  // Runs in the child because exec keeps the process id: this is the id the program will have.
  forgetFakeClockState(::getpid());
  ::execve(argv[0], argv, envp);
  ::_exit(127);
}

}  // namespace

Environment inheritedEnvironment() {
  Environment environment;
  for (char** entry = environ; *entry != nullptr; ++entry) {
    const std::string_view text(*entry);
    // Splits at the first equals sign only, so "A=b=c" gives A the value "b=c".
    const auto equals = text.find('=');
    if (equals != std::string_view::npos) {
      environment[std::string(text.substr(0, equals))] = std::string(text.substr(equals + 1));
    }
  }
  return environment;
}

ProcessEnd ProcessEnd::fromWaitStatus(int status) {
  return WIFSIGNALED(status) ? signalled(WTERMSIG(status)) : exited(WEXITSTATUS(status));
}

std::ostream& operator<<(std::ostream& out, const ProcessEnd& end) {
  if (end.kind == ProcessEnd::Kind::Exited) {
    return out << "exit status " << end.value;
  }
  return out << "signal " << end.value << " (" << strsignal(end.value) << ")";
}

ChildProcess::ChildProcess(const ProgramStart& start) {
  std::vector<std::string> argvStrings{start.program.string()};
  argvStrings.insert(argvStrings.end(), start.arguments.begin(), start.arguments.end());
  std::vector<std::string> envStrings;
  for (const auto& [name, value] : start.environment) {
    envStrings.push_back(name + "=" + value);
  }
  // Built before the fork, since allocating memory in the child is not async-signal-safe.
  const auto argv = pointersTo(argvStrings);
  const auto envp = pointersTo(envStrings);
  const std::string directory = start.workingDirectory.string();
  const int input = start.standardInput >= 0 ? start.standardInput : start.terminal;
  const int output = start.standardOutput >= 0 ? start.standardOutput : start.terminal;
  const int error = start.standardError >= 0 ? start.standardError : start.terminal;

  pid_ = ::fork();
  if (pid_ < 0) {
    throwErrno("fork");
  }
  if (pid_ == 0) {
    becomeProgram(start.terminal, input, output, error, directory.c_str(), argv.data(),
                  envp.data());
  }
  // The child is not yet reaped, so its id still names it even if it has already ended.
  endDescriptor_ = static_cast<int>(::syscall(SYS_pidfd_open, pid_, 0));
}

ChildProcess::~ChildProcess() {
  if (running()) {
    ::kill(pid_, SIGKILL);
    waitForEnd();
  }
  if (endDescriptor_ >= 0) {
    ::close(endDescriptor_);
  }
}

void ChildProcess::signal(int signalNumber) const {
  if (running()) {
    ::kill(pid_, signalNumber);
  }
}

std::optional<int> ChildProcess::pollEnd() {
  int status = 0;
  // With WNOHANG, waitpid gives 0 while the program runs, which leaves status_ empty.
  if (running() && ::waitpid(pid_, &status, WNOHANG) == pid_) {
    status_ = status;
  }
  return status_;
}

int ChildProcess::waitForEnd(rusage* usage) {
  // An end already reaped cannot be waited for again; `usage` is then left untouched.
  if (!running()) {
    return *status_;
  }
  int status = 0;
  rusage ignored{};
  while (::wait4(pid_, &status, 0, usage != nullptr ? usage : &ignored) < 0) {
    if (errno != EINTR) {
      throwErrno("wait4");
    }
  }
  status_ = status;
  return status;
}

}  // namespace vemra::test_support
