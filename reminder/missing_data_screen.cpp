#include "reminder/missing_data_screen.h"

namespace vemra {

namespace {

void showScreenAndWaitForEnter(Console& console) {
  console.clearScreen();
  console.beep();
  console.moveCursor(11, 25);
  console.printItem("NO APPOINTMENTS WAITING !!!", PrintSeparator::EndOfLine);
  console.moveCursor(13, 25);
  console.printItem("Press ENTER to continue > ", PrintSeparator::Stay);
  // Whatever is typed is not looked at.
  console.readLine();
  console.clearScreen();
}

}  // namespace

void showMissingDataScreen(Console& console) {
  try {
    showScreenAndWaitForEnter(console);
  } catch (const Failure& failure) {
    console.abortWith(failure);
  }
  console.exitToSystem();
}

}  // namespace vemra
