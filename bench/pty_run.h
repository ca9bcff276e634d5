// One program run on a pseudo-terminal of 80x25, watched from the master side: the bytes it
// writes, the screen they paint (through libvterm), and the process's CPU time and memory.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <cstddef>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "tests/support/child_process.h"
#include "tests/support/pty_pair.h"
#include "tests/support/vterm_screen.h"

namespace bench {

using Clock = std::chrono::steady_clock;

struct RunOptions {
  std::filesystem::path program;
  std::vector<std::string> arguments;
  // The working directory, also given to vemra as its drive (VEMRA_DRIVE).
  std::filesystem::path directory;
  // Keys go through a pipe on standard input instead of the terminal.
  bool pipedKeys = false;
  // When set, libfaketime at this path starts the wall clock at `fakeStart`.
  std::filesystem::path fakeTimeLibrary;
  std::chrono::sys_seconds fakeStart{};
  // When set, HOME for the program: where ALSA looks for its .asoundrc.
  std::filesystem::path home;
  // Feed the output to a terminal emulator, so that screen() can be asked.
  bool emulate = true;
};

struct ProcessEnd {
  int status = 0;          // as from wait4
  Clock::duration wall{};  // from just before the fork to the end
  long maxRss_kb = 0;      // ru_maxrss
  Clock::duration cpu{};   // user + system
};

class PtyRun {
 public:
  explicit PtyRun(const RunOptions& options);
  // Ends a run that is still going (SIGKILL to its own pid) and closes the terminal.
  ~PtyRun();
  PtyRun(const PtyRun&) = delete;
  PtyRun& operator=(const PtyRun&) = delete;

  pid_t pid() const { return child_->pid(); }
  Clock::time_point started() const { return started_; }
  std::size_t bytesRead() const { return bytesRead_; }

  // The text of screen row `row` (1 to 25), one character a column; glyphs outside ASCII as '?'.
  std::string row(int row) const;

  using ScreenTest = std::function<bool(const PtyRun&)>;
  // Reads output until `test` holds for the screen; the time of the read that made it hold, or
  // nothing when `timeout` passed first or the output ended.
  std::optional<Clock::time_point> waitFor(const ScreenTest& test, Clock::duration timeout);
  // Reads output for `length`, calling `onRead` with the time of each read.
  void readFor(Clock::duration length,
               const std::function<void(Clock::time_point)>& onRead = nullptr);

  // Writes keys to the terminal, or to the pipe when keys are piped; the time just before.
  Clock::time_point sendKeys(std::string_view keys);
  // Closes the pipe of piped keys: the input is used up.
  void endKeys();

  // user + system CPU time so far of all the program's threads, from /proc (nanoseconds).
  Clock::duration cpuTime() const;
  // Voluntary context switches so far of all the program's threads, from /proc: how often it
  // went to sleep, and so about how often it woke.
  long voluntarySwitches() const;
  // How many threads the program has now.
  int threadCount() const;
  // The peak resident set of the running program image (VmHWM), in kB.
  long peakRss_kb() const;

  // Reads and discards output until the program has ended, then reaps it.
  ProcessEnd waitEnd(Clock::duration timeout);

 private:
  // One read from the terminal, waiting until `until`; false when the output has ended.
  bool readOnce(Clock::time_point until);
  void forgetFakeClock() const;

  vemra::test_support::PtyPair terminal_;
  int keysPipe_ = -1;
  Clock::time_point started_;
  std::optional<vemra::test_support::ChildProcess> child_;
  bool usesFakeClock_ = false;
  bool outputEnded_ = false;
  std::size_t bytesRead_ = 0;
  std::optional<vemra::test_support::VtermScreen> screen_;
};

}  // namespace bench
