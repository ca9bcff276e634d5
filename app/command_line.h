// The one reading of the command line that vemra does: a lone -h/--help or -V/--version is
// answered on standard output before the terminal is taken, and a lone --check checks app.txt
// without it; any other command line is left alone and handed on to the program that the menu
// starts.
#pragma once

#include <span>
#include <string>
#include <string_view>

namespace vemra::app {

enum class CommandLineRequest { RunReminder, ShowUsage, ShowVersion, CheckFile };

// What the arguments after the program name ask for.
CommandLineRequest requestOf(std::span<const char* const> argumentsAfterName);

// "vemra <version>" and a line end.
std::string versionText();
// The short usage: what the program does, where app.txt is looked for, the keys, the environment
// and the manual page.
std::string_view usageText();

}  // namespace vemra::app
