// The options answered before the terminal is taken, and every other command line handed on.
#include <gtest/gtest.h>
#include <termios.h>

#include <string>
#include <vector>

#include "tests/e2e/vemra_session.h"

namespace vemra::test_support {
namespace {

// Runs vemra on a terminal of its own with chosen arguments and judges it by its exit status and
// the bytes it wrote. A lone help or version option must print and end; two options together must
// bring up the menu and reach ml unchanged. The parameterised tests run once for each of the four
// spellings, the others use the plain fixture. Each test fills in options() before launch().
class EndToEndAnsweredOption : public VemraTest,
                               public ::testing::WithParamInterface<const char*> {};

TEST_P(EndToEndAnsweredOption, PrintsItsTextAndLeavesTheTerminalAlone) {
  auto launchOptions = options();
  launchOptions.arguments = {GetParam()};
  auto terminal = launch(launchOptions);

  // Waiting for the end first means the output below is complete.
  EXPECT_EQ(terminal->waitForExit(), ProcessEnd::exited(0)) << terminal->screenDump();
  const std::string& output = terminal->rawOutput();
  EXPECT_EQ(output.find('\x1b'), std::string::npos) << "an escape sequence reached the terminal";
  // The spelling isn't told apart here, so either text passes; VersionIsTheProjectVersion pins the
  // exact version line.
  EXPECT_TRUE(output.starts_with("Usage: vemra") || output.starts_with("vemra ")) << output;
  const termios modes = terminal->terminalModes();
  EXPECT_TRUE(modes.c_lflag & ICANON);
  EXPECT_TRUE(modes.c_lflag & ECHO);
  EXPECT_FALSE(terminal->altScreen());
  EXPECT_TRUE(terminal->cursorVisible());
}

INSTANTIATE_TEST_SUITE_P(HelpAndVersion, EndToEndAnsweredOption,
                         ::testing::Values("-h", "--help", "-V", "--version"));

using EndToEndCommandLine = VemraTest;

TEST_F(EndToEndCommandLine, VersionIsTheProjectVersion) {
  auto launchOptions = options();
  launchOptions.arguments = {"--version"};
  auto terminal = launch(launchOptions);

  EXPECT_EQ(terminal->waitForExit(), ProcessEnd::exited(0));
  // The terminal turns the program's \n into \r\n. The macro must be a string literal for the
  // pieces to join.
  EXPECT_EQ(terminal->rawOutput(), "vemra " VEMRA_PROJECT_VERSION "\r\n");
}

// A reader that has gone makes the write fail: status 1 and a line on standard error, not SIGPIPE.
TEST_P(EndToEndAnsweredOption, ToAStandardOutputWhoseReaderHasGoneEndsWithStatusOne) {
  auto launchOptions = options();
  launchOptions.arguments = {GetParam()};
  launchOptions.standardOutputReaderGone = true;
  auto terminal = launch(launchOptions);

  EXPECT_EQ(terminal->waitForExit(), ProcessEnd::exited(1));
  // Standard output leads nowhere here, so only the line from standard error reaches the terminal.
  EXPECT_EQ(terminal->rawOutput(), "vemra: cannot write to standard output\r\n");
}

TEST_F(EndToEndCommandLine, AnyOtherCommandLineRunsTheReminderAndIsHandedOn) {
  workspace.writeAppointments({"05-15-90,Dentist"});
  const auto record = workspace.root() / "arguments.txt";
  // The quoted "$@" gives each argument a line of its own, so a joined, split or reordered
  // argument would change the record.
  workspace.writeScript("ml", "printf '%s\\n' \"$@\" > '" + record.string() + "'");
  auto launchOptions = options();
  launchOptions.arguments = {"--help", "--version"};
  auto terminal = launch(launchOptions);

  ASSERT_TRUE(waitForMenu(*terminal)) << terminal->screenDump();
  terminal->send("2");
  EXPECT_EQ(terminal->waitForExit(), ProcessEnd::exited(0)) << terminal->screenDump();
  EXPECT_EQ(workspace.read(record), "--help\n--version\n");
}

}  // namespace
}  // namespace vemra::test_support
