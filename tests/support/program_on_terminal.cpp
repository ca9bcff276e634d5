/*
 * Prepares what a test program starts with, picks the emulator that shows it, and holds the one
 * wait that both emulators share. The environment is layered: fixed entries, then the sanitizer
 * settings, then the fake clock, then the test's own entries, a later layer replacing an earlier
 * one. startOn hands back either emulator behind the same base class, so a test can run unchanged
 * on both.
 */
#include "tests/support/program_on_terminal.h"

#include <array>
#include <cstdlib>

#include "tests/support/libfaketime.h"
#include "tests/support/program_in_tmux.h"
#include "tests/support/program_on_pty.h"

namespace vemra::test_support {

namespace {

// The sanitizers' settings (suppressions, where reports go) reach the program from the test's own
// environment.
constexpr std::array<const char*, 3> kSanitizerSettings{"ASAN_OPTIONS", "LSAN_OPTIONS",
                                                        "UBSAN_OPTIONS"};

}  // namespace

Environment launchEnvironment(const LaunchOptions& options) {
  Environment environment{
      {"PATH", "/usr/local/bin:/usr/bin:/bin"},
      {"HOME", options.workingDirectory.string()},
      {"TERM", "xterm-256color"},
      {"LANG", "C.UTF-8"},
      {"LC_ALL", "C.UTF-8"},
      {"TZ", "UTC"},
  };
  for (const char* name : kSanitizerSettings) {
    // A setting missing from the test's environment is left out altogether, not passed on as an
    // empty string.
    if (const char* value = std::getenv(name)) {
      environment[name] = value;
    }
  }
  if (options.clockStart) {
    addFakeClock(environment, *options.clockStart);
  }
  for (const auto& [name, value] : options.environment) {
    environment[name] = value;
  }
  return environment;
}

bool ProgramOnTerminal::waitForText(int row, int column, std::string_view utf8,
                                    std::chrono::milliseconds timeout) {
  return waitUntil(
      [&] {
        // Reads to the right edge, such as 80 - 78 + 1 = 3 cells from column 78 of 80, so text
        // that wraps onto the next row does not match.
        const std::string shown = textAt(row, column, columns() - column + 1);
        return shown.starts_with(utf8);
      },
      timeout);
}

std::unique_ptr<ProgramOnTerminal> startOn(Emulator emulator, const LaunchOptions& options) {
  if (emulator == Emulator::Tmux) {
    return std::make_unique<ProgramInTmux>(options);
  }
  return std::make_unique<ProgramOnPty>(options);
}

std::string emulatorName(Emulator emulator) {
  return emulator == Emulator::Tmux ? "Tmux" : "Libvterm";
}

}  // namespace vemra::test_support
