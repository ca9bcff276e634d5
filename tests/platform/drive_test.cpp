/*
 * Checks how a Drive turns a backslash path such as \notes\old\JUNE.TXT into a real path under its
 * root. The fixture builds a small tree of mixed-case names in a new temporary folder before each
 * test and removes it afterwards, so expected paths carry the spelling on disk. The last test
 * names the root through VEMRA_DRIVE instead, which is state of the whole process.
 */
#include "platform/drive.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>

namespace vemra::platform {
namespace {

namespace fs = std::filesystem;

class DriveTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = (fs::temp_directory_path() / "vemra-drive-XXXXXX").string();
    // mkdtemp overwrites the X's in this buffer, so root_ can be taken from pattern only after the
    // call.
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
    root_ = pattern;
    fs::create_directories(root_ / "Notes" / "Old");
    touch(root_ / "APP.TXT");
    touch(root_ / "Notes" / "Week.Txt");
    touch(root_ / "Notes" / "Old" / "june.txt");
  }
  void TearDown() override { fs::remove_all(root_); }

  static void touch(const fs::path& path) { std::ofstream(path) << "x"; }

  fs::path root_;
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
  EXPECT_EQ(drive.complete("\\Gone\\app.txt"), root_ / "Gone" / "app.txt");
  EXPECT_FALSE(fs::exists(drive.complete("\\notes\\nothing.txt")));
}

TEST_F(DriveTest, AnExactMatchWinsOverOtherCases) {
  touch(root_ / "app.txt");
  const Drive drive(root_);
  EXPECT_EQ(drive.complete("\\app.txt"), root_ / "app.txt");
  EXPECT_EQ(drive.complete("\\APP.TXT"), root_ / "APP.TXT");
}

TEST_F(DriveTest, ParentPartsStopAtTheRoot) {
  const Drive drive(root_ / "Notes");
  // Both .. parts stay at Notes, the root here, so week.txt is still looked up there and found as
  // Week.Txt.
  EXPECT_EQ(drive.complete("\\..\\..\\week.txt"), root_ / "Notes" / "Week.Txt");
  EXPECT_EQ(drive.complete("\\old\\..\\.\\week.txt"), root_ / "Notes" / "Week.Txt");
}

TEST_F(DriveTest, TheEnvironmentNamesTheRoot) {
  const char* saved = std::getenv("VEMRA_DRIVE");
  // Copied before setenv, which may invalidate the text that getenv points to; afterwards saved is
  // only tested for null.
  const std::string savedValue = saved ? saved : "";
  ::setenv("VEMRA_DRIVE", root_.c_str(), 1);
  EXPECT_EQ(Drive::fromEnvironment().root(), root_);
  EXPECT_EQ(Drive::fromEnvironment().complete("\\App.txt"), root_ / "APP.TXT");
  ::unsetenv("VEMRA_DRIVE");
  EXPECT_EQ(Drive::fromEnvironment().root(), fs::path("/"));
  if (saved) {
    ::setenv("VEMRA_DRIVE", savedValue.c_str(), 1);
  }
}

}  // namespace
}  // namespace vemra::platform
