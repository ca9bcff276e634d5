// `vemra --check` on the real binary, and what the run says beside its screen about the lines of
// app.txt it cannot read: the one line after the run, and the file as editors save it.
#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "tests/e2e/vemra_session.h"

namespace vemra::test_support {
namespace {

using namespace std::string_literals;

class EndToEndFileCheck : public VemraTest {
 protected:
  struct Outcome {
    std::optional<ProcessEnd> end;
    std::string standardOutput;
    std::string standardError;
  };
  Outcome check() const {
    LaunchOptions launchOptions = options();
    launchOptions.arguments = {"--check"};
    launchOptions.standardOutput = workspace.root() / "out.txt";
    launchOptions.standardError = workspace.root() / "err.txt";
    auto terminal = launch(launchOptions);
    const std::optional<ProcessEnd> end = terminal->waitForExit();
    EXPECT_EQ(terminal->rawOutput(), "") << "nothing reaches the terminal";
    return {end, workspace.read(workspace.root() / "out.txt"),
            workspace.read(workspace.root() / "err.txt")};
  }
  // A glance: no terminal input and the screen text going nowhere; standard error on the
  // terminal is all its output.
  std::string glance(int status = 0) const {
    LaunchOptions launchOptions = options();
    launchOptions.arguments = {"-c", "exec \"$0\" </dev/null >/dev/null",
                               launchOptions.program.string()};
    launchOptions.program = "/bin/sh";
    auto terminal = launch(launchOptions);
    EXPECT_EQ(terminal->waitForExit(), ProcessEnd::exited(status));
    return terminal->rawOutput();
  }
  std::string appTxt() const { return (workspace.drive() / "app.txt").string(); }
};

TEST_F(EndToEndFileCheck, NamesEachLineItCannotReadAndLeavesTheFileAsItWas) {
  const std::string file =
      "05-15-90,Dentist\r\n1-4-27,Bank\r\n05-16-90\tTax\r\n05-17-90,\"Rent\x1b[2J\r\n"
      "05-18-90,Car\"\r\n05-19-90,Gym\r\n\r\n";
  workspace.writeAppointmentBytes(file);
  const auto written = std::filesystem::last_write_time(appTxt());
  const Outcome outcome = check();
  EXPECT_EQ(outcome.end, ProcessEnd::exited(1));
  EXPECT_EQ(outcome.standardOutput,
            "app.txt:2: \"1-4-27,Bank\": the month and the day need two digits each: write "
            "01-04-27\n"
            "app.txt:3: \"05-16-90\\tTax\": a tab where the comma should be: the run reads the "
            "whole line as its date (put a comma between the date and the note)\n"
            "app.txt:4: \"05-17-90,\"Rent\\e[2J\": holds the control byte 0x1B, which the run "
            "shows as a sign of its own (delete it)\n"
            "app.txt:7: \"\": a blank line, which the run reads as a date: it takes the next "
            "line for its note, or at the end of the file, the usual place for one, shows no "
            "appointments at all (delete the line)\n" +
                appTxt() + ": 7 lines, 4 of them not read as written\n");
  EXPECT_EQ(outcome.standardError, "");
  EXPECT_EQ(workspace.read(appTxt()), file);
  EXPECT_EQ(std::filesystem::last_write_time(appTxt()), written);
}

TEST_F(EndToEndFileCheck, SaysWhenEveryLineReadsAndWhenTheFileCannotBeRead) {
  workspace.writeAppointments({"05-15-90,Dentist", "05-16-90,\"Bank, 5pm\""});
  Outcome outcome = check();
  EXPECT_EQ(outcome.end, ProcessEnd::exited(0));
  EXPECT_EQ(outcome.standardOutput,
            appTxt() + ": 2 lines, each read as an appointment as written\n");

  std::filesystem::remove(appTxt());
  outcome = check();
  EXPECT_EQ(outcome.end, ProcessEnd::exited(2));
  EXPECT_EQ(outcome.standardOutput, "");
  EXPECT_TRUE(
      outcome.standardError.starts_with("vemra: no app.txt in " + workspace.drive().string()))
      << outcome.standardError;

  workspace.writeAppointmentBytes(
      "\xFF\xFE"
      "0\0005\0-\0001\0"s);
  outcome = check();
  EXPECT_EQ(outcome.end, ProcessEnd::exited(1));
  EXPECT_TRUE(outcome.standardOutput.starts_with("app.txt is saved as UTF-16"))
      << outcome.standardOutput;
}

// After a run through the whole file, one line names how many lines the listing could not show;
// after the terminal is handed back, never on the screen, and not when another program starts.
TEST_F(EndToEndFileCheck, AfterTheRunOneLinePointsToTheCheck) {
  workspace.writeAppointmentBytes("05-15-90,Dentist\r\n5-15-90,Bank\r\n05-15-1990,Tax\r\n");
  const std::string line =
      "vemra: 2 lines of app.txt cannot be read as appointments (vemra --check names them)";
  EXPECT_EQ(glance(), line + "\r\n");

  auto terminal = launch();
  ASSERT_TRUE(waitForMenu(*terminal)) << terminal->screenDump();
  EXPECT_EQ(terminal->rawOutput().find("vemra:"), std::string::npos);
  terminal->send("1");
  EXPECT_EQ(terminal->waitForExit(), ProcessEnd::exited(0));
  const std::string& output = terminal->rawOutput();
  ASSERT_GE(output.size(), line.size() + 2);
  EXPECT_EQ(output.substr(output.size() - line.size() - 2), line + "\r\n");
  EXPECT_EQ(output.find('\x1b', output.size() - line.size() - 2), std::string::npos);

  workspace.writeScript("ml", "exit 0");
  terminal = launch();
  ASSERT_TRUE(waitForMenu(*terminal)) << terminal->screenDump();
  terminal->send("2");
  EXPECT_EQ(terminal->waitForExit(), ProcessEnd::exited(0));
  EXPECT_EQ(terminal->rawOutput().find("vemra --check"), std::string::npos);
}

// A byte order mark at the start is skipped, so the first record is listed; one at the start
// of another line is not.
TEST_F(EndToEndFileCheck, AUtf8ByteOrderMarkAtTheStartIsNoPartOfTheFirstRecord) {
  workspace.writeAppointmentBytes(
      "\xEF\xBB\xBF"
      "05-15-90,Dentist\r\n05-16-90,Bank\r\n");
  auto terminal = launch();
  ASSERT_TRUE(waitForMenu(*terminal)) << terminal->screenDump();
  EXPECT_EQ(terminal->textAt(9, 12, 24), "*  05-15-90      Dentist") << terminal->screenDump();
  EXPECT_EQ(terminal->textAt(4, 32, 17), "APPOINTMENTS =  2") << terminal->screenDump();
  terminal->send("1");
  EXPECT_EQ(terminal->waitForExit(), ProcessEnd::exited(0));
  EXPECT_EQ(terminal->rawOutput().find("vemra:"), std::string::npos);
}

// The line after a failure at the end of the data names what the file holds there.
TEST_F(EndToEndFileCheck, TheEndOfTheDataIsNamedByWhatItHolds) {
  std::string utf16;
  for (const char byte : "05-15-90,Dentist\r\n05-16-90,Bank\r\n"s) {
    utf16 += byte;
    utf16 += '\0';
  }
  const struct {
    const char* name;
    std::string file;
    std::string line;
  } cases[] = {
      {"UTF-16", "\xFF\xFE" + utf16,
       "vemra: app.txt is saved as UTF-16, which vemra does not read: save it as UTF-8 or plain "
       "text (in its editor, or with iconv -f UTF-16LE -t UTF-8 app.txt >app-utf8.txt, then "
       "rename app-utf8.txt to app.txt)"},
      {"NUL bytes", "05-15-90,Dentist\r\n\0\0\0\0"s,
       R"(vemra: app.txt ends in NUL bytes, which are no appointment: line 2, "\x00\x00\x00\x00" (delete them))"},
      {"a date without its note", "05-15-90,Dentist\r\n\r\n\r\n05-16-90 Bank\r\n",
       R"(vemra: app.txt ends in a date without its note: line 4, "05-16-90 Bank" (put a comma between the date and the note))"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    workspace.writeAppointmentBytes(c.file);
    // No ENTER can come at "NO APPOINTMENTS WAITING !!!": the end of the input follows.
    EXPECT_EQ(glance(1), c.line + "\r\nvemra: Input past end of file (62)\r\n");
  }
}

}  // namespace
}  // namespace vemra::test_support
