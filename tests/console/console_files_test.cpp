// The Console's file operations over the in-memory drive: what they pass on, which failure each
// system error becomes, and the files closed when the program leaves.
#include <gtest/gtest.h>

#include <cerrno>
#include <string>
#include <vector>

#include "console/console.h"
#include "tests/support/fakes/fake_platform.h"

namespace vemra {
namespace {

class ConsoleFilesTest : public ::testing::Test {
 protected:
  // Runs the action and hands back the kind of the Failure it throws; an exception of another type
  // passes through. When nothing is thrown, the test is marked failed, and IllegalFunctionCall is
  // returned only because a value is needed. No row of kErrors expects that kind, so the caller's
  // comparison fails too.
  FailureKind failureOf(auto&& action) {
    try {
      action();
    } catch (const Failure& failure) {
      return failure.kind();
    }
    ADD_FAILURE() << "no failure";
    return FailureKind::IllegalFunctionCall;
  }

  // Must stay declared before the console, since members are initialised in order and the console
  // is built from this machine's ports.
  test_support::FakeMachine machine;
  Console console{ConsolePorts{machine.screen, machine.keys, machine.locks, machine.speaker,
                               machine.clock, machine.process, machine.files}};
};

// Seven bytes read through a four-byte block come as 4, then 3, then 0, and the 0 marks the end of
// the file without a failure.
TEST_F(ConsoleFilesTest, ReadsTheFileBlockByBlock) {
  machine.files.contents["\\app.txt"] = "abcdefg";
  const FileNumber file = console.openFile("\\app.txt");
  std::string block(4, ' ');
  EXPECT_EQ(console.readFileBlock(file, block), 4U);
  EXPECT_EQ(block, "abcd");
  EXPECT_EQ(console.readFileBlock(file, block), 3U);
  // Only the three bytes the count vouches for are compared; the fourth is left unchecked.
  EXPECT_EQ(block.substr(0, 3), "efg");
  EXPECT_EQ(console.readFileBlock(file, block), 0U);
}

struct ErrorCase {
  int error;
  FailureKind onOpen;
  FailureKind onReadOrClose;
};

// Each system error of the file port -> the failure of an open, and of a read or a close.
const ErrorCase kErrors[] = {
    {ENOENT, FailureKind::FileNotFound, FailureKind::PathFileAccessError},
    {ENOTDIR, FailureKind::PathNotFound, FailureKind::PathFileAccessError},
    {EACCES, FailureKind::PathFileAccessError, FailureKind::PathFileAccessError},
    {EPERM, FailureKind::PathFileAccessError, FailureKind::PathFileAccessError},
    {EISDIR, FailureKind::PathFileAccessError, FailureKind::PathFileAccessError},
    {EBADF, FailureKind::FileNotFound, FailureKind::PathFileAccessError},
    {EMFILE, FailureKind::FileNotFound, FailureKind::PathFileAccessError},
    {ETXTBSY, FailureKind::PermissionDenied, FailureKind::PermissionDenied},
    {EBUSY, FailureKind::PermissionDenied, FailureKind::PermissionDenied},
    {ENOMEDIUM, FailureKind::DiskNotReady, FailureKind::DiskNotReady},
    {EMEDIUMTYPE, FailureKind::DiskMediaError, FailureKind::DiskMediaError},
    {ENXIO, FailureKind::DeviceUnavailable, FailureKind::DeviceUnavailable},
    {ENODEV, FailureKind::DeviceUnavailable, FailureKind::DeviceUnavailable},
    {EIO, FailureKind::DeviceIoError, FailureKind::DeviceIoError},
};

TEST_F(ConsoleFilesTest, EachSystemErrorBecomesItsFailure) {
  machine.files.contents["\\app.txt"] = "x";
  for (const ErrorCase& c : kErrors) {
    SCOPED_TRACE(c.error);
    // An open error belongs to one path, and it has to be cleared before the second open, which
    // must succeed to give the read a file.
    machine.files.openErrors["\\app.txt"] = c.error;
    EXPECT_EQ(failureOf([&] { console.openFile("\\app.txt"); }), c.onOpen);
    machine.files.openErrors.clear();

    const FileNumber file = console.openFile("\\app.txt");
    // Read and close errors stay set until put back to 0, so each is reset before the next step,
    // or it would spoil a later one.
    machine.files.readError = c.error;
    std::string block(4, ' ');
    EXPECT_EQ(failureOf([&] { console.readFileBlock(file, block); }), c.onReadOrClose);
    machine.files.readError = 0;

    machine.files.closeError = c.error;
    EXPECT_EQ(failureOf([&] { console.closeAllFiles(); }), c.onReadOrClose);
    machine.files.closeError = 0;
  }
}

// The close error stays set through both ways of leaving. The exception expected is the fake
// process's own, not a Failure, so the failed close neither replaces the exit nor keeps a file
// open.
TEST_F(ConsoleFilesTest, LeavingClosesEveryFileAndAFailedCloseDoesNotStopIt) {
  machine.files.contents["\\app.txt"] = "x";
  machine.files.closeError = EIO;
  console.openFile("\\app.txt");
  EXPECT_THROW(console.exitToSystem(), test_support::ProcessExited);
  EXPECT_EQ(machine.files.openFiles(), 0U);

  // The program has to be registered, or runProgram would fail before it hands over. The same
  // console can be used again because the fake exit above only threw.
  machine.process.programs["ml.exe"] = "/drive/ML.EXE";
  console.openFile("\\app.txt");
  EXPECT_THROW(console.runProgram("ml.exe"), test_support::ProcessReplaced);
  EXPECT_EQ(machine.files.openFiles(), 0U);
}

// No program is registered here, so the start fails, and the count of 1 shows that the files are
// not closed before the start is known to be possible.
TEST_F(ConsoleFilesTest, AProgramThatCannotStartLeavesTheFilesOpen) {
  machine.files.contents["\\app.txt"] = "x";
  console.openFile("\\app.txt");
  EXPECT_THROW(console.runProgram("ml.exe"), Failure);
  EXPECT_EQ(machine.files.openFiles(), 1U);
}

}  // namespace
}  // namespace vemra
