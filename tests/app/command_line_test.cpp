// The command line: which argument lists are answered without running the reminder, and the
// texts of the answers.
#include "app/command_line.h"

#include <gtest/gtest.h>

#include <regex>
#include <sstream>
#include <string>
#include <vector>

namespace vemra::app {
namespace {

struct RequestCase {
  std::vector<const char*> arguments;
  CommandLineRequest expected;
};

class CommandLineRequests : public ::testing::TestWithParam<RequestCase> {};

// Runs once for each row of the table below. The whole list decides, so a known option with
// anything before or after it must still come out as RunReminder.
TEST_P(CommandLineRequests, OnlyALoneHelpOrVersionOptionIsAnswered) {
  const RequestCase& c = GetParam();
  EXPECT_EQ(requestOf(c.arguments), c.expected);
}

using enum CommandLineRequest;
// The near misses pin down exact, case-sensitive matching: -V shows the version while -v runs the
// reminder, and a shortened, joined or padded option is no option. A new option needs its own row
// here and one with an extra argument, as --check has.
INSTANTIATE_TEST_SUITE_P(
    Table, CommandLineRequests,
    ::testing::Values(RequestCase{{"-h"}, ShowUsage}, RequestCase{{"--help"}, ShowUsage},
                      RequestCase{{"-V"}, ShowVersion}, RequestCase{{"--version"}, ShowVersion},
                      RequestCase{{"--check"}, CheckFile},
                      RequestCase{{"--check", "x"}, RunReminder}, RequestCase{{"-c"}, RunReminder},
                      // Nothing at all, and everything else, is the reminder's, handed on as it is.
                      RequestCase{{}, RunReminder}, RequestCase{{""}, RunReminder},
                      RequestCase{{"--help", "x"}, RunReminder},
                      RequestCase{{"x", "--help"}, RunReminder},
                      RequestCase{{"-V", "-V"}, RunReminder}, RequestCase{{"-v"}, RunReminder},
                      RequestCase{{"-H"}, RunReminder}, RequestCase{{"--HELP"}, RunReminder},
                      RequestCase{{"-help"}, RunReminder}, RequestCase{{"--vers"}, RunReminder},
                      RequestCase{{"-hV"}, RunReminder}, RequestCase{{"--help="}, RunReminder},
                      RequestCase{{" -h"}, RunReminder}, RequestCase{{"alpha"}, RunReminder}));

// regex_match must cover the whole text, so a missing newline or a second line fails; 2.10 passes
// as the number, 2. does not.
TEST(CommandLineTexts, VersionIsTheProgramNameAndADottedNumberOnOneLine) {
  EXPECT_TRUE(std::regex_match(versionText(), std::regex("vemra [0-9]+(\\.[0-9]+)*\n")))
      << versionText();
}

TEST(CommandLineTexts, UsageFitsAnEightyColumnTerminalAndNamesWhatAUserLooksFor) {
  const std::string usage(usageText());
  // Stops the test here on an empty text, since back() on an empty string is undefined.
  ASSERT_FALSE(usage.empty());
  EXPECT_EQ(usage.back(), '\n');
  std::istringstream lines(usage);
  for (std::string line; std::getline(lines, line);) {
    // The size counts bytes, so a character outside ASCII in UTF-8 takes more than one of the 79.
    EXPECT_LE(line.size(), 79U) << line;
  }
  for (const char* needed : {"Usage: vemra", "--help", "--version", "app.txt", "VEMRA_DRIVE",
                             "HOME", "TERM", "ml.exe or ml", "man vemra", "--check"}) {
    EXPECT_NE(usage.find(needed), std::string::npos) << needed;
  }
}

}  // namespace
}  // namespace vemra::app
