/*
 * Starts one program on a new pseudo-terminal and drives it from the master side, with no thread
 * of its own. Output is read in readOnce alone, which keeps the byte count, the emulated screen
 * and the end-of-output flag in step; waitFor, readFor and waitEnd are loops round it with
 * different stopping rules. Between those calls nothing is read, so a program that writes much can
 * block until the next one. The figures taken from /proc need the process to be there still, so
 * they are asked for before waitEnd, which reaps it.
 */
#include "bench/pty_run.h"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <fstream>
#include <iterator>
#include <system_error>

#include "tests/support/libfaketime.h"

namespace bench {

namespace {

// Shared by the terminal and the emulator: if their sizes differed, the emulated screen would wrap
// and scroll otherwise than the program expects.
constexpr int kRows = 25;
constexpr int kColumns = 80;

[[noreturn]] void throwErrno(const std::string& what) {
  throw std::system_error(errno, std::generic_category(), what);
}

bool usesFakeClock(const RunOptions& options) {
  return !options.fakeTimeLibrary.empty();
}

vemra::test_support::Environment environmentFor(const RunOptions& options) {
  vemra::test_support::Environment entries = vemra::test_support::inheritedEnvironment();
  entries["TERM"] = "xterm-256color";
  entries["VEMRA_DRIVE"] = options.directory.string();
  entries.erase("LD_PRELOAD");
  if (!options.home.empty()) {
    entries["HOME"] = options.home.string();
  }
  if (usesFakeClock(options)) {
    vemra::test_support::addFakeClock(entries, options.fakeStart, options.fakeTimeLibrary);
  }
  return entries;
}

// stol skips leading blanks and stops at the first character that is no digit, so "   1234 kB"
// gives 1234.
long readLong(std::string_view text) {
  return std::stol(std::string(text));
}

Clock::duration timevalDuration(const timeval& value) {
  return std::chrono::seconds(value.tv_sec) + std::chrono::microseconds(value.tv_usec);
}

// The value of a "Name:   value kB" line of /proc/PID/status.
long statusField(const std::filesystem::path& statusFile, std::string_view name) {
  std::ifstream status(statusFile);
  std::string line;
  while (std::getline(status, line)) {
    if (line.starts_with(name) && line.size() > name.size() && line[name.size()] == ':') {
      return readLong(line.substr(name.size() + 1));
    }
  }
  return -1;
}

}  // namespace

PtyRun::PtyRun(const RunOptions& options) : terminal_(kRows, kColumns) {
  int keysRead = -1;
  if (options.pipedKeys) {
    std::array<int, 2> ends{};
    // O_CLOEXEC matters for the write end: a copy left open in the program would keep its input
    // from ending after endKeys.
    if (::pipe2(ends.data(), O_CLOEXEC) != 0) {
      throwErrno("pipe");
    }
    keysRead = ends[0];
    keysPipe_ = ends[1];
  }
  vemra::test_support::ProgramStart start{
      .program = options.program,
      .arguments = options.arguments,
      .workingDirectory = options.directory,
      .environment = environmentFor(options),
      .terminal = terminal_.programSide(),
      .standardInput = keysRead,
      .standardOutput = -1,
      .standardError = -1,
  };
  usesFakeClock_ = usesFakeClock(options);
  started_ = Clock::now();
  child_.emplace(start);
  // With the program holding the only copy of its side, the output ends when the program does.
  terminal_.closeProgramSide();
  if (keysRead >= 0) {
    ::close(keysRead);
  }
  if (options.emulate) {
    screen_.emplace(kRows, kColumns);
  }
}

PtyRun::~PtyRun() {
  if (keysPipe_ >= 0) {
    ::close(keysPipe_);
  }
  // waitEnd has already reaped the child and dropped the fake clock's state, so this is for a run
  // left before that.
  if (child_ && child_->running()) {
    child_->signal(SIGKILL);
    child_->waitForEnd();
    forgetFakeClock();
  }
}

void PtyRun::forgetFakeClock() const {
  if (usesFakeClock_) {
    vemra::test_support::forgetFakeClockState(pid());
  }
}

std::string PtyRun::row(int row) const {
  std::string text(kColumns, ' ');
  if (!screen_) {
    return text;
  }
  for (int column = 1; column <= kColumns; ++column) {
    const char32_t glyph = screen_->cell(row, column).text[0];
    if (glyph >= 0x20 && glyph < 0x7F) {
      text[static_cast<std::size_t>(column - 1)] = static_cast<char>(glyph);
    } else {
      text[static_cast<std::size_t>(column - 1)] = '?';
    }
  }
  return text;
}

// A wait that times out returns true as well, so callers compare bytesRead_ to learn whether
// anything came.
bool PtyRun::readOnce(Clock::time_point until) {
  if (outputEnded_) {
    return false;
  }
  // Rounded up: with 0.4 ms left, rounding down would ask for 0 ms, and the callers' loops would
  // spin until the deadline.
  const auto left = std::chrono::ceil<std::chrono::milliseconds>(until - Clock::now());
  if (!terminal_.waitForOutput(static_cast<int>(std::max<long>(0, left.count())))) {
    return true;
  }
  std::string output;
  // Ends at EIO: every copy of the terminal's program side is closed, so the program has ended.
  outputEnded_ = !terminal_.readAvailable(output);
  bytesRead_ += output.size();
  if (screen_) {
    screen_->show(output);
  }
  // Last bytes that come together with the end still count as a read; the next call returns false.
  return !outputEnded_ || !output.empty();
}

std::optional<Clock::time_point> PtyRun::waitFor(const ScreenTest& test, Clock::duration timeout) {
  const auto until = Clock::now() + timeout;
  // The screen may pass the test already, and then no further output need come.
  if (test(*this)) {
    return Clock::now();
  }
  while (Clock::now() < until) {
    const std::size_t before = bytesRead_;
    if (!readOnce(until)) {
      return std::nullopt;
    }
    // Without new bytes the screen is unchanged, so the test is not repeated.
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
  const auto now = Clock::now();
  if (keysPipe_ < 0) {
    terminal_.send(keys);
  } else if (::write(keysPipe_, keys.data(), keys.size()) != static_cast<ssize_t>(keys.size())) {
    throwErrno("write keys");
  }
  return now;
}

void PtyRun::endKeys() {
  if (keysPipe_ >= 0) {
    ::close(keysPipe_);
    // Keeps the destructor from closing the descriptor again, when its number might belong to
    // another file.
    keysPipe_ = -1;
  }
}

Clock::duration PtyRun::cpuTime() const {
  // The first field of each thread's schedstat: nanoseconds spent on a CPU, user and system.
  std::chrono::nanoseconds total{};
  for (const auto& task :
       std::filesystem::directory_iterator("/proc/" + std::to_string(pid()) + "/task")) {
    std::ifstream schedstat(task.path() / "schedstat");
    long long running_ns = 0;
    // A thread can end between the listing and the reading; the extraction then fails and the
    // thread adds nothing.
    if (schedstat >> running_ns) {
      total += std::chrono::nanoseconds(running_ns);
    }
  }
  return std::chrono::duration_cast<Clock::duration>(total);
}

long PtyRun::voluntarySwitches() const {
  long total = 0;
  for (const auto& task :
       std::filesystem::directory_iterator("/proc/" + std::to_string(pid()) + "/task")) {
    // statusField gives -1 when a thread has just ended, and the max keeps that out of the total.
    total += std::max(0L, statusField(task.path() / "status", "voluntary_ctxt_switches"));
  }
  return total;
}

int PtyRun::threadCount() const {
  const auto tasks =
      std::filesystem::directory_iterator("/proc/" + std::to_string(pid()) + "/task");
  return static_cast<int>(
      std::distance(std::filesystem::begin(tasks), std::filesystem::end(tasks)));
}

long PtyRun::peakRss_kb() const {
  return statusField("/proc/" + std::to_string(pid()) + "/status", "VmHWM");
}

ProcessEnd PtyRun::waitEnd(Clock::duration timeout) {
  const auto until = Clock::now() + timeout;
  while (readOnce(until) && Clock::now() < until) {
  }
  // Killed only when the time is up with the output still open; `status` then tells of the
  // SIGKILL. Once the output has ended, the program is left to finish by itself.
  if (Clock::now() >= until && !outputEnded_) {
    child_->signal(SIGKILL);
  }
  ProcessEnd end;
  rusage usage{};
  end.status = child_->waitForEnd(&usage);
  end.wall = Clock::now() - started_;
  end.maxRss_kb = usage.ru_maxrss;
  end.cpu = timevalDuration(usage.ru_utime) + timevalDuration(usage.ru_stime);
  forgetFakeClock();
  return end;
}

}  // namespace bench
