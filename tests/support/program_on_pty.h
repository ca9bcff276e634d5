// A program running on a pseudo-terminal (80 by 25 unless told otherwise), read back through a
// terminal emulator: what a user would see on the screen, plus the raw bytes, the terminal modes
// and the way the process ended.
#pragma once

#include <termios.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "tests/support/child_process.h"
#include "tests/support/watched_pty.h"

namespace vemra::test_support {

using namespace std::chrono_literals;

// Long enough for a loaded two-core machine; a passing wait returns as soon as it holds.
inline constexpr std::chrono::milliseconds kPatience = 10s;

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

class ProgramOnPty {
 public:
  // The default size.
  static constexpr int kRows = 25;
  static constexpr int kColumns = 80;

  explicit ProgramOnPty(const LaunchOptions& options);
  ~ProgramOnPty();
  ProgramOnPty(const ProgramOnPty&) = delete;
  ProgramOnPty& operator=(const ProgramOnPty&) = delete;

  // Types bytes at the terminal, as the keyboard would.
  void send(std::string_view bytes) { terminal_.send(bytes); }
  // Writes bytes to the screen as another program on the same terminal would: a shell while the
  // program is stopped.
  void writeAsAnotherProgram(std::string_view bytes);
  // Changes the terminal's size, as a window being resized would (the program gets SIGWINCH).
  void resize(int rows, int columns);
  int rows() const { return screen().rows(); }
  int columns() const { return screen().columns(); }

  // Reads the program's output until the predicate holds or the time is up; true when it holds.
  // Returns early once the program has ended and its last output has been read.
  bool waitUntil(const std::function<bool()>& holds, std::chrono::milliseconds timeout = kPatience);
  // Waits until `utf8` stands on the screen from row, column on.
  bool waitForText(int row, int column, std::string_view utf8,
                   std::chrono::milliseconds timeout = kPatience);
  // Reads whatever output arrives within `period`: for checking that something does not happen.
  void pumpFor(std::chrono::milliseconds period);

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

  const std::string& rawOutput() const { return terminal_.everything(); }
  bool altScreen() const { return screen().altScreen(); }
  bool cursorVisible() const { return screen().cursorVisible(); }
  // As VTERM_PROP_CURSORSHAPE: 1 block (also the terminal's own, after a reset), 2 underline.
  int cursorShape() const { return screen().cursorShape(); }
  CursorPosition cursor() const { return screen().cursor(); }
  // The modes of the terminal the program runs on, as the program left them.
  termios terminalModes() const { return terminal_.pty().modes(); }

  // Closes the terminal's master side, as a terminal window closing would.
  void hangUp() { terminal_.pty().hangUp(); }
  void signal(int signalNumber) { child_->signal(signalNumber); }
  std::optional<ProcessEnd> waitForExit(std::chrono::milliseconds timeout = kPatience);
  bool running() const { return !end_.has_value(); }
  // The program's process id: after an exec, the started program's.
  pid_t pid() const { return child_->pid(); }

 private:
  const VtermScreen& screen() const { return terminal_.screen(); }
  // Waits for output or the end of the process until the deadline, and takes in what came.
  void pump(std::chrono::steady_clock::time_point deadline);
  void reapChild();

  WatchedPty terminal_;
  std::optional<ChildProcess> child_;
  bool usesFakeClock_ = false;
  std::optional<ProcessEnd> end_;
};

}  // namespace vemra::test_support
