// The example companion program shipped with vemra (docs/examples/ml): key 2 starts it, it opens
// the appointment file in the user's editor, and then starts ./vemra again, whose new screen lists
// what the editor added.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "tests/e2e/vemra_session.h"

namespace vemra::test_support {
namespace {

constexpr std::string_view kAddedLine = "+  05-16-90      Call the bank";

struct CompanionCase {
  const char* name;
  std::string fileName;  // app.txt on the drive as it is named there
  bool removedBeforeKeyTwo;
  std::vector<std::pair<std::string, std::string>> environment;  // %s: the current directory
  std::string editedFile;                                        // on the drive, after the editor
};
void PrintTo(const CompanionCase& c, std::ostream* out) {
  *out << c.name;
}

class EndToEndExampleCompanion : public VemraTest,
                                 public ::testing::WithParamInterface<CompanionCase> {
 protected:
  // ml and the vemra link in the current directory, as the README puts them; and two stand-in
  // editors there: one that appends a record to the file it is given, one that fails.
  void putInPlace() const {
    std::filesystem::copy_file(VEMRA_EXAMPLE_COMPANION, workspace.currentDirectory() / "ml");
    linkVemraIntoCurrentDirectory();
    workspace.writeScript("append", "printf '05-16-90,Call the bank\\r\\n' >> \"$1\"");
    workspace.writeScript("editor", "printf '05-16-90,Call the bank\\r\\n' >> \"$1\"");
    workspace.writeScript("fail", "exit 3");
  }

  bool listsTheAddedLine(const ProgramOnPty& terminal) const {
    for (int row = 9; row <= 18; ++row) {
      if (terminal.textAt(row, 12, static_cast<int>(kAddedLine.size())) == kAddedLine) {
        return true;
      }
    }
    return false;
  }
};

TEST_P(EndToEndExampleCompanion, EditsTheFileAndStartsVemraAgainWithTheNewList) {
  const CompanionCase& c = GetParam();
  putInPlace();
  std::string before = "05-15-90,Dentist\r\n";
  workspace.writeAppointmentBytes(before);
  std::filesystem::rename(workspace.drive() / "app.txt", workspace.drive() / c.fileName);
  LaunchOptions launchOptions = options();
  const std::string here = workspace.currentDirectory().string();
  for (auto [name, value] : c.environment) {
    if (const auto at = value.find("%s"); at != std::string::npos) {
      value.replace(at, 2, here);
    }
    launchOptions.environment.emplace_back(name, value);
  }
  auto terminal = launch(launchOptions);
  ASSERT_TRUE(waitForMenu(*terminal)) << terminal->screenDump();
  EXPECT_FALSE(listsTheAddedLine(*terminal));
  const pid_t vemra = terminal->pid();
  if (c.removedBeforeKeyTwo) {
    std::filesystem::remove(workspace.drive() / c.fileName);
    before.clear();
  }

  terminal->send("2");
  ASSERT_TRUE(terminal->waitUntil([&] { return listsTheAddedLine(*terminal); }))
      << terminal->screenDump();
  ASSERT_TRUE(waitForMenu(*terminal)) << terminal->screenDump();
  EXPECT_TRUE(terminal->running());
  // ml took the place of the first vemra, and vemra again took ml's, in the same process.
  EXPECT_EQ(terminal->pid(), vemra);
  EXPECT_EQ(std::filesystem::read_symlink("/proc/" + std::to_string(vemra) + "/exe"),
            std::filesystem::canonical(VEMRA_BINARY));
  EXPECT_EQ(workspace.read(workspace.drive() / c.editedFile),
            before + "05-16-90,Call the bank\r\n");
  std::vector<std::string> driveFiles;
  for (const auto& entry : std::filesystem::directory_iterator(workspace.drive())) {
    driveFiles.push_back(entry.path().filename().string());
  }
  EXPECT_EQ(driveFiles, std::vector<std::string>{c.editedFile}) << "no second file made";

  terminal->send("1");
  EXPECT_EQ(terminal->waitForExit(), ProcessEnd::exited(0));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, EndToEndExampleCompanion,
    ::testing::Values(
        CompanionCase{"Editor", "app.txt", false, {{"EDITOR", "%s/append"}}, "app.txt"},
        CompanionCase{"VisualBeforeEditor",
                      "app.txt",
                      false,
                      {{"VISUAL", "%s/append"}, {"EDITOR", "%s/fail"}},
                      "app.txt"},
        CompanionCase{"NameInCapitals", "APP.TXT", false, {{"EDITOR", "%s/append"}}, "APP.TXT"},
        CompanionCase{"NoFileMadeEmpty", "APP.TXT", true, {{"EDITOR", "%s/append"}}, "app.txt"},
        // Without VEMRA_DRIVE the home folder is the drive; without VISUAL and EDITOR the program
        // named editor is started from the PATH.
        CompanionCase{"HomeAndThePathsEditor",
                      "app.txt",
                      false,
                      {{"VEMRA_DRIVE", ""}, {"HOME", "%s/../drive"}, {"PATH", "%s:/usr/bin:/bin"}},
                      "app.txt"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace vemra::test_support
