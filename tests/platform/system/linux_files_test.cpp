// The files of the drive on Linux: which errno each kind of missing or refused file gives, and
// how the descriptors are opened and closed.
#include "platform/system/linux_files.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <system_error>
#include <vector>

#include "tests/support/temp_folder.h"

namespace vemra::platform {
namespace {

namespace fs = std::filesystem;

// Zero is free to stand for success because errno values are positive.
constexpr int kOpened = 0;

// The errno that opening "\app.txt" on the drive gives, or kOpened.
int openErrorOf(LinuxFiles& files) {
  // Only std::system_error is caught, so a failure of another type fails the test instead of
  // passing for an errno. When the open works, the number it gave is dropped and the descriptor
  // stays with `files` until closeAll() or its destruction.
  try {
    files.openForReading("\\app.txt");
  } catch (const std::system_error& error) {
    return error.code().value();
  }
  return kOpened;
}

// Reads on until readBlock() gives 0, the end of the file. Only the first `count` bytes of the
// block are appended, since the rest may be left over from an earlier round.
std::string readAll(LinuxFiles& files, FileNumber file) {
  std::string bytes;
  char block[512];
  while (const std::size_t count = files.readBlock(file, block)) {
    bytes.append(block, count);
  }
  return bytes;
}

// The descriptors of this process that refer to `path`.
std::vector<int> descriptorsOf(const fs::path& path) {
  // Each entry of /proc/self/fd is a symbolic link named after a descriptor and pointing at the
  // open file. The target is compared as a path, with links already resolved by the kernel, so a
  // caller whose folder may lie behind a link passes the canonical path.
  std::vector<int> found;
  for (const auto& entry : fs::directory_iterator("/proc/self/fd")) {
    std::error_code error;
    // The iterator's own descriptor is in the listing too, and an entry can be gone by the time it
    // is read. The error_code form skips such an entry instead of throwing.
    const fs::path target = fs::read_symlink(entry.path(), error);
    if (!error && target == path) {
      found.push_back(std::stoi(entry.path().filename().string()));
    }
  }
  return found;
}

// Gives each test an empty folder of its own as the drive, and a port that reads from it.
class LinuxFilesTest : public ::testing::Test {
 protected:
  // Undoes the permissions that UnreadableFileIsEacces takes away, while the folder still exists:
  // members are destroyed after this body. Tests that leave no app.txt make the call fail, and an
  // exception leaving a destructor would end the run, so the error is dropped.
  ~LinuxFilesTest() override {
    std::error_code ignored;
    fs::permissions(appFile(), fs::perms::owner_all, ignored);
  }
  fs::path appFile() const { return root_ / "app.txt"; }
  void write(const std::string& bytes, const std::string& name = "app.txt") const {
    // The stream is a temporary, so the file is flushed and closed when the statement ends and the
    // next line of a test sees all its bytes. A name such as "sub/app.txt" needs its folder made
    // first, as a stream creates none.
    std::ofstream(root_ / name, std::ios::binary) << bytes;
  }

  // The order of these members matters: root_ is taken from folder_, and files from root_.
  // Destruction runs the other way, so the descriptors are closed before the folder goes.
  test_support::TempFolder folder_{"vemra-files"};
  const fs::path root_ = folder_.path();
  LinuxFiles files{Drive(root_)};
};

TEST_F(LinuxFilesTest, MissingFileInAFolderThatExistsIsEnoent) {
  // The app.txt one level down is a decoy: the look-up must not descend into subfolders.
  fs::create_directory(root_ / "sub");
  write("12-25-24,Party\r\n", "sub/app.txt");
  EXPECT_EQ(openErrorOf(files), ENOENT);
}

TEST_F(LinuxFilesTest, MissingDriveFolderIsEnotdir) {
  // The system itself reports ENOENT for a missing folder as well as for a missing file; the port
  // gives ENOTDIR here so that its caller can tell the two apart.
  LinuxFiles gone{Drive(root_ / "gone")};
  EXPECT_EQ(openErrorOf(gone), ENOTDIR);
}

TEST_F(LinuxFilesTest, OnlyARegularFileIsOpened) {
  fs::create_directory(appFile());
  EXPECT_EQ(openErrorOf(files), EACCES) << "a folder";
  // The folder makes way so that the FIFO can take the same name.
  fs::remove(appFile());

  // A FIFO with no writer would block a plain open for ever; it is refused at once instead.
  ASSERT_EQ(::mkfifo(appFile().c_str(), 0600), 0);
  EXPECT_EQ(openErrorOf(files), EACCES) << "a FIFO";
  // The refusal must not leave a descriptor behind either.
  EXPECT_TRUE(descriptorsOf(appFile()).empty());
}

TEST_F(LinuxFilesTest, UnreadableFileIsEacces) {
  if (::geteuid() == 0) {
    GTEST_SKIP() << "root reads files whatever their permissions";
  }
  write("12-25-24,Party\r\n");
  fs::permissions(appFile(), fs::perms::none);
  EXPECT_EQ(openErrorOf(files), EACCES);
}

TEST_F(LinuxFilesTest, NameMatchedWithoutRegardToCase) {
  // The name on disk is in capitals and the one asked for is not. Reading the bytes back shows
  // that this very file was opened and that its CR LF comes through unchanged.
  write("12-25-24,Party\r\n", "APP.TXT");
  const FileNumber file = files.openForReading("\\app.txt");
  EXPECT_EQ(readAll(files, file), "12-25-24,Party\r\n");
}

// Reading /proc/self/mem from its start, which is never mapped, makes read(2) report EIO.
TEST_F(LinuxFilesTest, ReadErrorIsPassedOn) {
  // The open follows the link and succeeds, so the error can come from the read alone.
  fs::create_symlink("/proc/self/mem", appFile());
  const FileNumber file = files.openForReading("\\app.txt");
  char block[512];
  try {
    files.readBlock(file, block);
    ADD_FAILURE() << "the read succeeded";
  } catch (const std::system_error& error) {
    EXPECT_EQ(error.code().value(), EIO);
  }
}

// The file is opened for reading only, closed on exec, and a missing one is not created.
TEST_F(LinuxFilesTest, OpenedReadOnlyAndNeverCreated) {
  EXPECT_EQ(openErrorOf(files), ENOENT);
  EXPECT_FALSE(fs::exists(appFile()));

  write("12-25-24,Party\r\n");
  files.openForReading("\\app.txt");
  // The path is resolved here, after the write, because canonical() needs a file that exists.
  const std::vector<int> open = descriptorsOf(fs::canonical(appFile()));
  // An assertion, since front() of an empty vector would be undefined.
  ASSERT_EQ(open.size(), 1U);
  const int flags = ::fcntl(open.front(), F_GETFL);
  // O_RDONLY is 0 on Linux and has no bit to test, so the access mode is masked out and compared
  // whole.
  EXPECT_EQ(flags & O_ACCMODE, O_RDONLY);
  EXPECT_EQ(flags & (O_APPEND | O_NONBLOCK), 0);
  // Close-on-exec belongs to the descriptor and not to the open file, so it is read with F_GETFD
  // where the flags above came from F_GETFL.
  EXPECT_TRUE(::fcntl(open.front(), F_GETFD) & FD_CLOEXEC);
}

TEST_F(LinuxFilesTest, CloseAllClosesEveryFileAndForgetsTheirNumbers) {
  write("12-25-24,Party\r\n");
  const fs::path path = fs::canonical(appFile());
  const FileNumber first = files.openForReading("\\app.txt");
  // A second open of the same file under another spelling gets a descriptor of its own, so
  // closeAll() has two to close.
  files.openForReading("\\APP.TXT");
  ASSERT_EQ(descriptorsOf(path).size(), 2U);

  files.closeAll();
  EXPECT_TRUE(descriptorsOf(path).empty());
  EXPECT_NO_THROW(files.closeAll());
  char block[16];
  try {
    // The number was valid before closeAll(); using it now must give EBADF and not reach some
    // other file.
    files.readBlock(first, block);
    ADD_FAILURE() << "a closed file was read";
  } catch (const std::system_error& error) {
    EXPECT_EQ(error.code().value(), EBADF);
  }
}

TEST_F(LinuxFilesTest, AFailedOpenLeavesANoteThatNamesTheFolderAndTheReason) {
  write("12-25-24,Party\r\n");
  files.openForReading("\\app.txt");
  EXPECT_EQ(files.leavingNote(), std::nullopt) << "an open that worked";

  // This folder was never created. The error thrown is ENOTDIR, yet the note gives the system's
  // own reason, ENOENT, as its text.
  LinuxFiles missing{Drive(root_ / "sub")};
  EXPECT_EQ(openErrorOf(missing), ENOTDIR) << "the failure's kind stays that of a missing path";
  EXPECT_EQ(missing.leavingNote(), "cannot look in " + (root_ / "sub").string() +
                                       " for app.txt: No such file or directory (set VEMRA_DRIVE "
                                       "to the folder that holds app.txt)");

  // The same port now fails after an open that worked, so a note must appear where there was none.
  fs::remove(appFile());
  fs::create_directory(appFile());
  EXPECT_EQ(openErrorOf(files), EACCES);
  EXPECT_EQ(files.leavingNote(), "cannot read app.txt in " + root_.string() +
                                     ": it is a folder, not a file (put a file of that name in "
                                     "its place, or set VEMRA_DRIVE to read another folder)");
}

// What the folder and the file are, as found after the open failed.
TEST_F(LinuxFilesTest, TheFailureOfAnOpenIsLookedForInTheFolderThenInTheFile) {
  // An empty regular file, used below as if it were a folder.
  write("", "plain");
  // Each case pairs the errno the open reported with what openFailureAt() should make of it. In
  // the first, ENOTDIR turns into ENOENT with inFolder set, because the folder is missing. In the
  // last, the same path with EMFILE keeps its error and leaves inFolder false: a shortage of
  // descriptors is not blamed on the folder.
  const struct {
    const char* name;
    fs::path path;
    int error;
    OpenFailure failure;
  } cases[] = {
      {"a missing folder", root_ / "gone/app.txt", ENOTDIR, {ENOENT, true, {}}},
      {"a file for a folder", root_ / "plain/app.txt", ENOTDIR, {ENOTDIR, true, {}}},
      {"a missing file", appFile(), ENOENT, {ENOENT, false, {}}},
      {"the system short of descriptors", root_ / "gone/app.txt", EMFILE, {EMFILE, false, {}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const OpenFailure found = openFailureAt(c.path, c.error);
    EXPECT_EQ(found.error, c.failure.error);
    EXPECT_EQ(found.inFolder, c.failure.inFolder);
    EXPECT_EQ(found.fileKind, c.failure.fileKind);
  }
  ASSERT_EQ(::mkfifo(appFile().c_str(), 0600), 0);
  EXPECT_EQ(openFailureAt(appFile(), EACCES).fileKind, "a FIFO");
}

TEST(OpenFailureNote, NamesTheFileAndFolderAndGivesTheReasonAndTheFixThatFitsIt) {
  const fs::path path = "/home/ann/app.txt";
  const std::string hint = " (set VEMRA_DRIVE to read another folder)";
  const std::string driveHint = " (set VEMRA_DRIVE to the folder that holds app.txt)";
  // The hint follows the cause. A refusal gets the chmod that lifts it, u+r for the file or u+rx
  // for the folder; other folder failures ask for the right folder. EMFILE and ENOMEM get no hint,
  // as another folder would not help.
  const struct {
    OpenFailure failure;
    std::string note;
  } cases[] = {
      {{ENOENT, false, {}}, "no app.txt in /home/ann" + hint},
      {{EACCES, false, {}},
       "cannot read app.txt in /home/ann: Permission denied (let yourself read it: chmod u+r "
       "/home/ann/app.txt)"},
      {{EACCES, false, "a block device"},
       "cannot read app.txt in /home/ann: it is a block device, not a file (put a file of that "
       "name in its place, or set VEMRA_DRIVE to read another folder)"},
      {{ELOOP, false, {}},
       "cannot read app.txt in /home/ann: " + std::string(std::strerror(ELOOP)) + hint},
      {{ENOENT, true, {}},
       "cannot look in /home/ann for app.txt: No such file or directory" + driveHint},
      {{ENAMETOOLONG, true, {}},
       "cannot look in /home/ann for app.txt: File name too long" + driveHint},
      {{EACCES, true, {}},
       "cannot look in /home/ann for app.txt: Permission denied (chmod u+rx /home/ann)"},
      {{EMFILE, false, {}},
       "cannot read app.txt in /home/ann: " + std::string(std::strerror(EMFILE))},
      {{ENOMEM, false, {}},
       "cannot read app.txt in /home/ann: " + std::string(std::strerror(ENOMEM))},
  };
  for (const auto& [failure, note] : cases) {
    EXPECT_EQ(openFailureNote(path, failure), note) << std::strerror(failure.error);
  }
}

// A folder's name is outside text: its control bytes are shown, not sent to the terminal.
TEST(OpenFailureNote, ShowsTheControlBytesOfTheFolderAndFileName) {
  // Escape is shown as \e and newline as \n, while 0x9b, which has no short form, becomes \x9b.
  // The file name is cleaned in the same way as the folder.
  EXPECT_EQ(openFailureNote("/tmp/no\nsuch\x1b[31mRED\x1b[2J/APP.TXT\x9b", {ENOENT, false, {}}),
            "no APP.TXT\\x9b in /tmp/no\\nsuch\\e[31mRED\\e[2J (set VEMRA_DRIVE to read another "
            "folder)");
  EXPECT_EQ(openFailureNote("/tmp/\r\x07/app.txt", {EMFILE, false, {}}),
            "cannot read app.txt in /tmp/\\r\\a: " + std::string(std::strerror(EMFILE)));
  // The path appears twice in this note, and the copy inside the chmod hint must be shown escaped
  // too.
  EXPECT_EQ(openFailureNote("/tmp/\x1b[2J/app.txt", {EACCES, false, {}}),
            "cannot read app.txt in /tmp/\\e[2J: Permission denied (let yourself read it: chmod "
            "u+r /tmp/\\e[2J/app.txt)");
}

TEST_F(LinuxFilesTest, DestroyingThePortClosesTheFiles) {
  write("12-25-24,Party\r\n");
  const fs::path path = fs::canonical(appFile());
  {
    // The inner block ends the port's life before the last check. Nothing calls closeAll(), so the
    // destructor alone has to close the descriptor.
    LinuxFiles own{Drive(root_)};
    own.openForReading("\\app.txt");
    ASSERT_EQ(descriptorsOf(path).size(), 1U);
  }
  EXPECT_TRUE(descriptorsOf(path).empty());
}

}  // namespace
}  // namespace vemra::platform
