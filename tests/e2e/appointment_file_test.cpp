// The appointment file on the real binary: the drive it is read from, the line that says where
// the program looked when there was none, and notes written in UTF-8.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <optional>
#include <string>

#include "tests/e2e/vemra_session.h"

namespace vemra::test_support {
namespace {

class EndToEndAppointmentFile : public VemraTest {
 protected:
  std::string missingFileLine() const {
    return "vemra: no app.txt in " + workspace.drive().string() +
           " (set VEMRA_DRIVE to read another folder)";
  }
};

TEST_F(EndToEndAppointmentFile, WithoutVemraDriveTheHomeFolderIsTheDrive) {
  workspace.writeAppointments({"05-15-90,Dentist"});
  LaunchOptions launchOptions = options();
  launchOptions.environment = {{"VEMRA_DRIVE", ""}, {"HOME", workspace.drive().string()}};
  auto terminal = launch(launchOptions);
  ASSERT_TRUE(waitForMenu(*terminal)) << terminal->screenDump();
  EXPECT_EQ(terminal->textAt(9, 12, 24), "*  05-15-90      Dentist") << terminal->screenDump();
}

// The line comes after the terminal is put back: nothing follows it but its line end.
TEST_F(EndToEndAppointmentFile, AMissingFileIsNamedOnStandardErrorAtTheEnd) {
  auto terminal = launch();
  ASSERT_TRUE(waitForMissingDataScreen(*terminal)) << terminal->screenDump();
  terminal->send("\r");
  EXPECT_EQ(terminal->waitForExit(), ProcessEnd::exited(0));

  const std::string& output = terminal->rawOutput();
  const std::size_t at = output.rfind(missingFileLine());
  ASSERT_NE(at, std::string::npos)
      << output.substr(output.size() - std::min<std::size_t>(300, output.size()));
  EXPECT_EQ(output.find_first_not_of("\r\n", at + missingFileLine().size()), std::string::npos);
}

// A folder's name is outside text: its line end and escape sequences are shown as escapes, so
// the line stays one line and the terminal is neither cleared nor left red.
TEST_F(EndToEndAppointmentFile, ControlBytesOfTheFolderReachTheLineAsEscapes) {
  LaunchOptions launchOptions = options();
  launchOptions.environment.emplace_back("VEMRA_DRIVE", "/tmp/no\nsuch\x1b[31mRED\x1b[2J");
  auto terminal = launch(launchOptions);
  ASSERT_TRUE(waitForMissingDataScreen(*terminal)) << terminal->screenDump();
  const std::size_t before = terminal->rawOutput().size();
  terminal->send("\r");
  EXPECT_EQ(terminal->waitForExit(), ProcessEnd::exited(0));

  const std::string line =
      R"(vemra: cannot look in /tmp/no\nsuch\e[31mRED\e[2J for app.txt: No such file or directory)"
      " (set VEMRA_DRIVE to the folder that holds app.txt)";
  const std::string output = terminal->rawOutput().substr(before);
  const std::size_t at = output.rfind(line);
  ASSERT_NE(at, std::string::npos) << output;
  EXPECT_EQ(output.substr(at + line.size()), "\r\n");
  // The one line, wrapped at the 80th column, on the terminal as the program left it.
  const int rest = static_cast<int>(line.size()) - 80;
  EXPECT_EQ(terminal->textAt(1, 1, 80) + terminal->textAt(2, 1, rest), line)
      << terminal->screenDump();
  EXPECT_EQ(terminal->cursor(), (CursorPosition{3, 1})) << terminal->screenDump();
}

// Without a terminal (from cron, or a login script with its input at an end) no ENTER can come at
// "NO APPOINTMENTS WAITING !!!": standard error gets the line that names the cause, then the
// report that the input ended, and the status is 1. A file read whole says nothing, status 0.
TEST_F(EndToEndAppointmentFile, WithoutATerminalTheCauseAndTheEndOfInputAreSaid) {
  const struct {
    const char* name;
    std::optional<std::string> appointments;  // none: no app.txt
    std::string report;                       // all that standard error gets
    int status;
  } cases[] = {
      {"no app.txt", std::nullopt, missingFileLine() + "\r\nvemra: Input past end of file (62)\r\n",
       1},
      {"a blank line at the end", "05-15-90,Dentist\r\n\r\n",
       "vemra: app.txt ends in a date without its note: line 2 is blank (delete the blank line at "
       "the end of the file)\r\nvemra: Input past end of file (62)\r\n",
       1},
      {"a file read whole", "05-15-90,Dentist\r\n", "", 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::filesystem::remove(workspace.drive() / "app.txt");
    if (c.appointments) {
      workspace.writeAppointmentBytes(*c.appointments);
    }
    LaunchOptions launchOptions = options();
    launchOptions.arguments = {"-c", "exec \"$0\" </dev/null >/dev/null",
                               launchOptions.program.string()};
    launchOptions.program = "/bin/sh";
    auto terminal = launch(launchOptions);
    EXPECT_EQ(terminal->waitForExit(), ProcessEnd::exited(c.status));
    EXPECT_EQ(terminal->rawOutput(), c.report);
  }
}

// Each cause that leaves no app.txt to read gets its own reason on standard error, and a fix that
// fits it; the missing-data screen and the failure's number stay as they were.
TEST_F(EndToEndAppointmentFile, WithoutATerminalEachCauseIsSaidWithItsReasonAndFix) {
  const std::filesystem::path drive = workspace.drive();
  const std::string tooLong = (drive / std::string(300, 'x')).string();
  const std::string driveFix = " (set VEMRA_DRIVE to the folder that holds app.txt)";
  const std::string placeFix =
      " (put a file of that name in its place, or set VEMRA_DRIVE to read another folder)";
  const struct {
    const char* name;
    std::string setUp;  // shell commands run in the drive before vemra
    std::string driveFolder;
    std::string line;
  } cases[] = {
      {"a folder", "mkdir app.txt", drive.string(),
       "vemra: cannot read app.txt in " + drive.string() + ": it is a folder, not a file" +
           placeFix},
      {"a FIFO", "mkfifo app.txt", drive.string(),
       "vemra: cannot read app.txt in " + drive.string() + ": it is a FIFO, not a file" + placeFix},
      {"a device", "ln -s /dev/null app.txt", drive.string(),
       "vemra: cannot read app.txt in " + drive.string() +
           ": it is a character device, not a file" + placeFix},
      {"a drive that is a file", "touch plain", (drive / "plain").string(),
       "vemra: cannot look in " + (drive / "plain").string() + " for app.txt: Not a directory" +
           driveFix},
      {"a drive that does not exist", "", (drive / "gone").string(),
       "vemra: cannot look in " + (drive / "gone").string() +
           " for app.txt: No such file or directory" + driveFix},
      {"a drive's name too long", "", tooLong,
       "vemra: cannot look in " + tooLong + " for app.txt: File name too long" + driveFix},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::filesystem::remove_all(drive);
    std::filesystem::create_directory(drive);
    LaunchOptions launchOptions = options();
    launchOptions.environment = {{"VEMRA_DRIVE", c.driveFolder}};
    launchOptions.arguments = {"-c",
                               "cd \"$1\" && " + (c.setUp.empty() ? ":" : c.setUp) +
                                   " && cd \"$2\" && exec \"$0\" </dev/null >/dev/null",
                               launchOptions.program.string(), drive.string(),
                               workspace.currentDirectory().string()};
    launchOptions.program = "/bin/sh";
    auto terminal = launch(launchOptions);
    EXPECT_EQ(terminal->waitForExit(), ProcessEnd::exited(1));
    EXPECT_EQ(terminal->rawOutput(), c.line + "\r\nvemra: Input past end of file (62)\r\n");
  }
}

// A file the user may not read: the reason, and the chmod that lets them. Root reads every file,
// so a run as root is started without the capabilities that let it.
TEST_F(EndToEndAppointmentFile, AnUnreadableFileIsSaidAfterEnterWithTheChmodThatMendsIt) {
  workspace.writeAppointments({"05-15-90,Dentist"});
  const std::filesystem::path file = workspace.drive() / "app.txt";
  std::filesystem::permissions(file, std::filesystem::perms::none);
  LaunchOptions launchOptions = options();
  if (::geteuid() == 0) {
    launchOptions.arguments = {"--inh-caps=-all", "--bounding-set=-dac_override,-dac_read_search",
                               "--", launchOptions.program.string()};
    launchOptions.program = "/usr/bin/setpriv";
  }
  auto terminal = launch(launchOptions);
  ASSERT_TRUE(waitForMissingDataScreen(*terminal)) << terminal->screenDump();
  terminal->send("\r");
  EXPECT_EQ(terminal->waitForExit(), ProcessEnd::exited(0));
  const std::string line = "vemra: cannot read app.txt in " + workspace.drive().string() +
                           ": Permission denied (let yourself read it: chmod u+r " + file.string() +
                           ")";
  const std::string& output = terminal->rawOutput();
  EXPECT_NE(output.find(line + "\r\n"), std::string::npos)
      << output.substr(output.size() - std::min<std::size_t>(300, output.size()));
}

// Keys typed at "NO APPOINTMENTS WAITING !!!" and then Ctrl-C leave the cursor after "*Break*":
// the line on standard error starts a line of its own below it.
TEST_F(EndToEndAppointmentFile, TheLineAfterBreakStartsALineOfItsOwn) {
  auto terminal = launch();
  ASSERT_TRUE(waitForMissingDataScreen(*terminal)) << terminal->screenDump();
  terminal->send("123\x03");
  EXPECT_TRUE(terminal->waitForExit().has_value());
  terminal->pumpFor(100ms);
  EXPECT_EQ(terminal->textAt(13, 25, 36), std::string(kPressEnter) + "123*Break*")
      << terminal->screenDump();
  EXPECT_EQ(terminal->textAt(14, 1, 80), missingFileLine().substr(0, 80)) << terminal->screenDump();
}

// With standard error gone the line goes nowhere: it was never on standard output, and the
// program ends as it would have.
TEST_F(EndToEndAppointmentFile, TheMissingFileLineIsOnStandardErrorOnly) {
  LaunchOptions launchOptions = options();
  launchOptions.standardErrorReaderGone = true;
  auto terminal = launch(launchOptions);
  ASSERT_TRUE(waitForMissingDataScreen(*terminal)) << terminal->screenDump();
  terminal->send("\r");
  EXPECT_EQ(terminal->waitForExit(), ProcessEnd::exited(0));
  EXPECT_EQ(terminal->rawOutput().find("no app.txt"), std::string::npos);
}

TEST_F(EndToEndAppointmentFile, AFileThatIsReadLeavesNoLine) {
  workspace.writeAppointments({"05-15-90,Dentist"});
  auto terminal = launch();
  ASSERT_TRUE(waitForMenu(*terminal)) << terminal->screenDump();
  terminal->send("1");
  EXPECT_EQ(terminal->waitForExit(), ProcessEnd::exited(0));
  EXPECT_EQ(terminal->rawOutput().find("app.txt"), std::string::npos);
}

// A note saved in UTF-8 shows its letters; one in code page 437 bytes shows them too.
TEST_F(EndToEndAppointmentFile, NotesInUtf8AndInCodePage437ShowTheSameLetters) {
  workspace.writeAppointments(
      {"05-20-90,Caf\xC3\xA9 m\xC3\xBCnchen", "05-21-90,Caf\x82 m\x81nchen"});
  auto terminal = launch();
  ASSERT_TRUE(waitForMenu(*terminal)) << terminal->screenDump();
  EXPECT_TRUE(showsInColour(*terminal, 9, 15, "05-20-90      Café münchen", kGreen));
  EXPECT_TRUE(showsInColour(*terminal, 10, 15, "05-21-90      Café münchen", kGreen));
}

}  // namespace
}  // namespace vemra::test_support
