#include "reminder/missing_data_screen.h"

namespace vemra {

namespace {

[[noreturn]] void showUntilEnterThenExit(Console& console) {
  console.clearScreen();
  console.beep();
  console.moveCursor(11, 25);
  console.printItem("NO APPOINTMENTS WAITING !!!", PrintSeparator::EndOfLine);
  console.moveCursor(13, 25);
  console.printItem("Press ENTER to continue > ", PrintSeparator::Stay);
  // Whatever is typed is not looked at.
  console.readLine();
  console.clearScreen();
  console.exitToSystem();
}

}  // namespace

void showMissingDataScreen(Console& console) {
  // The trap is handling now: a failure here is not caught again.
  try {
    showUntilEnterThenExit(console);
  } catch (const Failure& failure) {
    console.abortWith(failure);
  }
}

}  // namespace vemra
