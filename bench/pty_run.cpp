#include "bench/pty_run.h"

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vterm.h>

#include <array>
#include <cerrno>
#include <cstring>
#include <fstream>
#include <map>
#include <sstream>
#include <stdexcept>
#include <system_error>

extern char** environ;

namespace bench {

namespace {

constexpr int kRows = 25;
constexpr int kColumns = 80;

[[noreturn]] void throwErrno(const std::string& what) {
  throw std::system_error(errno, std::generic_category(), what);
}

std::vector<std::string> environmentFor(const RunOptions& options) {
  std::map<std::string, std::string> entries;
  for (char** entry = environ; *entry != nullptr; ++entry) {
    std::string_view text(*entry);
    const auto equals = text.find('=');
    if (equals != std::string_view::npos) {
      entries[std::string(text.substr(0, equals))] = std::string(text.substr(equals + 1));
    }
  }
  entries["TERM"] = "xterm-256color";
  entries["VEMRA_DRIVE"] = options.directory.string();
  entries.erase("LD_PRELOAD");
  if (!options.fakeTimeLibrary.empty()) {
    entries["LD_PRELOAD"] = options.fakeTimeLibrary.string();
    entries["FAKETIME"] = std::string("@").append(options.fakeStart);
    entries["FAKETIME_DONT_FAKE_MONOTONIC"] = std::string("1");
  }
  std::vector<std::string> result;
  for (const auto& [name, value] : entries) {
    result.push_back(std::string(name).append("=").append(value));
  }
  return result;
}

long readLong(std::string_view text) {
  return std::stol(std::string(text));
}

Clock::duration timevalDuration(const timeval& value) {
  return std::chrono::seconds(value.tv_sec) + std::chrono::microseconds(value.tv_usec);
}

// The value of a "Name:   value kB" line of /proc/PID/status.
long statusField(pid_t pid, std::string_view name) {
  std::ifstream status("/proc/" + std::to_string(pid) + "/status");
  std::string line;
  while (std::getline(status, line)) {
    if (line.starts_with(name) && line.size() > name.size() && line[name.size()] == ':') {
      return readLong(line.substr(name.size() + 1));
    }
  }
  return -1;
}

}  // namespace

PtyRun::PtyRun(const RunOptions& options) {
  winsize size{};
  size.ws_row = kRows;
  size.ws_col = kColumns;
  int slave = -1;
  if (::openpty(&master_, &slave, nullptr, nullptr, &size) != 0) {
    throwErrno("openpty");
  }
  ::fcntl(master_, F_SETFD, FD_CLOEXEC);
  int keysRead = -1;
  if (options.pipedKeys) {
    std::array<int, 2> ends{};
    if (::pipe2(ends.data(), O_CLOEXEC) != 0) {
      throwErrno("pipe");
    }
    keysRead = ends[0];
    keysPipe_ = ends[1];
  }

  std::vector<std::string> arguments{options.program.string()};
  arguments.insert(arguments.end(), options.arguments.begin(), options.arguments.end());
  std::vector<char*> argv;
  for (auto& argument : arguments) {
    argv.push_back(argument.data());
  }
  argv.push_back(nullptr);
  std::vector<std::string> environment = environmentFor(options);
  std::vector<char*> envp;
  for (auto& entry : environment) {
    envp.push_back(entry.data());
  }
  envp.push_back(nullptr);
  const std::string directory = options.directory.string();

  started_ = Clock::now();
  pid_ = ::fork();
  if (pid_ < 0) {
    throwErrno("fork");
  }
  if (pid_ == 0) {
    ::setsid();
    ::ioctl(slave, TIOCSCTTY, 0);
    ::dup2(options.pipedKeys ? keysRead : slave, STDIN_FILENO);
    ::dup2(slave, STDOUT_FILENO);
    ::dup2(slave, STDERR_FILENO);
    if (slave > STDERR_FILENO) {
      ::close(slave);
    }
    if (::chdir(directory.c_str()) != 0) {
      ::_exit(126);
    }
    ::execve(argv[0], argv.data(), envp.data());
    ::_exit(127);
  }
  ::close(slave);
  if (keysRead >= 0) {
    ::close(keysRead);
  }
  if (options.emulate) {
    vterm_ = vterm_new(kRows, kColumns);
    vterm_set_utf8(vterm_, 1);
    screen_ = vterm_obtain_screen(vterm_);
    vterm_screen_reset(screen_, 1);
  }
}

PtyRun::~PtyRun() {
  if (!reaped_ && pid_ > 0) {
    ::kill(pid_, SIGKILL);
    ::waitpid(pid_, nullptr, 0);
  }
  if (keysPipe_ >= 0) {
    ::close(keysPipe_);
  }
  if (master_ >= 0) {
    ::close(master_);
  }
  if (vterm_ != nullptr) {
    vterm_free(vterm_);
  }
}

std::string PtyRun::row(int row) const {
  std::string text(kColumns, ' ');
  if (screen_ == nullptr) {
    return text;
  }
  for (int column = 0; column < kColumns; ++column) {
    VTermScreenCell cell{};
    vterm_screen_get_cell(screen_, VTermPos{row - 1, column}, &cell);
    const std::uint32_t glyph = cell.chars[0];
    if (glyph >= 0x20 && glyph < 0x7F) {
      text[static_cast<std::size_t>(column)] = static_cast<char>(glyph);
    } else if (glyph != 0) {
      text[static_cast<std::size_t>(column)] = '?';
    }
  }
  return text;
}

bool PtyRun::readOnce(Clock::time_point until) {
  if (outputEnded_) {
    return false;
  }
  const auto left = std::chrono::ceil<std::chrono::milliseconds>(until - Clock::now());
  pollfd request{.fd = master_, .events = POLLIN, .revents = 0};
  const int ready = ::poll(&request, 1, static_cast<int>(std::max<long>(0, left.count())));
  if (ready < 0 && errno != EINTR) {
    throwErrno("poll");
  }
  if (ready <= 0) {
    return true;
  }
  std::array<char, 65536> buffer{};
  const ssize_t count = ::read(master_, buffer.data(), buffer.size());
  if (count <= 0) {
    // EIO: every copy of the terminal's other side is closed, so the program has ended.
    outputEnded_ = true;
    return false;
  }
  bytesRead_ += static_cast<std::size_t>(count);
  if (vterm_ != nullptr) {
    vterm_input_write(vterm_, buffer.data(), static_cast<std::size_t>(count));
  }
  return true;
}

std::optional<Clock::time_point> PtyRun::waitFor(const ScreenTest& test, Clock::duration timeout) {
  const auto until = Clock::now() + timeout;
  if (test(*this)) {
    return Clock::now();
  }
  while (Clock::now() < until) {
    const std::size_t before = bytesRead_;
    if (!readOnce(until)) {
      return std::nullopt;
    }
    if (bytesRead_ != before && test(*this)) {
      return Clock::now();
    }
  }
  return std::nullopt;
}

void PtyRun::readFor(Clock::duration length, const std::function<void(Clock::time_point)>& onRead) {
  const auto until = Clock::now() + length;
  while (Clock::now() < until) {
    const std::size_t before = bytesRead_;
    if (!readOnce(until)) {
      return;
    }
    if (onRead && bytesRead_ != before) {
      onRead(Clock::now());
    }
  }
}

Clock::time_point PtyRun::sendKeys(std::string_view keys) {
  const int fd = keysPipe_ >= 0 ? keysPipe_ : master_;
  const auto now = Clock::now();
  if (::write(fd, keys.data(), keys.size()) != static_cast<ssize_t>(keys.size())) {
    throwErrno("write keys");
  }
  return now;
}

void PtyRun::endKeys() {
  if (keysPipe_ >= 0) {
    ::close(keysPipe_);
    keysPipe_ = -1;
  }
}

Clock::duration PtyRun::cpuTime() const {
  // The first field of each thread's schedstat: nanoseconds spent on a CPU, user and system.
  std::chrono::nanoseconds total{};
  for (const auto& task :
       std::filesystem::directory_iterator("/proc/" + std::to_string(pid_) + "/task")) {
    std::ifstream schedstat(task.path() / "schedstat");
    long long running_ns = 0;
    if (schedstat >> running_ns) {
      total += std::chrono::nanoseconds(running_ns);
    }
  }
  return std::chrono::duration_cast<Clock::duration>(total);
}

long PtyRun::voluntarySwitches() const {
  return statusField(pid_, "voluntary_ctxt_switches");
}

long PtyRun::peakRss_kb() const {
  return statusField(pid_, "VmHWM");
}

ProcessEnd PtyRun::waitEnd(Clock::duration timeout) {
  const auto until = Clock::now() + timeout;
  while (readOnce(until) && Clock::now() < until) {
  }
  ProcessEnd end;
  rusage usage{};
  int options = 0;
  if (Clock::now() >= until && !outputEnded_) {
    ::kill(pid_, SIGKILL);
  }
  if (::wait4(pid_, &end.status, options, &usage) < 0) {
    throwErrno("wait4");
  }
  end.wall = Clock::now() - started_;
  reaped_ = true;
  end.maxRss_kb = usage.ru_maxrss;
  end.cpu = timevalDuration(usage.ru_utime) + timevalDuration(usage.ru_stime);
  return end;
}

}  // namespace bench
