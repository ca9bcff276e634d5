// The Console: everything the reminder needs of its machine, as operations with exact visible
// results. It keeps the screen model and reaches the terminal, keyboard, speaker, clock and
// process through the platform's ports.
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "console/clock_text.h"
#include "console/failure.h"
#include "console/frame_pacer.h"
#include "console/screen.h"
#include "console/tone_timer.h"
#include "platform/ports.h"

namespace vemra {

struct ConsolePorts {
  platform::ScreenSink& screen;
  platform::KeySource& keys;
  platform::KeyboardLocks& locks;
  platform::Speaker& speaker;
  platform::Clock& clock;
  platform::ProcessControl& process;
  platform::DriveFiles& files;
};

using FileNumber = platform::FileNumber;

class Console {
 public:
  explicit Console(ConsolePorts ports);
  Console(const Console&) = delete;
  Console& operator=(const Console&) = delete;

  const Screen& screen() const { return screen_; }

  void clearScreen();
  // A listing sets the colours in force again for nearly every record: that costs a comparison.
  // A border given always counts as a change of the screen, even when it is the border in force.
  void setColor(std::optional<int> foreground, std::optional<int> background = std::nullopt,
                std::optional<int> border = std::nullopt) {
    if (border || !screen_.keepsColours(foreground, background, border)) {
      changeColours(foreground, background, border);
    }
  }
  void moveCursor(std::optional<int> row, std::optional<int> column);
  void printItem(std::string_view text, PrintSeparator separator);
  void tabTo(int column);
  void printNumber(float value);

  // The oldest waiting key text, or empty text. When the keyboard is gone it gives empty text,
  // and the next poll ends the program: the turn that met the end draws to its end first.
  std::string pollKey();
  // One edited line up to ENTER. Ctrl+C ends the program and discards the keys still waiting.
  std::string readLine();

  void beep();
  void playTone(int frequency_hz, float ticks);

  // MM-DD-YYYY of the clock read now. The text stays valid until the next call: the date is read
  // for every record of the file, so it is not copied out each time.
  const std::string& currentDateText();
  std::string currentTimeText();

  void setKeyboardLocks(std::uint8_t lockByte);

  // Opens a file of the current drive for reading, at its first byte.
  FileNumber openFile(std::string_view dosPath);
  // Puts the file's next bytes into `block`; their count, 0 at the end of the file.
  std::size_t readFileBlock(FileNumber file, std::span<char> block);
  // Closes every open file; with none open it does nothing.
  void closeAllFiles();

  // Replaces this program by another from the current directory, after closing every open file.
  // A failure to find or open it is thrown and changes nothing.
  [[noreturn]] void runProgram(std::string_view name);
  // Closes every open file and ends the program with exit status 0; the screen keeps what it
  // shows.
  [[noreturn]] void exitToSystem();
  // Keeps a line that names the cause of the failure the error trap took, for standard error at
  // the end, where nothing else says why.
  void noteFailure(std::string_view cause);
  // Ends the program with a one-line report of a failure that no error trap takes.
  [[noreturn]] void abortWith(const Failure& failure);

 private:
  class LineReaderSide;

  void changeColours(std::optional<int> foreground, std::optional<int> background,
                     std::optional<int> border);
  platform::ScreenView view(platform::CursorMark mark = platform::CursorMark::Hidden) const;
  void screenChanged();
  void flushScreen(platform::CursorMark mark = platform::CursorMark::Hidden);
  void framed();
  void ringBellsOfTheScreen(platform::CursorMark mark = platform::CursorMark::Hidden);
  void ringBell();
  platform::KeyEvent waitForKey();
  platform::KeyEvent nextKeyEvent(std::chrono::milliseconds wait, platform::CursorMark mark);
  platform::KeyEvent screenTakes(platform::KeyEvent event, platform::CursorMark mark);
  // The keys typed while the screen is hidden, taken and dropped (a frame of a long pass).
  void dropKeysWhileHidden();
  void startWait();
  std::chrono::milliseconds pollTimeout();
  platform::LocalTime readClock();
  void discardWaitingKeys();
  void closeFilesBeforeLeaving();

  ConsolePorts ports_;
  Screen screen_;
  FramePacer pacer_;
  ToneTimer tones_;
  // The screen's bell count when its bells were last rung.
  std::uint64_t bellsRung_ = 0;
  // The run's first reading of the clock since the last wait for a key: the screen may show a
  // text from it, so the next wait ends when its text changes.
  std::optional<platform::LocalTime> firstReadingSinceWait_;
  // The date text last given, and the day it was made for: the date is read for every record of
  // the file, and is nearly always the same day.
  struct DateTextOfDay {
    int year = 0;
    int month = 0;
    int day = 0;
    std::string text;
  } lastDateText_;
  // A poll met the end of the input: the next one ends the program.
  bool inputEnded_ = false;
  // The last poll found no key: a poll now is the wait's next.
  bool pollFoundNoKey_ = false;
  // The screen sink knows of the wait under way, which a key ends.
  bool waitStarted_ = false;
  // The cursor mark the line reader last showed, still shown when the screen is shown again
  // meanwhile.
  platform::CursorMark lineCursorMark_ = platform::CursorMark::Hidden;
};

}  // namespace vemra
