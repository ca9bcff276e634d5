/*
 * Builds the environment a program under test starts in, starts it on one of two emulators, and
 * waits for texts to stand on its screen. The wait is written once against the virtual waitUntil,
 * screen and running, so both emulators share it. waitUntil reads output and calls the predicate,
 * which compares the screen with the one it saw last to tell a program still drawing from one that
 * has settled on something else.
 */
#include "tests/support/program_on_terminal.h"

#include <array>
#include <cstdlib>
#include <iomanip>
#include <optional>
#include <sstream>

#include "tests/support/libfaketime.h"
#include "tests/support/program_in_tmux.h"
#include "tests/support/program_on_pty.h"

namespace vemra::test_support {

namespace {

// The sanitizers' settings (suppressions, where reports go) reach the program from the test's own
// environment.
constexpr std::array<const char*, 3> kSanitizerSettings{"ASAN_OPTIONS", "LSAN_OPTIONS",
                                                        "UBSAN_OPTIONS"};

using Clock = std::chrono::steady_clock;

bool stands(const ScreenReadout& screen, const ExpectedText& expected) {
  // Reads to the end of the row, so the text's width need not be known: from column 71 of 80 that
  // is 10 cells. A text longer than the rest of its row never stands, as nothing wraps.
  return screen.textAt(expected.row, expected.column, screen.columns() - expected.column + 1)
      .starts_with(expected.utf8);
}

bool allStand(const ScreenReadout& screen, const std::vector<ExpectedText>& expected) {
  for (const ExpectedText& text : expected) {
    if (!stands(screen, text)) {
      return false;
    }
  }
  return true;
}

// What the screen shows in the cells of an expected text.
std::string shownFor(const ScreenReadout& screen, const ExpectedText& expected) {
  std::size_t cells = 0;
  for (const char byte : expected.utf8) {
    // Counts the bytes that do not continue a UTF-8 sequence, one cell per code point: "é" is C3
    // A9 and counts once.
    cells += (static_cast<unsigned char>(byte) & 0xC0) != 0x80 ? 1 : 0;
  }
  return screen.textAt(expected.row, expected.column, static_cast<int>(cells));
}

std::string shownForAll(const ScreenReadout& screen, const std::vector<ExpectedText>& expected) {
  std::string shown;
  for (const ExpectedText& text : expected) {
    shown += shownFor(screen, text) + '\n';
  }
  return shown;
}

// Each expected text that does not stand, beside what stands in its place.
std::string differences(const ScreenReadout& screen, const std::vector<ExpectedText>& expected) {
  std::ostringstream out;
  for (const ExpectedText& text : expected) {
    if (!stands(screen, text)) {
      const std::string place =
          "row " + std::to_string(text.row) + ", from column " + std::to_string(text.column) + ": ";
      // The 3 extra blanks make up for "shows" being shorter than "expected", so the two opening
      // quotes line up.
      out << place << "expected \"" << text.utf8 << "\"\n"
          << std::string(place.size() + 3, ' ') << "shows \"" << shownFor(screen, text) << "\"\n";
    }
  }
  return out.str();
}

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
  // Copied before the fake clock is added, which appends its own option to ASAN_OPTIONS; copying
  // afterwards would overwrite that option.
  for (const char* name : kSanitizerSettings) {
    if (const char* value = std::getenv(name)) {
      environment[name] = value;
    }
  }
  if (options.clockStart) {
    addFakeClock(environment, *options.clockStart);
  }
  // Last, so that a test's entries replace any set above, the fake clock's included.
  for (const auto& [name, value] : options.environment) {
    environment[name] = value;
  }
  return environment;
}

std::string ProgramOnTerminal::waitForTexts(std::string_view what,
                                            const std::vector<ExpectedText>& expected,
                                            std::chrono::milliseconds timeout,
                                            std::chrono::milliseconds settledAfter) {
  const auto start = Clock::now();
  std::string watched = shownForAll(screen(), expected);
  std::string whole = screenDump();
  // Since the watched cells took their present text: the first and the last change elsewhere.
  // Changes a second apart or more are a program running on (a clock), not one still drawing.
  auto watchedSince = start;
  std::optional<Clock::time_point> firstChange;
  Clock::time_point lastChange;
  bool settled = false;
  waitUntil(
      [&] {
        if (allStand(screen(), expected)) {
          return true;
        }
        const auto now = Clock::now();
        std::string nowWatched = shownForAll(screen(), expected);
        std::string nowWhole = screenDump();
        if (nowWatched != watched) {
          watched = std::move(nowWatched);
          watchedSince = now;
          // Changes elsewhere count only from here on; lastChange may keep an old time, as it is
          // read only while firstChange is set.
          firstChange.reset();
        } else if (nowWhole != whole) {
          lastChange = now;
          firstChange = firstChange.value_or(now);
        }
        whole = std::move(nowWhole);
        // With settledAfter at 3 s and a clock ticking at 0.5 s, 1.5 s and so on, the ticks span 1
        // s at 1.5 s, but the wait goes on until 3 s. A screen that stops changing altogether, or
        // changes just once, never settles and uses the whole timeout.
        settled =
            firstChange && lastChange - *firstChange >= 1s && now - watchedSince >= settledAfter;
        return settled;
      },
      timeout);
  // Looks at the screen again because waitUntil also returns true for a settled screen.
  if (allStand(screen(), expected)) {
    return {};
  }
  const auto waited = std::chrono::duration<double>(Clock::now() - start).count();
  const char* ending = settled     ? "the screen settled on something else"
                       : running() ? "the time was up"
                                   : "the program ended";
  std::ostringstream out;
  out << "waited " << std::fixed << std::setprecision(1) << waited << " s for " << what << ": "
      << ending << "\n"
      << differences(screen(), expected);
  return out.str();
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
