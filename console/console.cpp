#include "console/console.h"

#include <algorithm>
#include <cstdlib>
#include <limits>
#include <string>
#include <system_error>

#include "console/clock_text.h"
#include "console/file_failure.h"
#include "console/line_reader.h"
#include "console/program_name.h"

namespace vemra {

namespace {
using std::chrono::milliseconds;
using SteadyTime = std::chrono::steady_clock::time_point;

// A wait with nothing to end it but a key: as long as a poll can wait.
constexpr auto kLongestWait = milliseconds(std::numeric_limits<int>::max());
// The clock's texts change at least once a second; a longer span means the wall clock was set
// back, and is cut to this.
constexpr auto kLongestClockWait = milliseconds(1000);
constexpr auto kHundredth = milliseconds(10);
// Enough for any type-ahead a user can build up, and a bound when the keys come from an endless
// pipe.
constexpr int kMostKeysDiscarded = 4096;
constexpr std::string_view kCtrlC = "\x03";
// Ctrl-C where the screen cannot be seen: the run did not finish, as after SIGINT.
constexpr int kInterruptedStatus = 130;

// From `now` to `change`, or nothing when `change` has come.
milliseconds spanUntil(const ClockInstant& change, const ClockInstant& now) {
  if (change <= now) {
    return milliseconds(0);
  }
  const bool sameDay =
      change.year == now.year && change.month == now.month && change.day == now.day;
  return sameDay ? std::min((change.hundredthOfDay - now.hundredthOfDay) * kHundredth,
                            kLongestClockWait)
                 : kLongestClockWait;
}

// The wait cut short so that it ends by `deadline`, which lies `now` or later (rounded up to the
// millisecond) or is past.
milliseconds endingBy(milliseconds wait, SteadyTime deadline, SteadyTime now) {
  if (deadline <= now) {
    return milliseconds(0);
  }
  return std::min(wait, std::chrono::ceil<milliseconds>(deadline - now));
}
}  // namespace

Console::Console(ConsolePorts ports) : ports_(ports), tones_(ports.speaker, ports.clock) {}

platform::ScreenView Console::view(platform::CursorMark mark) const {
  return {screen_.rowsInOrder(),
          screen_.cursorRow(),
          screen_.cursorColumn(),
          mark,
          static_cast<std::uint8_t>(screen_.colours().border),
          screen_.damage()};
}

// While a frame of a long pass finds the screen hidden behind a notice, the keys typed are
// dropped as at a wait, Ctrl-C leaving: the pass reads none, and the screen may show again
// before the next wait would.
void Console::screenChanged() {
  if (pacer_.due([this] { return ports_.clock.coarseNow(); })) {
    ports_.screen.draw(view());
    framed();
    dropKeysWhileHidden();
  }
}

void Console::flushScreen(platform::CursorMark mark) {
  ports_.screen.flush(view(mark));
  framed();
}

void Console::framed() {
  screen_.clearDamage();
  pacer_.framed(ports_.clock.coarseNow());
}

// A code 7 printed, or a key the line reader refuses, rings the bell as beep() does, but only
// with the next drawing: a file full of code 7 rings the terminal once a frame, not once a byte.
// While a tone sounds, what was printed is shown before the wait for its end.
void Console::ringBellsOfTheScreen(platform::CursorMark mark) {
  if (screen_.bellCount() == bellsRung_) {
    return;
  }
  bellsRung_ = screen_.bellCount();
  if (tones_.toneEndsAt() > ports_.clock.monotonicNow()) {
    flushScreen(mark);
  }
  ringBell();
}

void Console::ringBell() {
  tones_.waitForTone();
  ports_.screen.bell();
}

void Console::clearScreen() {
  // What stands on the screen reaches the terminal before it is cleared away, however soon the
  // clearing follows: a title replaced at once by an error screen is still seen to appear.
  flushScreen();
  screen_.clearScreen();
  screenChanged();
}

void Console::changeColours(std::optional<int> foreground, std::optional<int> background,
                            std::optional<int> border) {
  screen_.setColor(foreground, background, border);
  if (border) {
    screenChanged();
  }
}

void Console::moveCursor(std::optional<int> row, std::optional<int> column) {
  screen_.moveCursor(row, column);
  screenChanged();
}

void Console::printItem(std::string_view text, PrintSeparator separator) {
  screen_.printItem(text, separator);
  ringBellsOfTheScreen();
  screenChanged();
}

void Console::tabTo(int column) {
  screen_.tabTo(column);
  screenChanged();
}

void Console::printNumber(float value) {
  screen_.printNumber(value);
  screenChanged();
}

std::string Console::pollKey() {
  flushScreen();
  if (inputEnded_) {
    exitToSystem();
  }
  if (pollFoundNoKey_) {
    startWait();
  }
  platform::KeyEvent event = nextKeyEvent(pollTimeout(), platform::CursorMark::Hidden);
  firstReadingSinceWait_.reset();
  inputEnded_ = event.kind == platform::KeyEventKind::InputEnded;
  pollFoundNoKey_ = event.kind == platform::KeyEventKind::None;
  if (event.kind == platform::KeyEventKind::Key) {
    waitStarted_ = false;
    return event.text;
  }
  return std::string();
}

// A loop that polls draws a turn after each poll: by its second poll the screen of the wait is
// whole.
void Console::startWait() {
  if (!waitStarted_) {
    waitStarted_ = true;
    ports_.screen.waitsForKey(view());
  }
}

// A poll may wait for a key as long as nothing it or a reading of the clock would return can
// change: until the clock's texts change from what the run read since the last wait (at once when
// they already have), a sounding tone ends, or the screen sink draws of its own accord.
milliseconds Console::pollTimeout() {
  const platform::LocalTime now = ports_.clock.now();
  const SteadyTime steadyNow = ports_.clock.monotonicNow();
  const ClockInstant change = nextClockTextChange(firstReadingSinceWait_.value_or(now));
  milliseconds wait = spanUntil(change, clockInstant(now));
  if (tones_.toneEndsAt() > steadyNow) {
    wait = endingBy(wait, tones_.toneEndsAt(), steadyNow);
  }
  if (const auto redraw = ports_.screen.nextRedraw()) {
    wait = endingBy(wait, *redraw, steadyNow);
  }
  return wait;
}

// The line reader shows no clock: only a key, or the sink's own drawing, ends its wait. A bell it
// rang sounds before the wait.
platform::KeyEvent Console::waitForKey() {
  if (screen_.bellCount() != bellsRung_) {
    ringBellsOfTheScreen(lineCursorMark_);
    flushScreen(lineCursorMark_);
  }
  for (;;) {
    milliseconds wait = kLongestWait;
    if (const auto redraw = ports_.screen.nextRedraw()) {
      wait = endingBy(wait, *redraw, ports_.clock.monotonicNow());
    }
    platform::KeyEvent event = nextKeyEvent(wait, lineCursorMark_);
    if (event.kind != platform::KeyEventKind::None) {
      return event;
    }
    flushScreen(lineCursorMark_);  // the sink's own drawing is due
  }
}

platform::KeyEvent Console::nextKeyEvent(milliseconds wait, platform::CursorMark mark) {
  return screenTakes(ports_.keys.next(wait), mark);
}

// A change of the terminal beneath the screen is drawn at once, and a key typed while the
// screen cannot be seen is dropped, Ctrl-C leaving: either ends the wait with no key.
platform::KeyEvent Console::screenTakes(platform::KeyEvent event, platform::CursorMark mark) {
  switch (event.kind) {
    case platform::KeyEventKind::Resized:
    case platform::KeyEventKind::Continued:
      ports_.screen.terminalChanged(event.kind == platform::KeyEventKind::Continued);
      flushScreen(mark);
      return {};
    case platform::KeyEventKind::Key:
      if (!ports_.screen.screenHidden()) {
        return event;
      }
      if (event.text == kCtrlC) {
        ports_.process.endWith(kInterruptedStatus,
                               "left by Ctrl-C while the terminal was too small");
      }
      return {};
    case platform::KeyEventKind::None:
    case platform::KeyEventKind::InputEnded:
      break;
  }
  return event;
}

void Console::dropKeysWhileHidden() {
  for (int turn = 0; turn < kMostKeysDiscarded && ports_.screen.screenHidden(); ++turn) {
    platform::KeyEvent event = ports_.keys.next(milliseconds(0));
    if (event.kind == platform::KeyEventKind::None ||
        event.kind == platform::KeyEventKind::InputEnded) {
      return;
    }
    screenTakes(std::move(event), platform::CursorMark::Hidden);
  }
}

void Console::discardWaitingKeys() {
  for (int discarded = 0; discarded < kMostKeysDiscarded; ++discarded) {
    if (nextKeyEvent(milliseconds(0), platform::CursorMark::Hidden).kind !=
        platform::KeyEventKind::Key) {
      return;
    }
  }
}

// The Console as the line reader sees it.
class Console::LineReaderSide final : public LineReaderPorts {
 public:
  explicit LineReaderSide(Console& console) : console_(console) {}

  void show(platform::CursorMark mark) override {
    console_.lineCursorMark_ = mark;
    console_.flushScreen(mark);
  }
  // The line is one wait however many keys it takes, begun with the reader's first wait.
  platform::KeyEvent waitForKey() override {
    console_.startWait();
    return console_.waitForKey();
  }

 private:
  Console& console_;
};

std::string Console::readLine() {
  // A wait of its own, whatever the polls before it waited for.
  waitStarted_ = false;
  pollFoundNoKey_ = false;
  LineReaderSide lineReaderSide(*this);
  std::optional<std::string> line = vemra::readLine(screen_, lineReaderSide);
  if (!line) {
    discardWaitingKeys();
    exitToSystem();
  }
  return *line;
}

void Console::beep() {
  flushScreen();
  ringBell();
  flushScreen();
}

void Console::playTone(int frequency_hz, float ticks) {
  flushScreen();
  tones_.playTone(frequency_hz, ticks);
}

const std::string& Console::currentDateText() {
  const platform::LocalTime now = readClock();
  DateTextOfDay& last = lastDateText_;
  if (now.day != last.day || now.month != last.month || now.year != last.year) {
    last = {.year = now.year, .month = now.month, .day = now.day, .text = dateText(now)};
  }
  return last.text;
}

std::string Console::currentTimeText() {
  return timeText(readClock());
}

platform::LocalTime Console::readClock() {
  const platform::LocalTime now = ports_.clock.now();
  if (!firstReadingSinceWait_) {
    firstReadingSinceWait_ = now;
  }
  return now;
}

void Console::setKeyboardLocks(std::uint8_t lockByte) {
  ports_.locks.set(lockByte);
}

FileNumber Console::openFile(std::string_view dosPath) {
  try {
    return ports_.files.openForReading(dosPath);
  } catch (const std::system_error& error) {
    throw Failure(fileOpenFailure(error.code()));
  }
}

std::size_t Console::readFileBlock(FileNumber file, std::span<char> block) {
  try {
    return ports_.files.readBlock(file, block);
  } catch (const std::system_error& error) {
    throw Failure(fileAccessFailure(error.code()));
  }
}

void Console::closeAllFiles() {
  try {
    ports_.files.closeAll();
  } catch (const std::system_error& error) {
    throw Failure(fileAccessFailure(error.code()));
  }
}

// The program is leaving: a file that fails to close is closed all the same, and nothing is left
// to report it to.
void Console::closeFilesBeforeLeaving() {
  try {
    ports_.files.closeAll();
  } catch (const std::system_error&) {
  }
}

void Console::runProgram(std::string_view name) {
  const std::string fileName = programFileName(name);
  std::filesystem::path program;
  try {
    program = ports_.process.locateProgram(fileName);
  } catch (const std::system_error& error) {
    throw Failure(programStartFailure(error.code()));
  }
  screen_.lineEnd();
  flushScreen();
  tones_.silence();
  closeFilesBeforeLeaving();
  ports_.process.replaceProcess(program);
  std::abort();  // the port does not return; the compiler cannot see that through a virtual call
}

void Console::exitToSystem() {
  flushScreen();
  tones_.silence();
  closeFilesBeforeLeaving();
  ports_.process.exitProcess(0);
  std::abort();
}

void Console::noteFailure(std::string_view cause) {
  ports_.process.noteFailure(cause);
}

void Console::abortWith(const Failure& failure) {
  flushScreen();
  tones_.silence();
  ports_.process.abortProcess(std::string(failure.what()) + " (" +
                              std::to_string(failure.number()) + ")");
  std::abort();
}

}  // namespace vemra
