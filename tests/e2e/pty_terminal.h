// A program running on a pseudo-terminal of 80 by 25, read back through the libvterm terminal
// emulator: what a user would see on the screen, plus the raw bytes, the terminal modes and the
// way the process ended.
#pragma once

#include <sys/types.h>
#include <termios.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <iosfwd>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

struct VTerm;
struct VTermScreen;

namespace vemra::e2e {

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
  // Standard error a pipe whose reading end is closed before the program starts: every write to
  // it fails with EPIPE, and raises SIGPIPE unless the program ignores it.
  bool standardErrorReaderGone = false;
};

// One character cell as the emulator shows it. Colours are PC colour numbers 0-15 (1 blue,
// 4 red, 11 light cyan, 14 yellow, ...); the terminal's default colours count as 7 on 0.
struct ScreenCell {
  std::u32string text;  // a blank cell reads as one space
  int foreground = 7;
  int background = 0;
  bool blink = false;
  bool bold = false;
};

struct CursorPosition {
  int row = 1;     // 1 to 25
  int column = 1;  // 1 to 80
  bool operator==(const CursorPosition&) const = default;
};

struct ProcessEnd {
  enum class Kind { Exited, Signalled };
  Kind kind = Kind::Exited;
  int value = 0;  // the exit status or the signal number

  static ProcessEnd exited(int status) { return {Kind::Exited, status}; }
  static ProcessEnd signalled(int signal) { return {Kind::Signalled, signal}; }
  bool operator==(const ProcessEnd&) const = default;
};
std::ostream& operator<<(std::ostream& out, const ProcessEnd& end);

class PtyTerminal {
 public:
  static constexpr int kRows = 25;
  static constexpr int kColumns = 80;

  explicit PtyTerminal(const LaunchOptions& options);
  ~PtyTerminal();
  PtyTerminal(const PtyTerminal&) = delete;
  PtyTerminal& operator=(const PtyTerminal&) = delete;

  // Types bytes at the terminal, as the keyboard would.
  void send(std::string_view bytes);

  // Reads the program's output until the predicate holds or the time is up; true when it holds.
  // Returns early once the program has ended and its last output has been read.
  bool waitUntil(const std::function<bool()>& holds, std::chrono::milliseconds timeout = kPatience);
  // Waits until `utf8` stands on the screen from row, column on.
  bool waitForText(int row, int column, std::string_view utf8,
                   std::chrono::milliseconds timeout = kPatience);
  // Reads whatever output arrives within `period`: for checking that something does not happen.
  void pumpFor(std::chrono::milliseconds period);

  // Rows and columns count from 1.
  ScreenCell cell(int row, int column) const;
  // The row as UTF-8, trailing blanks removed.
  std::string rowText(int row) const;
  // `length` cells from row, column on, as UTF-8, blanks kept.
  std::string textAt(int row, int column, int length) const;
  // Every row, numbered: for failure messages.
  std::string screenDump() const;
  // Whether no cell holds anything but a blank.
  bool screenIsBlank() const;

  const std::string& rawOutput() const { return rawOutput_; }
  bool altScreen() const { return altScreen_; }
  bool cursorVisible() const { return cursorVisible_; }
  CursorPosition cursor() const;
  // The modes of the terminal the program runs on, as the program left them.
  termios terminalModes() const;

  // Closes the terminal's master side, as a terminal window closing would.
  void hangUp();
  void signal(int signalNumber);
  std::optional<ProcessEnd> waitForExit(std::chrono::milliseconds timeout = kPatience);
  bool running() const { return !end_.has_value(); }

 private:
  void start(const LaunchOptions& options);
  void setUpEmulator();
  // Waits for output or the end of the process until the deadline, and takes in what came.
  void pump(std::chrono::steady_clock::time_point deadline);
  void readAvailableOutput();
  void reapChild();
  void forgetFakeClockSharedMemory() const;

  pid_t child_ = -1;
  int master_ = -1;
  int slave_ = -1;            // kept open so that the modes can be read after the program has ended
  int childDescriptor_ = -1;  // a pidfd: readable when the child ends
  bool usesFakeClock_ = false;
  std::optional<ProcessEnd> end_;

  VTerm* vterm_ = nullptr;
  VTermScreen* screen_ = nullptr;
  std::string rawOutput_;
  bool altScreen_ = false;
  bool cursorVisible_ = true;
};

// UTF-32 to UTF-8, for readable comparisons and messages.
std::string toUtf8(std::u32string_view text);

}  // namespace vemra::e2e
