// A program running on an emulated terminal (80 by 25 unless told otherwise), whichever emulator
// shows it: keys typed at it, what a user would see on the screen, and the way the process ended.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "tests/support/child_process.h"
#include "tests/support/screen_readout.h"

namespace vemra::test_support {

using namespace std::chrono_literals;

// Long enough for a loaded two-core machine; a passing wait returns as soon as it holds.
inline constexpr std::chrono::milliseconds kPatience = 10s;
// How long the cells a wait looks at stay as they are, while the program goes on writing
// elsewhere (the clock of the title row ticks every second), before the wait gives up on them.
inline constexpr std::chrono::milliseconds kSettled = 3s;

// Text that a wait expects on the screen from a row and column on (counted from 1).
struct ExpectedText {
  int row = 1;
  int column = 1;
  std::string utf8;
};

struct LaunchOptions {
  std::filesystem::path program;
  std::vector<std::string> arguments;  // after argv[0], which is the program path
  std::filesystem::path workingDirectory;
  // Added to (or replacing entries of) a small fixed environment: PATH, HOME, TERM, LANG, TZ=UTC.
  std::vector<std::pair<std::string, std::string>> environment;
  // The wall clock the program sees at its start (UTC, which is also its local time zone); the
  // fake clock runs on from there, also across an exec. The monotonic clock stays real.
  std::optional<std::chrono::sys_seconds> clockStart;
  // Bytes the program reads on a pipe as its standard input instead of the terminal; the pipe is
  // closed after them.
  std::optional<std::string> standardInput;
  // A file that takes the program's standard output instead of the terminal.
  std::optional<std::filesystem::path> standardOutput;
  // Standard output a pipe whose reading end is closed before the program starts, as for
  // standard error below.
  bool standardOutputReaderGone = false;
  // Standard error a pipe whose reading end is closed before the program starts: every write to
  // it fails with EPIPE, and raises SIGPIPE unless the program ignores it.
  bool standardErrorReaderGone = false;
  // A file that takes the program's standard error instead of the terminal.
  std::optional<std::filesystem::path> standardError;
  // The terminal's size.
  int rows = 25;
  int columns = 80;
};

// The whole environment the program starts in.
Environment launchEnvironment(const LaunchOptions& options);

class ProgramOnTerminal {
 public:
  // The default size.
  static constexpr int kRows = 25;
  static constexpr int kColumns = 80;

  virtual ~ProgramOnTerminal() = default;

  // Types bytes at the terminal, as the keyboard would.
  virtual void send(std::string_view bytes) = 0;
  // Changes the terminal's size, as a window being resized would (the program gets SIGWINCH).
  virtual void resize(int rows, int columns) = 0;
  // Reads the program's output until the predicate holds or the time is up; true when it holds.
  // Returns early once the program has ended and its last output has been read.
  virtual bool waitUntil(const std::function<bool()>& holds,
                         std::chrono::milliseconds timeout = kPatience) = 0;
  // Reads whatever output arrives within `period`: for checking that something does not happen.
  virtual void pumpFor(std::chrono::milliseconds period) = 0;
  virtual std::optional<ProcessEnd> waitForExit(std::chrono::milliseconds timeout = kPatience) = 0;
  virtual bool running() const = 0;
  virtual void signal(int signalNumber) = 0;
  // The program's process id: after an exec, the started program's.
  virtual pid_t pid() const = 0;
  virtual bool cursorVisible() const = 0;
  // The screen as the emulator showed it when output was last read.
  virtual const ScreenReadout& screen() const = 0;

  // Waits until every expected text stands on the screen. Empty when they do; otherwise what
  // was waited for (`what`), how long and why the wait ended (the time was up, the program
  // ended, or the screen settled on something else), and each expected text beside what the
  // screen shows there. The wait ends early once the expected texts' cells have stayed as they
  // are for `settled` while the screen changed elsewhere, over a second at least.
  std::string waitForTexts(std::string_view what, const std::vector<ExpectedText>& expected,
                           std::chrono::milliseconds timeout = kPatience,
                           std::chrono::milliseconds settled = kSettled);

  int rows() const { return screen().rows(); }
  int columns() const { return screen().columns(); }
  // Rows and columns count from 1.
  ScreenCell cell(int row, int column) const { return screen().cell(row, column); }
  // The row as UTF-8, trailing blanks removed.
  std::string rowText(int row) const { return screen().rowText(row); }
  // `length` cells from row, column on, as UTF-8, blanks kept.
  std::string textAt(int row, int column, int length) const {
    return screen().textAt(row, column, length);
  }
  // Every row, numbered: for failure messages.
  std::string screenDump() const { return screen().screenDump(); }
  // Whether no cell holds anything but a blank.
  bool screenIsBlank() const { return screen().screenIsBlank(); }
  CursorPosition cursor() const { return screen().cursor(); }
};

// The emulators a test can run a program on.
enum class Emulator { Libvterm, Tmux };
std::unique_ptr<ProgramOnTerminal> startOn(Emulator emulator, const LaunchOptions& options);
std::string emulatorName(Emulator emulator);
// The emulator by name where googletest shows a test's parameter.
inline void PrintTo(Emulator emulator, std::ostream* out) {
  *out << emulatorName(emulator);
}

}  // namespace vemra::test_support
