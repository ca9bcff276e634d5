// The screen as text: on standard output that is not a terminal (a file, a pipe, from cron), and
// on a terminal that cannot place its cursor, with the reason on standard error; what is said
// when the text cannot be written.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

#include "tests/e2e/vemra_session.h"

namespace vemra::test_support {
namespace {

using EndToEndScreenAsText = VemraTest;

// No terminal at all, as from cron: the screen goes to standard output as text, and standard
// error stays quiet.
TEST_F(EndToEndScreenAsText, StandardOutputThatIsNoTerminalGetsAReadableReportOfTheScreen) {
  workspace.writeAppointments({"05-15-90,Dentist"});
  auto launchOptions = options();
  launchOptions.standardInput = "";
  launchOptions.standardOutput = workspace.root() / "screen.txt";
  launchOptions.standardError = workspace.root() / "errors.txt";
  auto terminal = launch(launchOptions);
  EXPECT_EQ(terminal->waitForExit(), ProcessEnd::exited(0)) << terminal->screenDump();
  EXPECT_EQ(workspace.read(workspace.root() / "errors.txt"), "");

  const std::string report = workspace.read(workspace.root() / "screen.txt");
  EXPECT_TRUE(isValidUtf8(report));
  EXPECT_EQ(report.find('\x1b'), std::string::npos) << "no terminal control sequences:\n" << report;
  EXPECT_NE(report.find(kBanner), std::string::npos) << report;
  EXPECT_NE(report.find("  Today is 05-15-1990"), std::string::npos) << report;
  EXPECT_NE(report.find("05-15-90      Dentist"), std::string::npos) << report;
  EXPECT_NE(report.find(kMenuText), std::string::npos) << report;
  // The menu's first turn is drawn whole before the end of the input ends the program.
  const std::size_t clock = report.find("Time = ");
  ASSERT_NE(clock, std::string::npos) << report;
  EXPECT_TRUE(isTimeInMinute(report.substr(clock + 7, 8), "09:00")) << report;
}

// Without a terminal the text is all the run gives: when it cannot be written, standard error
// says so with the system's reason, and the status is 1. A reader that has gone, as `head` after
// its lines, is no failure of the run: nothing is said, and the status is the run's.
TEST_F(EndToEndScreenAsText, ScreenTextThatCannotBeWrittenIsSaidAndEndsWithStatusOne) {
  workspace.writeAppointments({"05-15-90,Dentist"});
  const struct {
    const char* name;
    std::string redirection;
    std::string report;  // all that standard error gets
    int status;
  } cases[] = {
      {"a full disk", ">/dev/full",
       "vemra: cannot write the screen as text to standard output: No space left on device (make "
       "room on its disk, or send it elsewhere)\r\n",
       1},
      {"a closed standard output", ">&-",
       "vemra: cannot write the screen as text to standard output: Bad file descriptor (it was "
       "closed; send it to a file, or to /dev/null to have none)\r\n",
       1},
      {"a reader that has gone", "", "", 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // On the real clock: the preloaded fake clock opens files of its own before the program
    // starts, which would take the closed descriptor's number.
    LaunchOptions launchOptions = options(std::nullopt);
    if (c.redirection.empty()) {
      launchOptions.standardInput = "";
      launchOptions.standardOutputReaderGone = true;
    } else {
      launchOptions.arguments = {"-c", "exec \"$0\" </dev/null " + c.redirection,
                                 launchOptions.program.string()};
      launchOptions.program = "/bin/sh";
    }
    auto terminal = launch(launchOptions);
    EXPECT_EQ(terminal->waitForExit(), ProcessEnd::exited(c.status));
    EXPECT_EQ(terminal->rawOutput(), c.report);
  }
}

TEST_F(EndToEndScreenAsText, OutputToAFileDrawsOnTheKeyboardsTerminalAndReportsTheMenu) {
  workspace.writeAppointments({"05-15-90,Dentist"});
  LaunchOptions launchOptions = options();
  launchOptions.standardOutput = workspace.root() / "today.txt";
  auto terminal = launch(launchOptions);
  ASSERT_TRUE(waitForMenu(*terminal)) << "the screen is drawn on the terminal\n"
                                      << terminal->screenDump();
  EXPECT_EQ(workspace.read(workspace.root() / "today.txt"), "") << "nothing before the end";
  terminal->send("1");
  EXPECT_EQ(terminal->waitForExit(), ProcessEnd::exited(0));
  EXPECT_TRUE(terminal->screenIsBlank()) << terminal->screenDump();

  const std::string report = workspace.read(workspace.root() / "today.txt");
  EXPECT_EQ(report.find('\x1b'), std::string::npos) << report;
  EXPECT_NE(report.find("05-15-90      Dentist"), std::string::npos) << report;
  EXPECT_NE(report.find(kMenuText), std::string::npos) << "the screen before key 1 cleared it\n"
                                                       << report;
}

TEST_F(EndToEndScreenAsText, APipedKeyOneWithOutputToAFileReportsTheMenu) {
  workspace.writeAppointments({"05-15-90,Dentist"});
  LaunchOptions launchOptions = options();
  launchOptions.standardInput = "1";
  launchOptions.standardOutput = workspace.root() / "out.txt";
  auto terminal = launch(launchOptions);
  EXPECT_EQ(terminal->waitForExit(), ProcessEnd::exited(0));
  const std::string report = workspace.read(workspace.root() / "out.txt");
  EXPECT_NE(report.find(kBanner), std::string::npos) << report;
  EXPECT_NE(report.find(kMenuText), std::string::npos) << report;
}

TEST_F(EndToEndScreenAsText, ATerminalThatCannotPlaceItsCursorGetsTheReportAndAReason) {
  workspace.writeAppointments({"05-15-90,Dentist"});
  LaunchOptions launchOptions = options();
  launchOptions.environment.push_back({"TERM", "dumb"});
  launchOptions.standardError = workspace.root() / "errors.txt";
  auto terminal = launch(launchOptions);
  terminal->send("1");  // waits until the menu takes it
  EXPECT_EQ(terminal->waitForExit(), ProcessEnd::exited(0));

  const std::string& bytes = terminal->rawOutput();
  EXPECT_EQ(bytes.find('\x1b'), std::string::npos) << "no control sequences at all";
  EXPECT_NE(bytes.find("05-15-90      Dentist\r\n"), std::string::npos) << bytes;
  EXPECT_NE(bytes.find(kMenuText), std::string::npos) << bytes;
  EXPECT_NE(terminal->terminalModes().c_lflag & ECHO, 0U);
  const std::string errors = workspace.read(workspace.root() / "errors.txt");
  EXPECT_EQ(std::ranges::count(errors, '\n'), 1) << errors;
  EXPECT_TRUE(errors.starts_with("vemra: ")) << errors;
  EXPECT_NE(errors.find("TERM=dumb"), std::string::npos) << errors;
  EXPECT_NE(errors.find("cursor"), std::string::npos) << errors;
}

std::size_t occurrences(std::string_view text, std::string_view part) {
  std::size_t count = 0;
  for (std::size_t at = text.find(part); at != std::string_view::npos;
       at = text.find(part, at + part.size())) {
    ++count;
  }
  return count;
}

// On a terminal that cannot place its cursor the reason stands on standard error from the start,
// and each wait for a key begins with the screen as text, whole: written once however long the
// wait, and not again at the end.
struct TextWaitCase {
  const char* name;
  std::vector<std::string> appointments;  // no app.txt when empty
  std::string shown;                      // what the wait shows, with what its turn drew
  std::string key;                        // that ends the wait
  std::string shownNext;                  // what the next wait shows, if one follows
};
void PrintTo(const TextWaitCase& c, std::ostream* out) {
  *out << c.name;
}

class EndToEndTextWait : public VemraTest, public ::testing::WithParamInterface<TextWaitCase> {};

TEST_P(EndToEndTextWait, ShowsTheScreenOnceWhenTheWaitBegins) {
  const TextWaitCase& c = GetParam();
  if (!c.appointments.empty()) {
    workspace.writeAppointments(c.appointments);
  }
  LaunchOptions launchOptions = options();
  launchOptions.environment.push_back({"TERM", "dumb"});
  launchOptions.standardError = workspace.root() / "errors.txt";
  auto terminal = launch(launchOptions);
  const auto shown = [&](const std::string& text) {
    return terminal->waitUntil(
        [&] { return terminal->rawOutput().find(text) != std::string::npos; });
  };
  ASSERT_TRUE(shown(c.shown)) << terminal->rawOutput();
  const std::string errors = workspace.read(workspace.root() / "errors.txt");
  EXPECT_TRUE(errors.starts_with("vemra: TERM=dumb")) << "the reason comes first\n" << errors;
  EXPECT_EQ(std::ranges::count(errors, '\n'), 1) << errors;
  terminal->pumpFor(1500ms);  // the clock goes on
  EXPECT_EQ(occurrences(terminal->rawOutput(), c.shown), 1U) << terminal->rawOutput();

  terminal->send(c.key);
  if (!c.shownNext.empty()) {
    ASSERT_TRUE(shown(c.shownNext)) << terminal->rawOutput();
    terminal->send("1");
  }
  EXPECT_EQ(terminal->waitForExit(), ProcessEnd::exited(0));
  EXPECT_EQ(occurrences(terminal->rawOutput(), c.shown), 1U) << terminal->rawOutput();
  if (!c.shownNext.empty()) {
    EXPECT_EQ(occurrences(terminal->rawOutput(), c.shownNext), 1U) << terminal->rawOutput();
  }
  EXPECT_EQ(terminal->rawOutput().find('\x1b'), std::string::npos) << "no control sequences";
  EXPECT_EQ(occurrences(workspace.read(workspace.root() / "errors.txt"), "TERM="), 1U)
      << "no second note";
}

std::vector<std::string> tenUnlistedRecords() {
  return std::vector<std::string>(10, "01-01-80,Long ago");
}

INSTANTIATE_TEST_SUITE_P(
    Waits, EndToEndTextWait,
    ::testing::Values(
        TextWaitCase{"Menu", {"05-15-90,Dentist"}, "APPOINTMENTS =  1   Time = 09:00:", "1", ""},
        TextWaitCase{"Prompt", tenUnlistedRecords(), "APPOINTMENTS =  10  Time = 09:00:0", "x",
                     "Appointment =  0   Time = 09:00:0"},
        TextWaitCase{"MissingDataScreen",
                     {},
                     "NO APPOINTMENTS WAITING !!!\r\n\r\n" + std::string(24, ' ') +
                         "Press ENTER to continue >",
                     "\r",
                     ""}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace vemra::test_support
