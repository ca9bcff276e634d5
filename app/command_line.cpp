/*
 * Sorts a command line into one of four requests and supplies the texts that two of them print.
 * requestOf compares a lone argument with the option tables; every other shape of command line
 * falls through to RunReminder, so an unknown option is no error here. The texts come from
 * constants, which lets a caller print them before the terminal or app.txt is touched.
 */
#include "app/command_line.h"

#include <algorithm>
#include <array>

namespace vemra::app {

namespace {

// Matching is by whole text and by case: "-V" asks for the version, while "-v" or "--vers" matches
// nothing and becomes RunReminder.
constexpr std::array<std::string_view, 2> kUsageOptions{"-h", "--help"};
constexpr std::array<std::string_view, 2> kVersionOptions{"-V", "--version"};
constexpr std::string_view kCheckOption = "--check";

// A raw string, so quotes and line breaks go out as they stand. The statuses it gives for --check
// must agree with checkAppointmentFileCommand.
constexpr std::string_view kUsage =
    R"(Usage: vemra [-h | --help | -V | --version | --check]

Shows the appointments of app.txt on one 80x25 colour screen: today's
(*, blinking), tomorrow's (+, yellow), and those of other days of this month
and of later months of this year (green), ten records to a page; then waits
in a menu with a running clock.

app.txt is read from the folder named by VEMRA_DRIVE, or else from HOME, or
else from /; its name is matched without regard to case.

Keys: at "Press any key for more " the space bar goes on to the end, any other
key starts a new page. In the menu, 1 exits and 2 starts the companion program
ml.exe or ml from the current folder. ENTER ends the
"NO APPOINTMENTS WAITING !!!" screen; one line on standard error then names
its cause, with the system's reason and a fix. At midnight the menu starts
./vemra again, if the current folder holds it.

Without a terminal the screen is written to standard output as text; the exit
status is 1 when the run ended on "NO APPOINTMENTS WAITING !!!" or the text
could not be written.

--check reads app.txt from the same folder, as the run reads it, with no
terminal and no tones, and names each line that the run would not list as
written: its number, its text, what is wrong and how to mend it. It ends
with a summary and the status 0 when every line reads as written, 1 when
one does not, 2 when app.txt cannot be read. It never writes the file.

Environment: VEMRA_DRIVE, HOME, TERM, LANG, LC_ALL, VEMRA_BLINK, NO_COLOR.
Any other command line is not read: it goes to the program the menu starts.

More in the manual page: man vemra
)";

bool isOneOf(std::string_view argument, std::span<const std::string_view> options) {
  return std::ranges::find(options, argument) != options.end();
}

}  // namespace

CommandLineRequest requestOf(std::span<const char* const> argumentsAfterName) {
  // The size is tested first, so that element 0 is not read from an empty span; a null pointer
  // must not reach the string_view below. "--help x" is two arguments and so runs the reminder.
  if (argumentsAfterName.size() != 1 || argumentsAfterName[0] == nullptr) {
    return CommandLineRequest::RunReminder;
  }
  const std::string_view argument = argumentsAfterName[0];
  if (isOneOf(argument, kUsageOptions)) {
    return CommandLineRequest::ShowUsage;
  }
  if (isOneOf(argument, kVersionOptions)) {
    return CommandLineRequest::ShowVersion;
  }
  if (argument == kCheckOption) {
    return CommandLineRequest::CheckFile;
  }
  return CommandLineRequest::RunReminder;
}

std::string versionText() {
  return std::string("vemra ") + VEMRA_VERSION + "\n";
}

// The view is of static storage and stays valid for the whole run.
std::string_view usageText() {
  return kUsage;
}

}  // namespace vemra::app
