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

class ExampleCompanionTest : public VemraTest {
 protected:
  // The options with `environment` added, the current directory in place of each %s.
  LaunchOptions optionsWith(
      const std::vector<std::pair<std::string, std::string>>& environment) const {
    LaunchOptions launchOptions = options();
    for (auto [name, value] : environment) {
      launchOptions.environment.emplace_back(name, inCurrentDirectory(value));
    }
    return launchOptions;
  }

  std::string inCurrentDirectory(std::string text) const {
    if (const auto at = text.find("%s"); at != std::string::npos) {
      text.replace(at, 2, workspace.currentDirectory().string());
    }
    return text;
  }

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

class EndToEndExampleCompanion : public ExampleCompanionTest,
                                 public ::testing::WithParamInterface<CompanionCase> {};

TEST_P(EndToEndExampleCompanion, EditsTheFileAndStartsVemraAgainWithTheNewList) {
  const CompanionCase& c = GetParam();
  putInPlace();
  std::string before = "05-15-90,Dentist\r\n";
  workspace.writeAppointmentBytes(before);
  std::filesystem::rename(workspace.drive() / "app.txt", workspace.drive() / c.fileName);
  auto terminal = launch(optionsWith(c.environment));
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
        // A VISUAL that names no program is passed over for the next editor in turn.
        CompanionCase{"MissingVisualPassedOver",
                      "app.txt",
                      false,
                      {{"VISUAL", "%s/no-such-editor"}, {"EDITOR", "%s/append"}},
                      "app.txt"},
        CompanionCase{"NameInCapitals", "APP.TXT", false, {{"EDITOR", "%s/append"}}, "APP.TXT"},
        CompanionCase{"NoFileMadeEmpty", "APP.TXT", true, {{"EDITOR", "%s/append"}}, "app.txt"},
        // Without VEMRA_DRIVE the home folder is the drive; without VISUAL and EDITOR, and with
        // no sensible-editor on the PATH, the program named editor is started from there.
        CompanionCase{"HomeAndThePathsEditor",
                      "app.txt",
                      false,
                      {{"VEMRA_DRIVE", ""}, {"HOME", "%s/../drive"}, {"PATH", "%s"}},
                      "app.txt"}),
    [](const auto& info) { return std::string(info.param.name); });

struct EditorTrouble {
  const char* name;
  std::vector<std::pair<std::string, std::string>> environment;  // %s: the current directory
  std::string line;                                              // what ml says, in row 1
};
void PrintTo(const EditorTrouble& c, std::ostream* out) {
  *out << c.name;
}

class EndToEndExampleCompanionTrouble : public ExampleCompanionTest,
                                        public ::testing::WithParamInterface<EditorTrouble> {};

// No editor to be found, or one that fails: ml says so, and vemra starts again only after ENTER,
// so that the line can be read before vemra's screen covers it.
TEST_P(EndToEndExampleCompanionTrouble, SaysSoAndWaitsForEnterBeforeVemraStartsAgain) {
  const EditorTrouble& c = GetParam();
  putInPlace();
  workspace.writeAppointments({"05-15-90,Dentist"});
  auto terminal = launch(optionsWith(c.environment));
  ASSERT_TRUE(waitForMenu(*terminal)) << terminal->screenDump();
  terminal->send("2");
  const std::string line = inCurrentDirectory(c.line);
  const std::string prompt = "ml: press ENTER to start vemra again";
  ASSERT_TRUE(terminal->waitUntil([&] {
    const std::string dump = terminal->screenDump();
    return dump.find(line) != std::string::npos && dump.find(prompt) != std::string::npos;
  })) << terminal->screenDump();
  terminal->pumpFor(500ms);
  EXPECT_NE(terminal->screenDump().find(prompt), std::string::npos)
      << "vemra started again without ENTER\n"
      << terminal->screenDump();
  terminal->send("\r");
  ASSERT_TRUE(waitForMenu(*terminal)) << terminal->screenDump();
  EXPECT_EQ(workspace.read(workspace.drive() / "app.txt"), "05-15-90,Dentist\r\n");
  terminal->send("1");
  EXPECT_EQ(terminal->waitForExit(), ProcessEnd::exited(0));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, EndToEndExampleCompanionTrouble,
    ::testing::Values(
        EditorTrouble{
            "NoEditorAtAll",
            {{"PATH", "/no-such-folder"}},
            "ml: found no editor among sensible-editor, editor, nano and vi (set EDITOR)"},
        EditorTrouble{"EditorFails", {{"EDITOR", "%s/fail"}}, "ml: %s/fail ended with status 3"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace vemra::test_support
