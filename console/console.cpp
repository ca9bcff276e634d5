#include "console/console.h"

#include <cstdlib>
#include <string>
#include <system_error>

#include "console/clock_text.h"
#include "console/file_failure.h"
#include "console/line_reader.h"
#include "console/program_name.h"

namespace vemra {

namespace {
constexpr auto kKeyPollWait = std::chrono::milliseconds(10);
constexpr auto kKeyBlockingWait = std::chrono::milliseconds(500);
// Enough for any type-ahead a user can build up, and a bound when the keys come from an endless
// pipe.
constexpr int kMostKeysDiscarded = 4096;
}  // namespace

Console::Console(ConsolePorts ports)
    : ports_(ports), screen_(screenBell_), tones_(ports.speaker, ports.clock) {}

platform::ScreenView Console::view(platform::CursorMark mark) const {
  return {screen_.storedRows(),
          screen_.firstStoredRow(),
          screen_.cursorRow(),
          screen_.cursorColumn(),
          mark,
          static_cast<std::uint8_t>(screen_.colours().border)};
}

void Console::screenChanged() {
  ports_.screen.changed(view());
}

void Console::flushScreen(platform::CursorMark mark) {
  ports_.screen.flush(view(mark));
}

void Console::clearScreen() {
  // What stands on the screen reaches the terminal before it is cleared away, however soon the
  // clearing follows: a title replaced at once by an error screen is still seen to appear.
  flushScreen();
  screen_.clearScreen();
  screenChanged();
}

void Console::setColor(std::optional<int> foreground, std::optional<int> background,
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
  platform::KeyEvent event = ports_.keys.next(kKeyPollWait);
  if (event.kind == platform::KeyEventKind::InputEnded) {
    exitToSystem();
  }
  return event.kind == platform::KeyEventKind::Key ? event.text : std::string();
}

platform::KeyEvent Console::waitForKey() {
  for (;;) {
    platform::KeyEvent event = ports_.keys.next(kKeyBlockingWait);
    if (event.kind != platform::KeyEventKind::None) {
      return event;
    }
  }
}

void Console::discardWaitingKeys() {
  for (int discarded = 0; discarded < kMostKeysDiscarded; ++discarded) {
    if (ports_.keys.next(std::chrono::milliseconds(0)).kind != platform::KeyEventKind::Key) {
      return;
    }
  }
}

// The Console as the line reader sees it.
class Console::LineReaderSide final : public LineReaderPorts {
 public:
  explicit LineReaderSide(Console& console) : console_(console) {}

  void show(platform::CursorMark mark) override { console_.flushScreen(mark); }
  platform::KeyEvent waitForKey() override { return console_.waitForKey(); }
  // The line reader has shown every change before it rings; a flush here would hide its cursor
  // mark.
  void bell() override { console_.tones_.beep(); }

 private:
  Console& console_;
};

std::string Console::readLine() {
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
  tones_.beep();
}

void Console::playTone(int frequency_hz, float ticks) {
  flushScreen();
  tones_.playTone(frequency_hz, ticks);
}

std::string Console::currentDateText() {
  return dateText(ports_.clock.now());
}

std::string Console::currentTimeText() {
  return timeText(ports_.clock.now());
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

void Console::abortWith(const Failure& failure) {
  flushScreen();
  tones_.silence();
  ports_.process.abortProcess(std::string(failure.what()) + " (" +
                              std::to_string(failure.number()) + ")");
  std::abort();
}

}  // namespace vemra
