// The end-to-end harness itself, proven against small shell programs.
#include <gtest/gtest.h>
#include <signal.h>

#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "tests/e2e/screen_waits.h"
#include "tests/support/program_on_pty.h"
#include "tests/support/program_on_terminal.h"
#include "tests/support/vterm_screen.h"
#include "tests/support/workspace.h"

namespace vemra::test_support {
namespace {

using namespace std::chrono;

// Runs short shell scripts under the harness and compares what it reports with what each script is
// known to do. Tests of what both emulators offer go through startOn() and run once on each; those
// that need raw bytes, terminal modes, a hang-up or redirected streams use ProgramOnPty directly.
// Most wait for a text that marks the script as ready before they act or read, and a closing sleep
// keeps the program alive meanwhile. The workspace and last-cell tests start no program.
class EndToEndHarness : public ::testing::Test {
 protected:
  // The script is a single argument to -c, so the shell does all the parsing. Callers may still
  // change the returned options, as the pipe and clock tests do, before starting.
  LaunchOptions shell(const std::string& script) const {
    LaunchOptions options;
    options.program = "/bin/sh";
    options.arguments = {"-c", script};
    options.workingDirectory = workspace.currentDirectory();
    return options;
  }

  Workspace workspace;
};

// The harness on each emulator: libvterm in this process, and a tmux session.
class EndToEndHarnessOnEachEmulator : public EndToEndHarness,
                                      public ::testing::WithParamInterface<Emulator> {
 protected:
  // Returns the common base, so these tests can use only what both emulators provide.
  std::unique_ptr<ProgramOnTerminal> start(const LaunchOptions& options) const {
    return startOn(GetParam(), options);
  }
};

TEST_P(EndToEndHarnessOnEachEmulator, ReadsTextPositionAndCursorThroughTheEmulator) {
  auto terminal = start(shell(R"(printf '\033[5;10Hhello \342\206\220\342\210\232'; sleep 30)"));
  ASSERT_TRUE(waitForText(*terminal, 5, 10, "hello ←√")) << terminal->screenDump();
  EXPECT_EQ(terminal->rowText(5), "         hello ←√");
  EXPECT_EQ(terminal->cell(5, 16).text, U"←");
  EXPECT_EQ(terminal->cell(5, 1).text, U" ");
  EXPECT_EQ(terminal->cursor(), (CursorPosition{5, 18}));
}

// A wait that fails says what it waited for and what stands in its place, and gives up once the
// screen has settled on something else: here row 3 stays "Exit to sistem" while a clock ticks.
TEST_P(EndToEndHarnessOnEachEmulator, AFailedWaitShowsWhatDiffersAndEndsOnceTheScreenSettles) {
  auto terminal = start(shell(R"sh(printf '\033[3;5HExit to sistem'; tick=0
      while :; do tick=$((tick + 1)); printf '\033[1;1H%s' "$tick"; sleep 0.2; done)sh"));
  const auto start = steady_clock::now();
  const ::testing::AssertionResult result =
      waitForScreen(*terminal, "the menu", {{3, 5, "Exit to system"}, {3, 1, "    "}}, kPatience);
  const auto waited = steady_clock::now() - start;
  ASSERT_FALSE(result);
  const std::string message = result.message();
  EXPECT_TRUE(message.starts_with("waited ")) << message;
  EXPECT_NE(message.find(" s for the menu: the screen settled on something else\n"),
            std::string::npos)
      << message;
  EXPECT_NE(message.find("row 3, from column 5: expected \"Exit to system\"\n"
                         "                         shows \"Exit to sistem\"\n"),
            std::string::npos)
      << message;
  EXPECT_EQ(message.find("from column 1"), std::string::npos) << "a text that stands is listed\n"
                                                              << message;
  EXPECT_GE(waited, kSettled);
  EXPECT_LT(waited, kSettled + 3s) << "waited the whole time-out";
}

// A screen that stands still after a burst of drawing may still be on its way (a slow start):
// the wait takes its time.
TEST_P(EndToEndHarnessOnEachEmulator, AFailedWaitOnAStillScreenWaitsItsTime) {
  auto terminal = start(shell(R"sh(printf 'starting'; sleep 0.5
      for row in 5 6 7 8 9 10 11 12; do printf '\033[%s;1Hline' "$row"; sleep 0.05; done
      sleep 30)sh"));
  ASSERT_TRUE(waitForText(*terminal, 1, 1, "starting")) << terminal->screenDump();
  const auto start = steady_clock::now();
  const ::testing::AssertionResult result = waitForText(*terminal, 2, 1, "ready", kSettled + 1s);
  ASSERT_FALSE(result);
  EXPECT_GE(steady_clock::now() - start, kSettled + 1s);
  EXPECT_NE(std::string(result.message()).find("for \"ready\": the time was up\n"),
            std::string::npos)
      << result.message();
}

TEST_F(EndToEndHarness, KeepsEveryByteTheProgramWrote) {
  ProgramOnPty terminal(shell(R"(printf '\033[5;10Hhello'; sleep 30)"));
  ASSERT_TRUE(waitForText(terminal, 5, 10, "hello")) << terminal.screenDump();
  EXPECT_TRUE(terminal.rawOutput().find("\033[5;10Hhello") != std::string::npos);
}

TEST_P(EndToEndHarnessOnEachEmulator, ShowsTheLineDrawingSetAsItsGlyphs) {
  // G0 chosen by ESC ( 0, and G1 chosen by ESC ) 0 and shifted in by SO.
  auto terminal = start(shell(R"(printf 'a\033(0lqkx\033(Bq\033)0\016jm\017q'; sleep 30)"));
  ASSERT_TRUE(waitForText(*terminal, 1, 1, "a┌─┐│q┘└q")) << terminal->screenDump();
}

TEST_P(EndToEndHarnessOnEachEmulator, AResizeReachesTheProgramAndTheScreen) {
  auto terminal = start(shell(
      R"sh(trap 'printf "\033[H%s" "$(stty size)"' WINCH; printf ready; while :; do sleep 0.05; done)sh"));
  ASSERT_TRUE(waitForText(*terminal, 1, 1, "ready")) << terminal->screenDump();
  terminal->resize(30, 100);
  EXPECT_TRUE(waitForText(*terminal, 1, 1, "30 100")) << terminal->screenDump();
  EXPECT_EQ(terminal->rows(), 30);
  EXPECT_EQ(terminal->columns(), 100);
  EXPECT_EQ(terminal->cell(30, 100).text, U" ");
}

// One SGR sequence and the cell expected from it, with colours as PC numbers, where blue is 1 and
// red is 4.
struct ColourCase {
  const char* sequence;  // SGR parameters
  int foreground;
  int background;
  bool blink;
  bool bold;
};

TEST_P(EndToEndHarnessOnEachEmulator, MapsTerminalColoursToPcColourNumbers) {
  const ColourCase cases[] = {
      {"0", 7, 0, false, false},             // terminal defaults
      {"31;44", 4, 1, false, false},         // ANSI red on blue
      {"32", 2, 0, false, false},            // green stays green
      {"33;46", 6, 3, false, false},         // ANSI yellow is PC brown; cyan
      {"94", 9, 0, false, false},            // bright blue
      {"5;96", 11, 0, true, false},          // blinking bright cyan
      {"1;38;5;11", 14, 0, false, true},     // indexed 11 is bright yellow
      {"38;5;13", 13, 0, false, false},      // light magenta
      {"38;5;231", 15, 0, false, false},     // white of the colour cube
      {"38;2;170;0;0", 4, 0, false, false},  // RGB red
      {"7;34", 0, 1, false, false},          // reverse video swaps the colours
  };
  std::string script = "printf '";
  for (const auto& c : cases) {
    script += std::string("\\033[0;") + c.sequence + "mX";
  }
  script += "\\033[0m'; sleep 30";
  auto terminal = start(shell(script));
  ASSERT_TRUE(waitForText(*terminal, 1, 1, std::string(std::size(cases), 'X')))
      << terminal->screenDump();
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    const ScreenCell cell = terminal->cell(1, static_cast<int>(i) + 1);
    SCOPED_TRACE(cases[i].sequence);
    EXPECT_EQ(cell.foreground, cases[i].foreground);
    EXPECT_EQ(cell.background, cases[i].background);
    EXPECT_EQ(cell.blink, cases[i].blink);
    EXPECT_EQ(cell.bold, cases[i].bold);
  }
}

TEST_F(EndToEndHarness, TracksCursorVisibilityAndAlternateScreenFromTput) {
  ProgramOnPty terminal(shell("tput smcup; tput civis; printf ready; sleep 30"));
  ASSERT_TRUE(waitForText(terminal, 1, 1, "ready")) << terminal.screenDump();
  EXPECT_TRUE(terminal.altScreen());
  EXPECT_FALSE(terminal.cursorVisible());
  terminal.send("x");  // nothing reads it; the terminal echoes it
  terminal.signal(SIGKILL);
  EXPECT_EQ(terminal.waitForExit(), ProcessEnd::signalled(SIGKILL));
}

TEST_P(EndToEndHarnessOnEachEmulator, KeysTypedReachTheProgram) {
  auto terminal = start(shell(R"(read line; printf '\033[3;1Hgot <%s>' "$line"; sleep 30)"));
  terminal->send("abc\r");
  EXPECT_TRUE(waitForText(*terminal, 3, 1, "got <abc>")) << terminal->screenDump();
}

TEST_P(EndToEndHarnessOnEachEmulator, ReportsExitStatusAndSignal) {
  auto exits = start(shell("exit 3"));
  EXPECT_EQ(exits->waitForExit(), ProcessEnd::exited(3));

  auto sleeps = start(shell("printf up; sleep 30"));
  ASSERT_TRUE(waitForText(*sleeps, 1, 1, "up"));
  EXPECT_TRUE(sleeps->running());
  sleeps->signal(SIGTERM);
  EXPECT_EQ(sleeps->waitForExit(), ProcessEnd::signalled(SIGTERM));
}

TEST_P(EndToEndHarnessOnEachEmulator, WaitUntilGivesUpWhenTheProgramHasEnded) {
  auto terminal = start(shell("printf done"));
  const auto started = steady_clock::now();
  EXPECT_FALSE(terminal->waitUntil([&] { return terminal->rowText(1) == "never"; }));
  // The condition can't come true, so only the program's end can cut the wait short; sitting out
  // all of kPatience would fail here.
  EXPECT_LT(steady_clock::now() - started, kPatience / 2);
  // The screen can still be read after the program has ended.
  EXPECT_EQ(terminal->rowText(1), "done");
}

TEST_F(EndToEndHarness, HangingUpEndsAProgramThatReadsTheTerminal) {
  // A read that fails on the hung-up terminal must not end the shell before the hang-up's SIGHUP
  // reaches it, so the shell sleeps on after such a read.
  ProgramOnPty terminal(shell("printf waiting; read line; sleep 30"));
  ASSERT_TRUE(waitForText(terminal, 1, 1, "waiting"));
  terminal.hangUp();
  EXPECT_EQ(terminal.waitForExit(), ProcessEnd::signalled(SIGHUP));
}

TEST_F(EndToEndHarness, ShowsTheTerminalModesTheProgramLeft) {
  ProgramOnPty plain(shell("exit 0"));
  // Only an end is asked for here, whatever its status.
  ASSERT_TRUE(plain.waitForExit());
  EXPECT_NE(plain.terminalModes().c_lflag & ECHO, 0U);
  EXPECT_NE(plain.terminalModes().c_lflag & ICANON, 0U);

  ProgramOnPty raw(shell("stty -echo -icanon"));
  // The modes belong to the terminal, not to stty, so they outlast the process that set them and
  // can be read after its end.
  ASSERT_EQ(raw.waitForExit(), ProcessEnd::exited(0));
  EXPECT_EQ(raw.terminalModes().c_lflag & ECHO, 0U);
  EXPECT_EQ(raw.terminalModes().c_lflag & ICANON, 0U);
}

TEST_F(EndToEndHarness, PipesStandardInputAndCapturesStandardOutput) {
  // Each stream ends up somewhere else: the line read comes from the pipe, echo writes to the
  // file, and the message on standard error stays on the terminal. It is printed only if
  // descriptor 0 is not a terminal.
  auto options = shell(R"(read line; echo "out <$line>"; [ -t 0 ] || printf 'in is a pipe' >&2)");
  options.standardInput = "piped\n";
  options.standardOutput = workspace.root() / "stdout.txt";
  ProgramOnPty terminal(options);
  ASSERT_EQ(terminal.waitForExit(), ProcessEnd::exited(0));
  EXPECT_EQ(workspace.read(workspace.root() / "stdout.txt"), "out <piped>\n");
  EXPECT_EQ(terminal.rowText(1), "in is a pipe");
}

TEST_P(EndToEndHarnessOnEachEmulator, FakeClockRunsOnAcrossAnExecWithoutTouchingTheMonotonicClock) {
  auto options = shell(
      "date '+%F %T'; sleep 2.2; exec sh -c \"date '+%F %T'; "
      "python3 -c 'import time; print(int(time.monotonic()))' 2>/dev/null || echo none\"");
  // Two seconds before midnight: after the sleep of 2.2 seconds the clock stands just past
  // 00:00:00 on May 16. A clock that started afresh at the exec would show May 15 again.
  options.clockStart = sys_days{1990y / May / 15} + 23h + 59min + 58s;
  auto terminal = start(options);
  ASSERT_EQ(terminal->waitForExit(), ProcessEnd::exited(0)) << terminal->screenDump();
  // On Linux steady_clock and Python's time.monotonic() read the same clock, so their seconds can
  // be compared.
  const auto harnessMonotonic = duration_cast<seconds>(steady_clock::now().time_since_epoch());
  // A loaded machine may start the shell a little late: the seconds may run on, the day must not.
  EXPECT_TRUE(terminal->rowText(1).starts_with("1990-05-15 23:59:5")) << terminal->screenDump();
  EXPECT_TRUE(terminal->rowText(2).starts_with("1990-05-16 00:00:")) << terminal->screenDump();
  if (terminal->rowText(3) != "none") {  // without python3 the monotonic clock goes unchecked
    // Two seconds of leeway cover the dropped fractions and the time between the two readings.
    EXPECT_NEAR(std::stol(terminal->rowText(3)), harnessMonotonic.count(), 2)
        << terminal->screenDump();
  }
}

TEST_F(EndToEndHarness, WorkspaceWritesCrLfAppointmentsAndScripts) {
  workspace.writeAppointments({"05-15-90,Dentist", "06-01-90,Holiday"});
  // The last record ends in CR LF as well.
  EXPECT_EQ(workspace.read(workspace.drive() / "app.txt"),
            "05-15-90,Dentist\r\n06-01-90,Holiday\r\n");
  const auto script = workspace.writeScript("tool", "echo ran");
  // The false leaves out the owner's execute permission, which the call above gets by default.
  const auto notRunnable = workspace.writeScript("plain", "echo ran", false);
  using std::filesystem::perms;
  EXPECT_NE(std::filesystem::status(script).permissions() & perms::owner_exec, perms::none);
  EXPECT_EQ(std::filesystem::status(notRunnable).permissions() & perms::owner_exec, perms::none);
}

// printedAt is the offset in bytes of the character that was printed into the last cell, or
// nullopt if none was.
struct LastCellCase {
  std::string_view bytes;
  std::optional<std::size_t> printedAt;
};

// Offsets count the escape sequences too. ESC [25;80H is 8 bytes, so the Z after it is at 8; from
// column 79 the Z at 8 moves the cursor on and the Y at 9 is the one found; ESC ( 0 adds 3 bytes,
// which puts q at 11.
TEST(PrintsIntoLastCell, FindsACharacterPrintedWhileTheCursorStandsInTheLastCell) {
  const LastCellCase cases[] = {
      {"\033[25;80HZ", 8},                               // printed there
      {"\033[25;79HZY", 9},                              // the second character goes there
      {"\033[25;80H\033(0q", 11},                        // a line-drawing glyph too
      {"\033[25;79HZ", std::nullopt},                    // the cursor only comes to stand there
      {"\033[25;79HZ\033[25;79H\033[@Y", std::nullopt},  // Z pushed there by an insertion
      {"\033[25;80H\033[K", std::nullopt},               // erased
      {"\033[25;80H\033]0;title\007", std::nullopt},     // a window title is not printed
      {"\033[24;80HZ", std::nullopt},                    // the row above wraps without scrolling
  };
  for (const auto& c : cases) {
    // Drops the ESC that every case begins with from the trace.
    SCOPED_TRACE(std::string(c.bytes.substr(1)));
    EXPECT_EQ(printsIntoLastCell(c.bytes, 25, 80), c.printedAt);
  }
}

// The emulator's name becomes part of the test's name, so it must be unique and made of letters,
// digits or underscores.
INSTANTIATE_TEST_SUITE_P(Emulators, EndToEndHarnessOnEachEmulator,
                         ::testing::Values(Emulator::Libvterm, Emulator::Tmux),
                         [](const auto& info) { return emulatorName(info.param); });

}  // namespace
}  // namespace vemra::test_support
