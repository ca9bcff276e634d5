#include "reminder/title_screen.h"

#include <cstdint>

#include "reminder/screen_colours.h"

namespace vemra {

namespace {

// Num Lock and Caps Lock on; Scroll Lock, Insert, Shift, Ctrl and Alt off.
constexpr std::uint8_t kStartUpLocks = 0x60;

// The banner ends with code page 437 character 251, a check mark.
constexpr std::string_view kBanner = "Morrowlet 2.6    \xFB";
constexpr std::string_view kCredit = "by T. Orwynd";
constexpr std::string_view kTitle = "APPOINTMENTS";
constexpr std::string_view kTomorrowLegend = "(+)Bold yellow = Tomorrow...";
constexpr std::string_view kTodayLegend = "(*)Flashing cyan = Today";

void printAt(Console& console, int row, int column, int foreground, std::string_view text,
             PrintSeparator separator) {
  console.moveCursor(row, column);
  setColourOnBlack(console, foreground);
  console.printItem(text, separator);
}

}  // namespace

void startUp(Console& console) {
  setColourOnBlack(console, colour::kGreen);
  console.setKeyboardLocks(kStartUpLocks);
  console.clearScreen();
  console.setColor(colour::kGreen, colour::kBlack, colour::kBlack);
  console.playTone(3500, 1);
  console.playTone(4000, 2);
}

void drawTitleScreen(Console& console) {
  printAt(console, 2, 22, colour::kLightCyan, kBanner, PrintSeparator::EndOfLine);
  printAt(console, 2, 46, colour::kLightCyan, kCredit, PrintSeparator::EndOfLine);
  printAt(console, kTitleRow, 32, colour::kLightCyan, kTitle, PrintSeparator::EndOfLine);

  console.moveCursor(5, 1);
  setColourOnBlack(console, colour::kGreen);
  console.tabTo(7);
  console.printItem(kRuleLine, PrintSeparator::EndOfLine);

  // The date line stands above the rule but is drawn after it.
  printAt(console, kTitleRow, 9, colour::kLightCyan, kTodayIs, PrintSeparator::Stay);
  console.printItem(console.currentDateText(), PrintSeparator::EndOfLine);

  printAt(console, 6, 13, colour::kYellow, kTomorrowLegend, PrintSeparator::Stay);
  setColourOnBlack(console, colour::kLightCyan);
  console.printItem(kTodayLegend, PrintSeparator::EndOfLine);

  // Two empty lines bring the cursor to row 9.
  setColourOnBlack(console, colour::kGreen);
  console.printItem("", PrintSeparator::EndOfLine);
  setColourOnBlack(console, colour::kGreen);
  console.printItem("", PrintSeparator::EndOfLine);
}

void writeRecordCount(Console& console, float recordsOnPage) {
  console.moveCursor(kTitleRow, 44);
  console.printItem(" = ", PrintSeparator::Stay);
  console.printNumber(recordsOnPage);
}

void writeClock(Console& console) {
  console.moveCursor(kTitleRow, 52);
  setColourOnBlack(console, colour::kLightCyan);
  console.printItem("Time = ", PrintSeparator::Stay);
  console.printItem(console.currentTimeText(), PrintSeparator::EndOfLine);
}

}  // namespace vemra
