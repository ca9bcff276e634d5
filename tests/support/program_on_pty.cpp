/*
 * Runs a program on the pseudo-terminal of terminal_ and lets a test resize it, write beside it
 * and wait for what it shows. Nothing here works in the background: output is read and the
 * program's end noticed only while a test calls in. The waiting methods turn pump(), which polls
 * the terminal and the child's end descriptor, takes the output and then calls reapChild(), where
 * end_ is set.
 */
#include "tests/support/program_on_pty.h"

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <system_error>

#include "tests/support/libfaketime.h"

namespace vemra::test_support {

namespace {

using Clock = std::chrono::steady_clock;

[[noreturn]] void throwErrno(const std::string& what) {
  throw std::system_error(errno, std::generic_category(), what);
}

// A descriptor closed when it goes out of scope.
class Descriptor {
 public:
  explicit Descriptor(int fd = -1) : fd_(fd) {}
  ~Descriptor() {
    if (fd_ >= 0) {
      ::close(fd_);
    }
  }
  Descriptor(const Descriptor&) = delete;
  Descriptor& operator=(const Descriptor&) = delete;
  int get() const { return fd_; }

 private:
  int fd_;
};

// The file is opened in the test's process, so a relative path starts from the test's working
// directory and not the program's.
Descriptor outputFile(const std::optional<std::filesystem::path>& path) {
  if (!path) {
    return Descriptor{};
  }
  const int fd = ::open(path->c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) {
    throwErrno("open " + path->string());
  }
  return Descriptor{fd};
}

// The writing end of a pipe whose reader is gone before the program starts, when wanted.
Descriptor pipeWithoutReader(bool wanted) {
  std::array<int, 2> ends{-1, -1};
  if (wanted && ::pipe2(ends.data(), O_CLOEXEC) != 0) {
    throwErrno("pipe2");
  }
  if (ends[0] >= 0) {
    ::close(ends[0]);
  }
  return Descriptor{ends[1]};
}

void writeAll(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t written = ::write(fd, bytes.data(), bytes.size());
    if (written < 0 && errno == EINTR) {
      continue;
    }
    if (written < 0) {
      throwErrno("write");
    }
    // write may take only part: of 5000 bytes with 4096 taken, 904 remain for the next turn.
    bytes.remove_prefix(static_cast<std::size_t>(written));
  }
}

}  // namespace

ProgramOnPty::ProgramOnPty(const LaunchOptions& options)
    : terminal_(options.rows, options.columns) {
  std::array<int, 2> inputPipe{-1, -1};
  if (options.standardInput && ::pipe2(inputPipe.data(), O_CLOEXEC) != 0) {
    throwErrno("pipe2");
  }
  const Descriptor inputReadEnd(inputPipe[0]);
  const Descriptor inputWriteEnd(inputPipe[1]);
  const Descriptor outputWriteEnd = pipeWithoutReader(options.standardOutputReaderGone);
  const Descriptor errorWriteEnd = pipeWithoutReader(options.standardErrorReaderGone);
  const Descriptor output = outputFile(options.standardOutput);
  const Descriptor errorFile = outputFile(options.standardError);
  usesFakeClock_ = options.clockStart.has_value();
  // For output and errors a named file wins over a pipe without a reader; with neither, the value
  // is -1.
  child_.emplace(ProgramStart{
      .program = options.program,
      .arguments = options.arguments,
      .workingDirectory = options.workingDirectory,
      .environment = launchEnvironment(options),
      .terminal = terminal_.programSide(),
      .standardInput = inputReadEnd.get(),
      .standardOutput = output.get() >= 0 ? output.get() : outputWriteEnd.get(),
      .standardError = errorFile.get() >= 0 ? errorFile.get() : errorWriteEnd.get(),
  });
  if (options.standardInput) {
    // Written after the start, since a text longer than the pipe holds needs the program to read
    // it. The writing end closes as the constructor returns, which gives the program its end of
    // input.
    writeAll(inputWriteEnd.get(), *options.standardInput);
  }
}

ProgramOnPty::~ProgramOnPty() {
  // A program already seen to end was cleaned up by reapChild(). Otherwise the wait comes before
  // the clock's state is removed, so that the process is gone by then.
  if (running()) {
    child_->signal(SIGKILL);
    child_->waitForEnd();
    if (usesFakeClock_) {
      forgetFakeClockState(child_->pid());
    }
  }
}

void ProgramOnPty::writeAsAnotherProgram(std::string_view bytes) {
  writeAll(terminal_.programSide(), bytes);
}

void ProgramOnPty::suspendOutput() {
  if (::tcflow(terminal_.programSide(), TCOOFF) != 0) {
    throwErrno("tcflow");
  }
}

void ProgramOnPty::resize(int rows, int columns) {
  // Output already written was meant for the old size, so it is taken before the change.
  terminal_.takeOutput();
  terminal_.resize(rows, columns);
}

void ProgramOnPty::reapChild() {
  if (!running()) {
    return;
  }
  const std::optional<int> status = child_->pollEnd();
  if (!status) {
    return;
  }
  end_ = ProcessEnd::fromWaitStatus(*status);
  // Takes what the program wrote between the last read and its end.
  terminal_.takeOutput();
  if (usesFakeClock_) {
    forgetFakeClockState(child_->pid());
  }
}

void ProgramOnPty::pump(Clock::time_point deadline) {
  std::array<pollfd, 2> watched{};
  nfds_t count = 0;
  const int output = terminal_.pty().controllingSide();
  if (output >= 0) {
    watched[count++] = {output, POLLIN, 0};
  }
  const bool watchChild = running() && child_->endDescriptor() >= 0;
  if (watchChild) {
    watched[count++] = {child_->endDescriptor(), POLLIN, 0};
  }
  // Rounded up: 0.4 ms left becomes 1, where rounding down would give 0 and make the callers spin
  // until the deadline.
  auto wait = std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now());
  if (running() && !watchChild) {
    wait = std::min(wait, std::chrono::milliseconds{20});  // no pidfd: look at the child often
  }
  // poll takes a negative timeout as no limit, so a deadline already past must become 0.
  const int timeout = static_cast<int>(std::max<std::chrono::milliseconds::rep>(0, wait.count()));
  if (count == 0) {
    return;
  }
  if (::poll(watched.data(), count, timeout) < 0 && errno != EINTR) {
    throwErrno("poll");
  }
  terminal_.takeOutput();
  reapChild();
}

bool ProgramOnPty::waitUntil(const std::function<bool()>& holds,
                             std::chrono::milliseconds timeout) {
  const auto deadline = Clock::now() + timeout;
  for (;;) {
    if (holds()) {
      return true;
    }
    // The output still unread may fulfil the condition, so it is judged once more after the
    // program's end.
    if (!running()) {
      terminal_.takeOutput();
      return holds();
    }
    if (Clock::now() >= deadline) {
      return false;
    }
    pump(deadline);
  }
}

void ProgramOnPty::pumpFor(std::chrono::milliseconds period) {
  const auto deadline = Clock::now() + period;
  while (Clock::now() < deadline) {
    if (!running() && terminal_.pty().controllingSide() < 0) {
      return;
    }
    pump(deadline);
    if (!running()) {
      return;
    }
  }
}

std::optional<ProcessEnd> ProgramOnPty::waitForExit(std::chrono::milliseconds timeout) {
  const auto deadline = Clock::now() + timeout;
  while (running() && Clock::now() < deadline) {
    pump(deadline);
  }
  // With a timeout of 0 the loop does not pump; this still notices a program that has ended. On a
  // timeout end_ stays empty.
  reapChild();
  return end_;
}

}  // namespace vemra::test_support
