// The small interfaces through which the Console reaches the machine. The real implementations
// live in platform/; tests pass fakes (tests/support/fakes/).
#pragma once

#include <array>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "platform/portable/screen_cells.h"

namespace vemra::platform {

enum class CursorMark { Hidden, Underline, Block };

// The screen's rows in screen order, from the top.
using ScreenRows = std::array<const CellRow*, kScreenRows>;

// The rows of a grid that holds them in screen order.
constexpr ScreenRows rowsOf(const CellGrid& grid) {
  ScreenRows rows{};
  for (std::size_t row = 0; row < rows.size(); ++row) {
    rows[row] = &grid[row];
  }
  return rows;
}

// What the screen shows right now. Rows and columns count from 1; the column is 1 to 81, where 81
// means the last character went into column 80 and the move to the next row is still pending.
struct ScreenView {
  ScreenRows rows;
  int cursorRow;
  int cursorColumn;
  CursorMark cursorMark;
  std::uint8_t border;
  // What may have changed since the last frame: a sink need compare only these spans with what
  // the terminal shows.
  const Damage& damage = kWholeScreen;

  // Screen row `row`, counted from 0.
  const CellRow& row(int row) const { return *rows[static_cast<std::size_t>(row)]; }
};

// Shows the screen on the terminal, a frame at a time.
class ScreenSink {
 public:
  virtual ~ScreenSink() = default;
  // A frame: the view's damage, its cursor and border shown on the terminal in one write.
  virtual void draw(const ScreenView& view) = 0;
  // Before a wait: a frame, and a bell asked for rings even when the frame sent nothing.
  virtual void flush(const ScreenView& view) = 0;
  // Rings the terminal's bell with the next frame, or at the next flush: the bells asked for
  // until then ring once.
  virtual void bell() = 0;
  // The program waits for a key with `view` drawn whole, flushed already: called once for each
  // wait, which a key ends. For a poll in a loop that is the wait's second poll, after the loop's
  // first turn found no key and drew the rest of its screen; for the line reader, its first wait.
  virtual void waitsForKey(const ScreenView& view) { static_cast<void>(view); }
  // When the sink next draws something of its own accord (a phase of cells it blinks itself),
  // for a flush then; nothing when it does not. A wait for a key ends by then; the flush that
  // draws it moves the instant on.
  virtual std::optional<std::chrono::steady_clock::time_point> nextRedraw() const {
    return std::nullopt;
  }
  // The terminal changed beneath the screen: its size may be new, or, after a stop, others used
  // it; a window change that kept the size may ask for a repaint over what another program wrote.
  // The next frame asks its size and draws everything.
  virtual void terminalChanged(bool othersUsedIt) { static_cast<void>(othersUsedIt); }
  // Whether the terminal shows something in place of the screen (a notice that it is too small):
  // a key typed then acts on nothing the user can see.
  virtual bool screenHidden() const { return false; }
};

enum class KeyEventKind {
  Key,         // text holds the PC key text: one character code, or 0 and a scan code
  None,        // no key arrived within the wait
  InputEnded,  // the keyboard is gone for good: piped input used up, or the terminal hung up
  Resized,     // the terminal's size may have changed: the wait ends with no key
  Continued,   // the program came back from a stop, during which others used the terminal
};

struct KeyEvent {
  KeyEventKind kind = KeyEventKind::None;
  std::string text;
};

// The keyboard's type-ahead buffer.
class KeySource {
 public:
  virtual ~KeySource() = default;
  // The oldest waiting key; waits at most `wait` for one when none is waiting.
  virtual KeyEvent next(std::chrono::milliseconds wait) = 0;
};

// The keyboard's lock and shift state, as the bits of the PC BIOS keyboard status byte.
class KeyboardLocks {
 public:
  virtual ~KeyboardLocks() = default;
  virtual void set(std::uint8_t lockByte) = 0;
};

// The speaker: square-wave tones that go on sounding after the call returns.
class Speaker {
 public:
  virtual ~Speaker() = default;
  // Queues a tone right after whatever is still sounding, with no gap; 0 Hz is a silent pause.
  virtual void play(int frequency_hz, std::chrono::nanoseconds length) = 0;
  // Stops whatever sounds or is queued, at once.
  virtual void silence() = 0;
};

// The local wall-clock time, to the hundredth of a second.
struct LocalTime {
  int year = 1980;
  int month = 1;  // 1 to 12
  int day = 1;    // 1 to 31
  int hour = 0;
  int minute = 0;
  int second = 0;
  int hundredths = 0;
};

class Clock {
 public:
  virtual ~Clock() = default;
  virtual LocalTime now() = 0;
  virtual std::chrono::steady_clock::time_point monotonicNow() = 0;
  // The monotonic clock to a few milliseconds, cheap enough to read at every change of the
  // screen; the precise one where there is no cheaper.
  virtual std::chrono::steady_clock::time_point coarseNow() { return monotonicNow(); }
  virtual void sleepUntil(std::chrono::steady_clock::time_point when) = 0;
};

// A file opened by DriveFiles, by the number it gave.
using FileNumber = int;

// The files of the current drive, opened for reading only and read forward from the first byte.
// Failures are thrown as std::system_error holding the errno of the reason.
class DriveFiles {
 public:
  virtual ~DriveFiles() = default;
  // Opens the file at a DOS path ("\app.txt") on the current drive. Besides the errors of
  // open(2): ENOTDIR when a folder on the way is missing, and EACCES when the name is not a
  // regular file (a folder, a FIFO, a device), which is never waited for.
  virtual FileNumber openForReading(std::string_view dosPath) = 0;
  // Puts the file's next bytes into `block` and gives their count, 0 once the end of the file is
  // reached. EBADF for a number that is not open.
  virtual std::size_t readBlock(FileNumber file, std::span<char> block) = 0;
  // Closes every open file; with none open does nothing. The first error of a close is thrown
  // after all the files are closed.
  virtual void closeAll() = 0;
};

// Leaving the machine: by handing it to another program, or by ending.
class ProcessControl {
 public:
  virtual ~ProcessControl() = default;
  // Finds the program file `name` in the current directory, with the matching rules of this
  // platform, and checks that it can be started. Throws std::system_error with the errno of the
  // reason when it cannot (ENOENT, EACCES, EMFILE, ENAMETOOLONG, ...); nothing else happens then.
  virtual std::filesystem::path locateProgram(std::string_view name) = 0;
  // Restores the terminal, stops sounds and replaces this process by the program, handing on the
  // command line and the environment. When loading fails, ends the process with status 255 after
  // the run-time error lines.
  [[noreturn]] virtual void replaceProcess(const std::filesystem::path& program) = 0;
  // Keeps a line that names the cause of the failure the run's error trap took, for standard
  // error once the terminal is put back at the end. It is written only where the machine has not
  // said why itself (a file that could not be opened, a program not found).
  virtual void noteFailure(std::string_view cause) = 0;
  // Restores the terminal, stops sounds and ends the process with `status`.
  [[noreturn]] virtual void exitProcess(int status) = 0;
  // Restores the terminal, stops sounds, writes `report` as one line to standard error and ends
  // the process with a non-zero status: the end of a failure that no error trap takes.
  [[noreturn]] virtual void abortProcess(std::string_view report) = 0;
  // As abortProcess, with `status`.
  [[noreturn]] virtual void endWith(int status, std::string_view report) = 0;
};

}  // namespace vemra::platform
