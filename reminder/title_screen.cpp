#include "reminder/title_screen.h"

#include <cstdint>

#include "reminder/screen_colours.h"
#include "reminder/title_row.h"

namespace vemra {

namespace {

// Num Lock and Caps Lock on; Scroll Lock, Insert, Shift, Ctrl and Alt off.
constexpr std::uint8_t kStartUpLocks = 0x60;

// The banner ends with code page 437 character 251, a check mark.
constexpr std::string_view kBanner = "Morrowlet 2.6    \xFB";
constexpr std::string_view kCredit = "by T. Orwynd";
constexpr std::string_view kTomorrowLegend = "(+)Bold yellow = Tomorrow...";
constexpr std::string_view kTodayLegend = "(*)Flashing cyan = Today";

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
  printInColourAt(console, 2, 22, colour::kLightCyan, kBanner, PrintSeparator::EndOfLine);
  printInColourAt(console, 2, 46, colour::kLightCyan, kCredit, PrintSeparator::EndOfLine);
  writeTitleHeading(console);

  console.moveCursor(5, 1);
  setColourOnBlack(console, colour::kGreen);
  console.tabTo(7);
  console.printItem(kRuleLine, PrintSeparator::EndOfLine);

  // The date line stands above the rule but is drawn after it.
  writeTitleDate(console);

  printInColourAt(console, 6, 13, colour::kYellow, kTomorrowLegend, PrintSeparator::Stay);
  setColourOnBlack(console, colour::kLightCyan);
  console.printItem(kTodayLegend, PrintSeparator::EndOfLine);

  // Two empty lines bring the cursor to row 9.
  setColourOnBlack(console, colour::kGreen);
  console.printItem("", PrintSeparator::EndOfLine);
  setColourOnBlack(console, colour::kGreen);
  console.printItem("", PrintSeparator::EndOfLine);
}

}  // namespace vemra
