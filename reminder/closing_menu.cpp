#include "reminder/closing_menu.h"

#include <cstdint>
#include <string_view>

#include "console/text_values.h"
#include "reminder/screen_colours.h"
#include "reminder/single_precision.h"
#include "reminder/title_row.h"
#include "reminder/title_screen.h"

namespace vemra {

namespace {

// Num Lock on, every other lock and shift state off.
constexpr std::uint8_t kLeavingLocks = 0x20;

constexpr std::string_view kMenuText = "[[[[[[ 1) Exit to system or  ==  2) Call Morrowlet ]]]]]]";
constexpr std::string_view kMidnight = "00:00:00";
constexpr std::string_view kCompanionProgram = "ml.exe";
constexpr std::string_view kOwnProgram = "vemra.exe";
constexpr int kNoteRow = 20;
constexpr int kRestartPauseCount = 2000;

// Leaves green in force, as the menu draws in green.
void drawNoteInYellow(Console& console, int column, std::string_view note) {
  printInColourAt(console, kNoteRow, column, colour::kYellow, note, PrintSeparator::EndOfLine);
  setColourOnBlack(console, colour::kGreen);
}

void drawMenu(Console& console, const RunValues& values) {
  setColourOnBlack(console, colour::kGreen);
  console.moveCursor(21, 7);
  console.printItem(kRuleLine, PrintSeparator::EndOfLine);
  console.moveCursor(22, 11);
  console.printItem(kMenuText, PrintSeparator::Stay);
  if (values.christmasFlag != 0) {
    drawNoteInYellow(console, 11, "MERRY CHRISTMAS");
  }
  if (values.pendingFlag != 0) {
    drawNoteInYellow(console, 33, "Appts. pending!");
  }
}

// Light cyan on row 4, then green again for what comes after.
void drawDateAndClockThenGreen(Console& console) {
  writeTitleDate(console);
  writeClock(console);
  setColourOnBlack(console, colour::kGreen);
}

// A fresh reading of the clock, not the time just shown.
bool clockReadsMidnight(Console& console) {
  return compareText(console.currentTimeText(), kMidnight) == TextOrder::Equal;
}

// A count from 0 to 2000 that does nothing else. It waits for nothing and has no set length in
// time, yet it stays: it is one of the restart's own steps, between the lock change and the
// hand-over. The volatile counter keeps the compiler from removing it.
void pauseBeforeRestart() {
  volatile int count = 0;
  while (count <= kRestartPauseCount) {
    count = count + 1;
  }
}

[[noreturn]] void restartAtMidnight(Console& console) {
  console.setKeyboardLocks(kLeavingLocks);
  pauseBeforeRestart();
  console.runProgram(kOwnProgram);
}

[[noreturn]] void clearAndExitWithNumLockOn(Console& console) {
  console.clearScreen();
  console.setKeyboardLocks(kLeavingLocks);
  console.exitToSystem();
}

// The keyboard locks stay as the start-up set them.
[[noreturn]] void clearAndStartCompanionProgram(Console& console) {
  console.clearScreen();
  console.runProgram(kCompanionProgram);
}

}  // namespace

void runClosingMenu(Console& console, RunValues& values) {
  for (;;) {
    console.closeAllFiles();
    drawMenu(console, values);
    values.menuChoice = console.pollKey();
    drawDateAndClockThenGreen(console);
    // The key taken on the turn that finds midnight is dropped.
    if (clockReadsMidnight(console)) {
      restartAtMidnight(console);
    }
    const float choice = singlePrecision(numericValue(values.menuChoice));
    if (choice == 1) {
      clearAndExitWithNumLockOn(console);
    }
    if (choice == 2) {
      clearAndStartCompanionProgram(console);
    }
  }
}

}  // namespace vemra
