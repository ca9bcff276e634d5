/*
 * Checks how Drive turns backslash-separated paths, with or without "C:", into paths below a root
 * folder, and how that root is chosen from the environment. The path tests work on a small tree of
 * mixed-case names built anew for each test, so a match shows the spelling on disk and a miss
 * shows the spelling asked for. The environment test changes process-wide variables through a
 * scoped guard that puts them back.
 */
#include "platform/system/drive.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <optional>
#include <string>

#include "tests/support/temp_folder.h"

namespace vemra::platform {
namespace {

namespace fs = std::filesystem;

class DriveTest : public ::testing::Test {
 protected:
  void SetUp() override {
    fs::create_directories(root_ / "Notes" / "Old");
    touch(root_ / "APP.TXT");
    touch(root_ / "Notes" / "Week.Txt");
    touch(root_ / "Notes" / "Old" / "june.txt");
  }
  static void touch(const fs::path& path) { std::ofstream(path) << "x"; }

  test_support::TempFolder folder_{"vemra-drive"};
  // Initialised from folder_, so it must stay declared after it.
  const fs::path root_ = folder_.path();
};

TEST_F(DriveTest, PartsMatchEntriesWithoutRegardToCase) {
  const Drive drive(root_);
  EXPECT_EQ(drive.complete("\\app.txt"), root_ / "APP.TXT");
  EXPECT_EQ(drive.complete("\\NOTES\\WEEK.TXT"), root_ / "Notes" / "Week.Txt");
  EXPECT_EQ(drive.complete("\\notes\\old\\JUNE.TXT"), root_ / "Notes" / "Old" / "june.txt");
  EXPECT_EQ(drive.complete("C:\\App.Txt"), root_ / "APP.TXT");
}

TEST_F(DriveTest, UnmatchedPartsAreKeptAsWritten) {
  const Drive drive(root_);
  EXPECT_EQ(drive.complete("\\missing.txt"), root_ / "missing.txt");
  // Once a part has no match, the rest is kept too: app.txt is not matched to the APP.TXT in the
  // root.
  EXPECT_EQ(drive.complete("\\Gone\\app.txt"), root_ / "Gone" / "app.txt");
  EXPECT_FALSE(fs::exists(drive.complete("\\notes\\nothing.txt")));
}

// Needs a case-sensitive file system, where both spellings can exist side by side.
TEST_F(DriveTest, AnExactMatchWinsOverOtherCases) {
  touch(root_ / "app.txt");
  const Drive drive(root_);
  EXPECT_EQ(drive.complete("\\app.txt"), root_ / "app.txt");
  EXPECT_EQ(drive.complete("\\APP.TXT"), root_ / "APP.TXT");
}

TEST_F(DriveTest, ParentPartsStopAtTheRoot) {
  const Drive drive(root_ / "Notes");
  // Both parent parts are absorbed at Notes, so the last part is still looked up there.
  EXPECT_EQ(drive.complete("\\..\\..\\week.txt"), root_ / "Notes" / "Week.Txt");
  EXPECT_EQ(drive.complete("\\old\\..\\.\\week.txt"), root_ / "Notes" / "Week.Txt");
}

// An empty value counts as unset and falls through to the next choice.
TEST(DriveRoot, VemraDriveThenHomeThenTheRootFolder) {
  const struct {
    const char* vemraDrive;
    const char* home;
    fs::path root;
  } cases[] = {
      {"/data/drive", "/home/ann", "/data/drive"},
      {"/data/drive", nullptr, "/data/drive"},
      {"", "/home/ann", "/home/ann"},
      {nullptr, "/home/ann", "/home/ann"},
      {nullptr, "", "/"},
      {"", nullptr, "/"},
      {nullptr, nullptr, "/"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.vemraDrive ? c.vemraDrive : "(unset)") + " / " +
                 (c.home ? c.home : "(unset)"));
    EXPECT_EQ(Drive::chooseRoot(c.vemraDrive, c.home), c.root);
  }
}

// Sets an environment variable, or unsets it for a null value, until the end of the scope.
class ScopedVariable {
 public:
  // Keeps the name as a pointer, so it must outlive the object; string literals do. The old value
  // is copied before the variable changes.
  ScopedVariable(const char* name, const char* value) : name_(name) {
    if (const char* old = std::getenv(name)) {
      old_ = old;
    }
    value ? ::setenv(name, value, 1) : ::unsetenv(name);
  }
  ~ScopedVariable() { old_ ? ::setenv(name_, old_->c_str(), 1) : ::unsetenv(name_); }
  ScopedVariable(const ScopedVariable&) = delete;
  ScopedVariable& operator=(const ScopedVariable&) = delete;

 private:
  const char* name_;
  std::optional<std::string> old_;
};

TEST_F(DriveTest, TheEnvironmentNamesTheRoot) {
  {
    // The inner scope restores both variables before the second pair is set.
    const ScopedVariable drive("VEMRA_DRIVE", root_.c_str());
    const ScopedVariable home("HOME", "/nowhere");
    EXPECT_EQ(Drive::fromEnvironment().root(), root_);
    EXPECT_EQ(Drive::fromEnvironment().complete("\\App.txt"), root_ / "APP.TXT");
  }
  // Unset explicitly, so a value from the caller's environment cannot take precedence over HOME.
  const ScopedVariable drive("VEMRA_DRIVE", nullptr);
  const ScopedVariable home("HOME", root_.c_str());
  EXPECT_EQ(Drive::fromEnvironment().root(), root_);
}

}  // namespace
}  // namespace vemra::platform
