/*
 * Checks how programs are found in the current directory, how the process hands over to one or
 * ends, and what it then writes on standard error. The fixture makes a fresh folder the current
 * directory and fills it with real files. Calls that end the process run inside EXPECT_EXIT, in a
 * child that starts with the state set up so far; what it changes in memory is lost, so its exit
 * status, its standard error and files such as left.txt carry the evidence back. A failed
 * locateProgram() or a noteFailure() therefore has to come before the death test that expects its
 * line. The wording of the notes is also checked directly, through functions that return text.
 */
#include "platform/system/linux_process.h"

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <fstream>
#include <sstream>
#include <system_error>

#include "platform/portable/visible_text.h"
#include "tests/support/temp_folder.h"

namespace vemra::platform {
namespace {

namespace fs = std::filesystem;

// Runs each test in a fresh temporary directory, as the current directory.
// A pattern for the death tests' POSIX regular expressions that matches exactly `text`.
std::string literally(std::string_view text) {
  // The anchors are needed because a death test accepts a match anywhere in the output; with them
  // an extra line fails the test. Characters special to the expression get a backslash: "a.b"
  // becomes "^a\.b$", and the brackets of "(62)" are matched as brackets instead of forming a
  // group.
  std::string pattern = "^";
  for (const char character : text) {
    if (std::string_view("\\^$.|?*+()[]{}").find(character) != std::string_view::npos) {
      pattern += '\\';
    }
    pattern += character;
  }
  return pattern + "$";
}

class LinuxProcessTest : public ::testing::Test {
 protected:
  // The current directory belongs to the whole process, so the old one is kept for TearDown().
  void SetUp() override {
    previous_ = fs::current_path();
    fs::current_path(directory_);
  }
  // Runs before folder_ is destroyed, so the process does not stay in a directory that has been
  // removed, where the next SetUp() could not read its current path.
  void TearDown() override { fs::current_path(previous_); }

  // The stream is closed before the permissions change, so even a file that ends up unreadable
  // gets its content. The permissions replace those the file was created with, so the umask has no
  // say in them.
  void file(const std::string& name, const std::string& content, fs::perms permissions) {
    std::ofstream(directory_ / name) << content;
    fs::permissions(directory_ / name, permissions);
  }
  void program(const std::string& name, const std::string& script = "#!/bin/sh\nexit 0\n") {
    file(name, script, fs::perms::owner_all);
  }

  // The errno of locateProgram's failure, or 0 when it found the program.
  int locateError(std::string_view name) {
    try {
      process_.locateProgram(name);
      return 0;
    } catch (const std::system_error& error) {
      return error.code().value();
    }
  }

  // Gives an empty string when the file is missing, so a comparison fails instead of throwing.
  static std::string contentOf(const fs::path& path) {
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
  }

  // Notes each release in left.txt of the current directory, where a test reads it after the
  // process it ran in has ended.
  struct NotedRelease final : MachineRelease {
    // Appends, so releases in separate children add up: two of them leave "left;left;". The
    // temporary stream closes the file at once, without waiting for destructors that an exiting
    // process may not run.
    void release() override { std::ofstream("left.txt", std::ios::app) << "left;"; }
    bool saidWhy() const override { return said; }
    void startLine() override {}
    bool lostOutput() const override { return lost; }
    bool lost = false;
    // Set by a test before the death test, so that the child starts with it.
    bool said = false;
  };

  test_support::TempFolder folder_{"vemra-process"};
  const fs::path directory_ = folder_.path();
  fs::path previous_;
  NotedRelease release_;
  // Declared after release_, which it is given and which must be constructed first. The space in
  // the second argument shows whether it arrives as one argument.
  LinuxProcess process_{{"first", "second arg"}, release_};
};

TEST_F(LinuxProcessTest, FindsProgramsWithoutRegardToCase) {
  program("ml.exe");
  // The path that comes back has the name as it is on disk, not as it was asked for.
  EXPECT_EQ(process_.locateProgram("ML.EXE"), directory_ / "ml.exe");
  EXPECT_EQ(process_.locateProgram("Ml.Exe"), directory_ / "ml.exe");
}

TEST_F(LinuxProcessTest, ANameEndingExeAlsoFindsTheBareName) {
  program("vemra");
  program("ml");
  // For "ml.exe", the bare ml matches in case and ML.EXE does not, yet ML.EXE is chosen: the full
  // name in any case comes before the name without its ending.
  program("ML.EXE");
  EXPECT_EQ(process_.locateProgram("vemra.exe"), directory_ / "vemra");
  EXPECT_EQ(process_.locateProgram("VEMRA.EXE"), directory_ / "vemra");
  // The full name wins when both are there.
  EXPECT_EQ(process_.locateProgram("ml.exe"), directory_ / "ML.EXE");
  // Only the ending .exe is dropped in the search, so vemra.com does not lead to vemra.
  EXPECT_EQ(locateError("vemra.com"), ENOENT);
}

TEST_F(LinuxProcessTest, AnExactNameWinsOverOtherCases) {
  program("ml.exe");
  program("ML.EXE");
  EXPECT_EQ(process_.locateProgram("ML.EXE"), directory_ / "ML.EXE");
  EXPECT_EQ(process_.locateProgram("ml.exe"), directory_ / "ml.exe");
}

TEST_F(LinuxProcessTest, FilesThatCannotBeStartedAreRefused) {
  // One file for each refusal: a regular file without execute permission, then a folder, whose own
  // execute bits must not make it pass for a program.
  file("notes.exe", "text", fs::perms::owner_read | fs::perms::owner_write);
  fs::create_directory(directory_ / "tools.exe");
  fs::create_directory(directory_ / "sub");
  program("sub/ml.exe");
  EXPECT_EQ(locateError("missing.exe"), ENOENT);
  EXPECT_EQ(locateError("notes.exe"), EACCES);
  EXPECT_EQ(locateError("tools.exe"), EACCES);
  ASSERT_EQ(::mkfifo((directory_ / "pipe.exe").c_str(), 0755), 0);
  EXPECT_EQ(locateError("pipe.exe"), EACCES);  // without waiting for a writer
  // Only the current directory is searched.
  EXPECT_EQ(locateError("ml.exe"), ENOENT);
  // The file exists and can be run, but a name with a folder in it is not followed.
  EXPECT_EQ(locateError("sub/ml.exe"), ENOENT);
}

TEST_F(LinuxProcessTest, AnUnreadableFileIsRefused) {
  if (::geteuid() == 0) {
    GTEST_SKIP() << "root reads every file";
  }
  // Execute permission alone is not enough: the look-up wants to read the file as well.
  file("ml.exe", "#!/bin/sh\n", fs::perms::owner_exec);
  EXPECT_EQ(locateError("ml.exe"), EACCES);
}

// Allows no new file descriptors while it lives.
class NoFreeFileHandles {
 public:
  NoFreeFileHandles() {
    ::getrlimit(RLIMIT_NOFILE, &saved_);
    // Only the soft limit drops to 0; keeping the hard limit lets the destructor raise it again
    // without privileges. Descriptors already open go on working, while a new one fails with
    // EMFILE.
    const rlimit none{.rlim_cur = 0, .rlim_max = saved_.rlim_max};
    ::setrlimit(RLIMIT_NOFILE, &none);
  }
  ~NoFreeFileHandles() { ::setrlimit(RLIMIT_NOFILE, &saved_); }
  // A copy would put the limit back a second time, at the end of its own life.
  NoFreeFileHandles(const NoFreeFileHandles&) = delete;
  NoFreeFileHandles& operator=(const NoFreeFileHandles&) = delete;

 private:
  rlimit saved_{};
};

TEST_F(LinuxProcessTest, NoFreeFileHandleIsReported) {
  // Written before the limit is lowered, as creating the file needs a descriptor too.
  program("ml.exe");
  int error = 0;
  try {
    const NoFreeFileHandles limit;  // lifted again before the handler runs
    process_.locateProgram("ml.exe");
  } catch (const std::system_error& failure) {
    error = failure.code().value();
  }
  EXPECT_EQ(error, EMFILE);
}

TEST_F(LinuxProcessTest, TheStartedProgramGetsTheArgumentsAndEnvironment) {
  // The shell's printf repeats its format for each argument, so every value ends in a bar and
  // "second arg" stays in one piece. Status 7 can come from the script alone, which shows that the
  // process was really replaced.
  program("ml", "#!/bin/sh\nprintf '%s|' \"$@\" \"$VEMRA_TEST_VALUE\" > started.txt\nexit 7\n");
  const fs::path path = process_.locateProgram("ML.EXE");
  // The variable is set inside the statement, so it exists in the child only and the environment
  // of the other tests stays as it was.
  EXPECT_EXIT(
      {
        ::setenv("VEMRA_TEST_VALUE", "handed on", 1);
        process_.replaceProcess(path);
      },
      ::testing::ExitedWithCode(7), "");
  EXPECT_EQ(contentOf(directory_ / "started.txt"), "first|second arg|handed on|");
  // The release has to happen before the exec, as no code of the old program runs after it; a
  // single entry shows that it happened once.
  EXPECT_EQ(contentOf(directory_ / "left.txt"), "left;");
}

TEST_F(LinuxProcessTest, AFileThatIsNoProgramEndsWithTheBadFormatLines) {
  // Has execute permission, so the look-up accepts it and the failure comes from the exec itself.
  file("ml.exe", "\x01\x02 not a program", fs::perms::owner_all);
  const fs::path path = process_.locateProgram("ml.exe");
  EXPECT_EXIT(process_.replaceProcess(path), ::testing::ExitedWithCode(255),
              "^run-time error R6006\n- bad format on exec\n$");
}

// The lines of a failed load stay; a program whose first line names a missing interpreter gets
// one more that names it, which a file of random bytes does not.
TEST_F(LinuxProcessTest, AMissingInterpreterIsNamedAfterTheBadFormatLines) {
  // The interpreter's name ends at the space: "-e" is an argument and is not part of the note. The
  // escape byte in it must come out as \e.
  program("ml", "#!/no/such/\x1b[2Jshell -e\nexit 0\n");
  const fs::path path = process_.locateProgram("ml.exe");
  EXPECT_EXIT(
      process_.replaceProcess(path), ::testing::ExitedWithCode(255),
      literally("run-time error R6006\n- bad format on exec\nvemra: " + visibleText(path.string()) +
                " names the interpreter /no/such/\\e[2Jshell in its first line, and there "
                "is no such program\n"));
}

TEST_F(LinuxProcessTest, ExecFailuresHaveTheirOwnLines) {
  // Memory and argument size have lines of their own; the other two causes here share the bad
  // format lines.
  EXPECT_EQ(execFailureLines(ENOMEM), "run-time error R6005\n- not enough memory on exec\n");
  EXPECT_EQ(execFailureLines(E2BIG), "run-time error R6007\n- bad environment on exec\n");
  EXPECT_EQ(execFailureLines(ENOEXEC), "run-time error R6006\n- bad format on exec\n");
  EXPECT_EQ(execFailureLines(EACCES), "run-time error R6006\n- bad format on exec\n");
}

TEST(ProgramNotStartedNoteTest, NamesWhatWasLookedForWhereAndWhy) {
  struct Case {
    std::string_view name;
    int error;
    std::string note;
  };
  // A name ending in .exe is reported together with its bare form, in the case it was asked for,
  // while ml.com stands alone. ENOENT reads "no ..." with a hint that depends on which program was
  // wanted, and the other errors read "cannot start ..." with the system's reason.
  const Case cases[] = {
      {"ml.exe", ENOENT, "no ml.exe or ml in /home/ann (key 2 starts it from the current folder)"},
      {"VEMRA.EXE", ENOENT,
       "no VEMRA.EXE or VEMRA in /home/ann for the midnight restart (see MIDNIGHT in man vemra)"},
      {"ml.com", ENOENT, "no ml.com in /home/ann (key 2 starts it from the current folder)"},
      {"ml.exe", EACCES, "cannot start ml.exe or ml in /home/ann: Permission denied"},
      {"vemra.exe", EMFILE, "cannot start vemra.exe or vemra in /home/ann: Too many open files"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.name) + " " + std::to_string(c.error));
    EXPECT_EQ(programNotStartedNote(c.name, "/home/ann", c.error), c.note);
  }
}

// The folder and the name are outside text: their control bytes are shown, not sent.
TEST(ProgramNotStartedNote, ShowsTheControlBytesOfTheFolderAndTheName) {
  // The ending is still recognised after a control sequence, and both forms of the name are
  // escaped.
  EXPECT_EQ(programNotStartedNote("ml\x1b[2J.exe", "/tmp/a\nb", ENOENT),
            "no ml\\e[2J.exe or ml\\e[2J in /tmp/a\\nb (key 2 starts it from the current folder)");
  // The literal is split because a hexadecimal escape takes all the hex digits that follow:
  // "\x9b2J" in one piece would read as 0x9b2, too large for a char.
  EXPECT_EQ(programNotStartedNote("ml.exe",
                                  "/tmp/\x9b"
                                  "2J",
                                  EACCES),
            "cannot start ml.exe or ml in /tmp/\\x9b2J: Permission denied");
}

// The fix names the permission the file lacks; a file that is no regular one, or a cause other
// than a refusal, gets none.
TEST_F(LinuxProcessTest, TheStartFixNamesThePermissionTheFileLacks) {
  file("readable", "#!/bin/sh\n", fs::perms::owner_read);
  file("runnable", "#!/bin/sh\n", fs::perms::owner_read | fs::perms::owner_exec);
  ASSERT_EQ(::mkfifo((directory_ / "fifo").c_str(), 0700), 0);
  EXPECT_EQ(startFix(directory_ / "readable", EACCES),
            "chmod +x " + (directory_ / "readable").string());
  // Nothing is missing from this file's permissions, so no chmod is offered even though the error
  // is EACCES.
  EXPECT_EQ(startFix(directory_ / "runnable", EACCES), "");
  EXPECT_EQ(startFix(directory_ / "fifo", EACCES), "");
  EXPECT_EQ(startFix(directory_ / "readable", EMFILE), "");
  // Root may read a file whatever its permissions, so a missing read permission shows only for
  // other users.
  if (::geteuid() != 0) {
    file("hidden", "#!/bin/sh\n", fs::perms::owner_exec);
    file("closed", "#!/bin/sh\n", fs::perms::none);
    EXPECT_EQ(startFix(directory_ / "hidden", EACCES),
              "chmod u+r " + (directory_ / "hidden").string());
    // Both permissions are missing, so one command grants both.
    EXPECT_EQ(startFix(directory_ / "closed", EACCES),
              "chmod u+r,+x " + (directory_ / "closed").string());
  }
  // The fix is passed in as text and added in brackets, its control bytes escaped like the rest.
  EXPECT_EQ(programNotStartedNote("ml.exe", "/home/ann", EACCES, "chmod +x /home/ann/ml\x1b"),
            "cannot start ml.exe or ml in /home/ann: Permission denied (chmod +x /home/ann/ml\\e)");
}

// The note of a failed look-up is written at the end, after the terminal is released.
TEST_F(LinuxProcessTest, AProgramNotFoundIsNamedOnStandardErrorAtTheEnd) {
  file("ml.exe", "text", fs::perms::owner_read);
  // The failed look-up leaves its note in process_, and the exit below writes it without changing
  // the status of 0.
  EXPECT_EQ(locateError("vemra.exe"), ENOENT);
  const std::string missing = "vemra: " + programNotStartedNote("vemra.exe", directory_, ENOENT);
  EXPECT_EXIT(process_.exitProcess(0), ::testing::ExitedWithCode(0), literally(missing + "\n"));
  // The later failure replaces the note of the first: the pattern has no room for the line about
  // vemra.exe.
  EXPECT_EQ(locateError("ml.exe"), EACCES);
  const std::string refused =
      "vemra: " + programNotStartedNote("ml.exe", directory_, EACCES,
                                        "chmod +x " + (directory_ / "ml.exe").string());
  EXPECT_EXIT(process_.abortProcess("Bad file name"), ::testing::ExitedWithCode(1),
              literally(refused + "\nvemra: Bad file name\n"));
}

// The cause the trap noted is the line of last resort: written, its control bytes shown, where
// nothing else said why; left out where the process or the release has said it.
TEST_F(LinuxProcessTest, TheNotedCauseIsWrittenOnlyWhereNothingElseSaysWhy) {
  // The note stays in process_ across both death tests below, because each child uses it up only
  // in its own memory.
  process_.noteFailure("app.txt: record 2 \"\x1b[2J\"");
  EXPECT_EXIT(process_.exitProcess(0), ::testing::ExitedWithCode(0),
              literally("vemra: app.txt: record 2 \"\\e[2J\"\n"));
  // When aborting, the noted cause comes first and the message of the abort after it.
  EXPECT_EXIT(
      process_.abortProcess("Input past end of file (62)"), ::testing::ExitedWithCode(1),
      literally("vemra: app.txt: record 2 \"\\e[2J\"\nvemra: Input past end of file (62)\n"));
  release_.said = true;
  EXPECT_EXIT(process_.exitProcess(0), ::testing::ExitedWithCode(0), "^$");
  release_.said = false;
  // A failed look-up explains the end by itself, so its line is expected alone, without the cause
  // noted above.
  EXPECT_EQ(locateError("vemra.exe"), ENOENT);
  EXPECT_EXIT(process_.exitProcess(0), ::testing::ExitedWithCode(0),
              literally("vemra: " + programNotStartedNote("vemra.exe", directory_, ENOENT) + "\n"));
}

TEST_F(LinuxProcessTest, ExitAndAbortLeaveWithTheirStatus) {
  // An empty pattern matches whatever is written, so this checks the status alone.
  EXPECT_EXIT(process_.exitProcess(3), ::testing::ExitedWithCode(3), "");
  EXPECT_EQ(contentOf(directory_ / "left.txt"), "left;");
  EXPECT_EXIT(process_.abortProcess("Bad file name"), ::testing::ExitedWithCode(1),
              "^vemra: Bad file name\n$");
  // Both children ran in the same folder and each released once, hence two entries.
  EXPECT_EQ(contentOf(directory_ / "left.txt"), "left;left;");
}

}  // namespace
}  // namespace vemra::platform
