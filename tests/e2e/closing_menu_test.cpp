// The closing menu (its screen, the keys that do nothing, the hand-off to the companion program,
// the midnight restart) and the missing-data screen that every failure leads to; key 1's end is
// with the other ways out.
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <csignal>
#include <cstring>
#include <filesystem>
#include <fstream>

#include "tests/e2e/vemra_session.h"

namespace vemra::test_support {
namespace {

using EndToEndClosingMenu = VemraTest;
using EndToEndMissingDataScreen = VemraTest;
using EndToEndMidnight = VemraTest;
using EndToEndClosingMenuOnEachEmulator = VemraScreenTest;
using EndToEndMissingDataScreenOnEachEmulator = VemraScreenTest;

// An executable ml.exe that is neither a binary nor a script the system can start: its exec fails
// after the program has let go of the terminal.
void writeCompanionThatIsNoProgram(const Workspace& workspace) {
  const auto companion = workspace.currentDirectory() / "ml.exe";
  // The stream is a temporary, destroyed at the end of this statement, so the bytes are written
  // and no writer holds the file open by the time the program tries to exec it.
  std::ofstream(companion) << "\x01\x02 not a program";
  // The execute bit has to be set: without it the program refuses the file beforehand and shows
  // the missing-data screen, as the NotExecutable case does, and its exec is not reached.
  std::filesystem::permissions(companion, std::filesystem::perms::owner_all);
}

// Files that are no regular file, under a program's name. A FIFO without a writer blocks an
// ordinary open for reading for ever.
enum class SpecialFile { Fifo, Socket, Device };

// The names also serve as suffixes of the parameterized tests, so they must stay unique and made
// of letters, digits or underscores.
std::string_view nameOf(SpecialFile kind) {
  switch (kind) {
    case SpecialFile::Fifo:
      return "Fifo";
    case SpecialFile::Socket:
      return "Socket";
    case SpecialFile::Device:
      return "Device";
  }
  // Reached only by a value outside the enumeration. A new kind needs its own case above, since
  // GoogleTest rejects an empty test name.
  return "";
}
// GoogleTest finds this by argument-dependent lookup, so a failing test prints the kind by name
// and not as a bare number.
void PrintTo(SpecialFile kind, std::ostream* out) {
  *out << nameOf(kind);
}

// The ASSERT macros leave a function with a plain return, so this helper must return void. Such a
// failure ends the helper, not the test that called it.
void makeSpecialFile(const std::filesystem::path& file, SpecialFile kind) {
  switch (kind) {
    case SpecialFile::Fifo:
      // The execute bits are asked for so that a refusal comes from the kind of file and not from
      // a missing permission.
      ASSERT_EQ(mkfifo(file.c_str(), 0755), 0) << std::strerror(errno);
      return;
    case SpecialFile::Socket: {
      // The socket file stays after its descriptor is closed.
      const int fd = socket(AF_UNIX, SOCK_STREAM, 0);
      sockaddr_un address{};
      address.sun_family = AF_UNIX;
      // The bound is strict to leave room for the terminating zero that strcpy writes: with the
      // 108 bytes of sun_path on Linux, the longest path that passes has 107 characters.
      ASSERT_LT(file.string().size(), sizeof address.sun_path);
      std::strcpy(address.sun_path, file.c_str());
      // It is bind that creates the socket file, under the path just copied into the address.
      ASSERT_EQ(bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0)
          << std::strerror(errno);
      close(fd);
      // The mode bind gives the file depends on the umask; chmod sets the execute bits regardless
      // of it.
      chmod(file.c_str(), 0755);
      return;
    }
    case SpecialFile::Device:
      // Creating a device node takes privileges, while a link to an existing one does not. Whoever
      // follows the link finds a character device.
      std::filesystem::create_symlink("/dev/null", file);
      return;
  }
}

TEST_P(EndToEndClosingMenuOnEachEmulator, ShowsTheChoicesTheDateAndARunningClock) {
  workspace.writeAppointments({"05-20-90,Meeting"});
  auto terminal = launchOnEmulator();
  ASSERT_TRUE(waitForMenu(*terminal)) << terminal->screenDump();

  EXPECT_TRUE(showsInColour(*terminal, 21, 7, kRule, kGreen));
  EXPECT_TRUE(showsInColour(*terminal, 22, 11, kMenuText, kGreen));
  EXPECT_EQ(terminal->rowText(20), "");
  EXPECT_TRUE(showsInColour(*terminal, 4, 9, "  Today is 05-15-1990", kLightCyan));
  EXPECT_TRUE(showsInColour(*terminal, 4, 52, "Time = ", kLightCyan));
  // The clock runs on from the start-up, so its seconds depend on how long the menu took to
  // appear. The test therefore checks the minute alone and keeps the text it read for the
  // comparisons that follow.
  const std::string firstTime = terminal->textAt(4, 59, 8);
  EXPECT_TRUE(isTimeInMinute(firstTime, "09:00")) << firstTime;
  EXPECT_TRUE(showsInColour(*terminal, 4, 59, firstTime, kLightCyan));
  // No key is sent in between, so a change of these eight cells has to come from the program
  // redrawing the clock by itself.
  EXPECT_TRUE(terminal->waitUntil([&] { return terminal->textAt(4, 59, 8) != firstTime; }))
      << "the clock stands still at " << firstTime;
  EXPECT_TRUE(showsInColour(*terminal, 4, 32, "APPOINTMENTS", kLightCyan));
  // The word and its count differ in colour, so they are checked as two pieces: the 12 letters
  // fill columns 32 to 43 and the count starts at 44.
  EXPECT_TRUE(showsInColour(*terminal, 4, 44, " =  1", kGreen));
}

TEST_F(EndToEndClosingMenu, KeysThatReadAsNoChoiceDoNothing) {
  workspace.writeAppointments({"05-15-90,Dentist"});
  auto terminal = launch();
  ASSERT_TRUE(waitForMenu(*terminal)) << terminal->screenDump();
  // Digits that are no choice, letters, a blank and ENTER come first, then the escape sequences of
  // function and arrow keys, and last a lone escape byte.
  const char* const keys[] = {"0",  "3",      "9",        "a",      "Z",        " ",
                              "\r", "\x1bOP", "\x1b[11~", "\x1b[A", "\x1b[24~", "\x1b"};
  for (const char* key : keys) {
    SCOPED_TRACE(::testing::PrintToString(std::string(key)));
    terminal->send(key);
    // The pause gives the program time to act on the key before the screen is checked. It also
    // keeps the lone escape apart from the \"%\" sent after the loop, which could otherwise be
    // read with it as one key.
    terminal->pumpFor(200ms);
    ASSERT_TRUE(terminal->running());
    EXPECT_EQ(terminal->textAt(22, 11, static_cast<int>(kMenuText.size())), kMenuText)
        << terminal->screenDump();
    // A key taken for a failure would have brought the missing-data screen, whose message stands
    // at this place.
    EXPECT_NE(terminal->textAt(11, 25, 27), kNoAppointments) << terminal->screenDump();
    EXPECT_TRUE(showsInColour(*terminal, 9, 15, "05-15-90", kLightCyan, true));
  }
  // Keys are taken one per turn, oldest first: the screen that "%" brings shows that the menu took
  // every key before it, and its empty line that none of them was left over.
  terminal->send("%");
  ASSERT_TRUE(waitForMissingDataScreen(*terminal)) << terminal->screenDump();
  terminal->pumpFor(200ms);
  // The prompt ends at column 50, so the 30 cells from 51 to 80 are where typed text is echoed. A
  // key left over from the loop would show up here.
  EXPECT_EQ(terminal->textAt(13, 51, 30), std::string(30, ' ')) << terminal->screenDump();
  terminal->send("\r");
  EXPECT_EQ(terminal->waitForExit(), ProcessEnd::exited(0));
}

TEST_F(EndToEndClosingMenu, PercentKeyLeadsToTheMissingDataScreen) {
  workspace.writeAppointments({"05-15-90,Dentist"});
  auto terminal = launch();
  ASSERT_TRUE(waitForMenu(*terminal)) << terminal->screenDump();
  terminal->send("%");
  ASSERT_TRUE(waitForMissingDataScreen(*terminal)) << terminal->screenDump();
  // Row 22 held the menu's choices, so an empty row shows that the menu was cleared and not merely
  // written over.
  EXPECT_EQ(terminal->rowText(22), "") << terminal->screenDump();
  terminal->send("\r");
  EXPECT_EQ(terminal->waitForExit(), ProcessEnd::exited(0));
}

struct CompanionCase {
  const char* name;
  const char* fileName;  // nothing when empty
  bool executable;
  // The expected outcome, kept apart from the execute bit because the two can differ: ml.com may
  // be executed, yet the program does not start it.
  bool runs;
};
void PrintTo(const CompanionCase& c, std::ostream* out) {
  *out << c.name;
}

class EndToEndHandOff : public VemraTest, public ::testing::WithParamInterface<CompanionCase> {};

// The companion is a script that leaves evidence of its own start: a record of its arguments,
// folder and VEMRA_DRIVE, a line on the terminal, and exit status 7. When it should run, the test
// looks for each of these; when it should not, the record must be absent and the missing-data
// screen must still take ENTER.
TEST_P(EndToEndHandOff, KeyTwoStartsTheCompanionOrShowsTheMissingDataScreen) {
  const CompanionCase& c = GetParam();
  workspace.writeAppointments({"05-15-90,Dentist"});
  const auto record = workspace.root() / "companion.txt";
  if (*c.fileName != '\0') {
    // The quoted \"$@\" makes printf write one line per argument, so \"two words\" fills a single
    // line only if it was handed on as one argument.
    workspace.writeScript(c.fileName,
                          "printf '%s\\n' \"$@\" \"$(pwd)\" \"$VEMRA_DRIVE\" > '" +
                              record.string() + "'\nprintf 'companion ran'\nexit 7",
                          c.executable);
  }
  auto launchOptions = options();
  // These are given to vemra itself; the record shows that the companion receives them.
  launchOptions.arguments = {"alpha", "two words"};
  auto terminal = launch(launchOptions);
  ASSERT_TRUE(waitForMenu(*terminal)) << terminal->screenDump();
  terminal->send("2");

  if (c.runs) {
    // The process the test launched ends with the companion's own status, so 7 proves that the
    // script ran to its end. It also means that the record is complete when it is read next.
    EXPECT_EQ(terminal->waitForExit(), ProcessEnd::exited(7)) << terminal->screenDump();
    EXPECT_EQ(workspace.read(record),
              "alpha\ntwo words\n" +
                  std::filesystem::canonical(workspace.currentDirectory()).string() + "\n" +
                  workspace.drive().string() + "\n");
    // The row depends on where the cursor was left at the hand-off, so the whole screen is
    // searched. The wait allows for output that the emulator has not yet taken in when the process
    // ends.
    EXPECT_TRUE(terminal->waitUntil([&] {
      for (int row = 1; row <= ProgramOnPty::kRows; ++row) {
        if (terminal->rowText(row) == "companion ran") {
          return true;
        }
      }
      return false;
    })) << terminal->screenDump();
    EXPECT_EQ(terminal->rowText(2).find("Morrowlet"), std::string::npos)
        << "the menu clears the screen\n"
        << terminal->screenDump();
    EXPECT_EQ(terminal->rowText(9).find("Dentist"), std::string::npos) << terminal->screenDump();
    EXPECT_EQ(terminal->rowText(22), "") << terminal->screenDump();
    EXPECT_TRUE(terminalModesRestored(*terminal)) << "the companion starts on a sane terminal";
  } else {
    ASSERT_TRUE(waitForMissingDataScreen(*terminal)) << terminal->screenDump();
    EXPECT_TRUE(showsInColour(*terminal, 11, 25, kNoAppointments, kGreen));
    EXPECT_EQ(terminal->rowText(22), "") << terminal->screenDump();
    EXPECT_EQ(terminal->rowText(9), "") << terminal->screenDump();
    EXPECT_FALSE(std::filesystem::exists(record));
    terminal->send("\r");
    EXPECT_EQ(terminal->waitForExit(), ProcessEnd::exited(0));
  }
}

// The first two cases show that the .exe may be missing and that capitals do not matter. The
// others cover a right name without the execute bit, an empty folder, and an executable under a
// name that is not looked for.
INSTANTIATE_TEST_SUITE_P(Cases, EndToEndHandOff,
                         ::testing::Values(CompanionCase{"BareNameMl", "ml", true, true},
                                           CompanionCase{"CapitalMlExe", "ML.EXE", true, true},
                                           CompanionCase{"NotExecutable", "ml.exe", false, false},
                                           CompanionCase{"Absent", "", false, false},
                                           CompanionCase{"OtherName", "ml.com", true, false}),
                         [](const auto& info) { return std::string(info.param.name); });

// This fixture also serves the parameterized test above. A plain TEST_F on it shares the set-up
// but has no parameter, so GetParam must not be called here.
TEST_F(EndToEndHandOff, CompanionThatIsNoProgramEndsWithTheBadFormatReport) {
  workspace.writeAppointments({"05-15-90,Dentist"});
  writeCompanionThatIsNoProgram(workspace);
  auto terminal = launch();
  ASSERT_TRUE(waitForMenu(*terminal)) << terminal->screenDump();
  terminal->send("2");
  // Unlike a file refused beforehand, this one fails in the exec itself, when the menu is already
  // gone. The outcome is therefore a report and status 255, with no missing-data screen.
  EXPECT_EQ(terminal->waitForExit(), ProcessEnd::exited(255)) << terminal->screenDump();
  EXPECT_TRUE(terminal->waitUntil([&] {
    // The loop stops one row short of the last because each step also reads the row below.
    for (int row = 1; row < ProgramOnPty::kRows; ++row) {
      if (terminal->rowText(row) == "run-time error R6006" &&
          terminal->rowText(row + 1) == "- bad format on exec") {
        return true;
      }
    }
    return false;
  })) << terminal->screenDump();
  EXPECT_TRUE(terminalModesRestored(*terminal));
}

class EndToEndSpecialCompanion : public VemraTest,
                                 public ::testing::WithParamInterface<SpecialFile> {};

TEST_P(EndToEndSpecialCompanion, IsRefusedWithoutBlockingAndShowsTheMissingDataScreen) {
  workspace.writeAppointments({"05-15-90,Dentist"});
  // The name is one the program accepts, so it is the kind of file that has to be noticed. A
  // program that opened the FIFO for reading would hang, and the wait for the missing-data screen
  // would run out.
  makeSpecialFile(workspace.currentDirectory() / "ml.exe", GetParam());
  auto terminal = launch();
  ASSERT_TRUE(waitForMenu(*terminal)) << terminal->screenDump();
  terminal->send("2");
  ASSERT_TRUE(waitForMissingDataScreen(*terminal)) << terminal->screenDump();
  terminal->send("\r");
  EXPECT_EQ(terminal->waitForExit(), ProcessEnd::exited(0)) << terminal->screenDump();
  EXPECT_TRUE(terminalModesRestored(*terminal));
}

INSTANTIATE_TEST_SUITE_P(Kinds, EndToEndSpecialCompanion,
                         ::testing::Values(SpecialFile::Fifo, SpecialFile::Socket,
                                           SpecialFile::Device),
                         [](const auto& info) { return std::string(nameOf(info.param)); });

TEST_F(EndToEndHandOff, ExecFailureReportedToABrokenStandardErrorStillEndsWithStatus255) {
  workspace.writeAppointments({"05-15-90,Dentist"});
  writeCompanionThatIsNoProgram(workspace);
  auto launchOptions = options();
  launchOptions.standardErrorReaderGone = true;
  auto terminal = launch(launchOptions);
  ASSERT_TRUE(waitForMenu(*terminal)) << terminal->screenDump();
  terminal->send("2");
  // Writing the report to a pipe without a reader can raise SIGPIPE. An end by that signal would
  // not equal exited(255), so this shows that the failed write changes nothing about the end.
  EXPECT_EQ(terminal->waitForExit(), ProcessEnd::exited(255)) << terminal->screenDump();
  EXPECT_TRUE(terminalModesRestored(*terminal));
}

TEST_F(EndToEndHandOff, TheCompanionGetsTheBrokenPipeSignalAsTheProgramWasGivenIt) {
  // The program ignores SIGPIPE while it runs; the companion starts with the disposition the
  // program itself was started with, here the default. The ignored signals are a hex mask.
  workspace.writeAppointments({"05-15-90,Dentist"});
  const auto record = workspace.root() / "ignored.txt";
  // Here /proc/self is the sed process, a child of the companion's shell. Ignored signals stay
  // ignored across fork and exec, so its mask tells what the companion was given.
  workspace.writeScript(
      "ml", "sed -n 's/^SigIgn:[[:space:]]*//p' /proc/self/status > '" + record.string() + "'");
  auto terminal = launch();
  ASSERT_TRUE(waitForMenu(*terminal)) << terminal->screenDump();
  terminal->send("2");
  ASSERT_EQ(terminal->waitForExit(), ProcessEnd::exited(0)) << terminal->screenDump();
  const std::string ignored = workspace.read(record);
  // An empty record would make stoull throw below, so it is ruled out here with a clear failure.
  ASSERT_FALSE(ignored.empty());
  // Signal n has bit n - 1 in the mask. SIGPIPE is 13 on Linux, which gives bit 12: a mask of
  // 0000000000001000 would mean that it was still ignored.
  constexpr unsigned long long kBrokenPipeBit = 1ULL << (SIGPIPE - 1);
  EXPECT_EQ(std::stoull(ignored, nullptr, 16) & kBrokenPipeBit, 0U) << "SigIgn " << ignored;
}

// Far enough from midnight for a slow start-up to finish the record pass on the old day.
constexpr sys_seconds kShortlyBeforeMidnight{sys_days{1990y / May / 15} + 23h + 59min + 56s};

// Key 2 and the midnight restart that find no program in the current directory: after ENTER, with
// the terminal put back, one line on standard error says which names were looked for and where.
struct ProgramNotFoundCase {
  const char* name;
  // Chooses both the start time and the trigger: at midnight no key is sent and the clock brings
  // the screen; otherwise key 2 does.
  bool atMidnight;
  std::string line;  // after "vemra: no ", the current directory in place of %s
};
void PrintTo(const ProgramNotFoundCase& c, std::ostream* out) {
  *out << c.name;
}

class EndToEndProgramNotFound : public VemraTest,
                                public ::testing::WithParamInterface<ProgramNotFoundCase> {};

TEST_P(EndToEndProgramNotFound, IsNamedOnStandardErrorAfterTheMissingDataScreen) {
  const ProgramNotFoundCase& c = GetParam();
  workspace.writeAppointments({"05-15-90,Dentist"});
  auto launchOptions = options(c.atMidnight ? kShortlyBeforeMidnight : kOrdinaryDay);
  // With standard error in a file of its own, the test can show that nothing is reported while the
  // screen is up, and can compare the complete text afterwards.
  launchOptions.standardError = workspace.root() / "errors.txt";
  auto terminal = launch(launchOptions);
  ASSERT_TRUE(waitForMenu(*terminal)) << terminal->screenDump();
  if (!c.atMidnight) {
    terminal->send("2");
  }
  // The midnight case starts four seconds before the day ends and has to live through them, so it
  // waits with a different limit from the key's.
  ASSERT_TRUE(waitForMissingDataScreen(*terminal, c.atMidnight ? kBroughtByTheClock : kSettled))
      << terminal->screenDump();
  EXPECT_EQ(workspace.read(workspace.root() / "errors.txt"), "") << "nothing before the end";
  terminal->send("\r");
  EXPECT_EQ(terminal->waitForExit(), ProcessEnd::exited(0));
  // The line goes to a file and not through the terminal, so it ends in a bare \\n.
  std::string expected = "vemra: no " + c.line + "\n";
  // Each case must contain %s: without it find returns npos and replace throws.
  expected.replace(expected.find("%s"), 2,
                   std::filesystem::canonical(workspace.currentDirectory()).string());
  EXPECT_EQ(workspace.read(workspace.root() / "errors.txt"), expected);
}

INSTANTIATE_TEST_SUITE_P(
    Ends, EndToEndProgramNotFound,
    ::testing::Values(
        ProgramNotFoundCase{"KeyTwo", false,
                            "ml.exe or ml in %s (key 2 starts it from the current folder)"},
        ProgramNotFoundCase{"Midnight", true,
                            "vemra.exe or vemra in %s for the midnight restart (see MIDNIGHT in "
                            "man vemra)"}),
    [](const auto& info) { return std::string(info.param.name); });

// A companion that is there but may not be run: the reason, and the chmod that lets it run.
TEST_F(EndToEndHandOff, ACompanionThatIsNotExecutableIsNamedWithTheChmodThatMendsIt) {
  workspace.writeAppointments({"05-15-90,Dentist"});
  const auto companion = workspace.writeScript("ml", "exit 0", false);
  auto launchOptions = options();
  launchOptions.standardError = workspace.root() / "errors.txt";
  auto terminal = launch(launchOptions);
  ASSERT_TRUE(waitForMenu(*terminal)) << terminal->screenDump();
  terminal->send("2");
  ASSERT_TRUE(waitForMissingDataScreen(*terminal)) << terminal->screenDump();
  terminal->send("\r");
  EXPECT_EQ(terminal->waitForExit(), ProcessEnd::exited(0));
  const std::string folder = std::filesystem::canonical(workspace.currentDirectory()).string();
  // The message gives both names that were looked for, but the chmod gives the one that was found,
  // here ml.
  EXPECT_EQ(workspace.read(workspace.root() / "errors.txt"),
            "vemra: cannot start ml.exe or ml in " + folder + ": Permission denied (chmod +x " +
                folder + "/ml)\n");
}

TEST_P(EndToEndMissingDataScreenOnEachEmulator, EndsWithStatusZeroAfterEnterWhateverWasTyped) {
  // Caps Lock is on from the start-up, and this screen leaves it on.
  const std::pair<std::string, std::string> cases[] = {{"", ""}, {"hello, world", "HELLO, WORLD"}};
  // Each round starts a program of its own in the same workspace, which has no app.txt, so the
  // missing-data screen comes without a key.
  for (const auto& [typed, echoed] : cases) {
    SCOPED_TRACE("typed \"" + typed + "\"");
    auto terminal = launchOnEmulator();  // no app.txt
    ASSERT_TRUE(waitForMissingDataScreen(*terminal)) << terminal->screenDump();
    // The prompt can be on the screen before the cursor has settled, so the cursor gets its own
    // wait. The prompt takes 26 columns from column 25, which puts the cursor at 51.
    EXPECT_TRUE(terminal->waitUntil([&] {
      return terminal->cursorVisible() && terminal->cursor() == CursorPosition{13, 51};
    })) << "cursor at "
        << terminal->cursor().row << "," << terminal->cursor().column;
    terminal->send(typed);
    EXPECT_TRUE(waitForText(*terminal, 13, 25, std::string(kPressEnter) + echoed))
        << terminal->screenDump();
    ASSERT_TRUE(terminal->running());
    terminal->send("\r");
    EXPECT_EQ(terminal->waitForExit(), ProcessEnd::exited(0));
    // The screen is cleared; then standard error says where app.txt was looked for.
    std::string shown;
    // The message holds the drive's path and may be wider than a row. Joining the rows at full
    // width undoes the wrapping, and starting at row 1 also proves that the message stands at the
    // top of a cleared screen.
    for (int row = 1; row <= ProgramOnPty::kRows; ++row) {
      shown += terminal->textAt(row, 1, ProgramOnPty::kColumns);
    }
    // On a blank screen find_last_not_of returns npos, and npos + 1 is 0, so the text becomes
    // empty and the comparison below fails as it should.
    shown.erase(shown.find_last_not_of(' ') + 1);
    EXPECT_EQ(shown, "vemra: no app.txt in " + workspace.drive().string() +
                         " (set VEMRA_DRIVE to read another folder)")
        << terminal->screenDump();
    // The pointer is null when another emulator shows the program; the terminal modes are checked
    // only where there is one.
    if (const ProgramOnPty* pty = onLibvterm(*terminal)) {
      EXPECT_TRUE(terminalModesRestored(*pty));
    }
  }
}

TEST_P(EndToEndMissingDataScreenOnEachEmulator,
       CtrlCWritesBreakAfterTheTypedTextAndEndsWithStatusZero) {
  auto terminal = launchOnEmulator();  // no app.txt
  ASSERT_TRUE(waitForMissingDataScreen(*terminal)) << terminal->screenDump();
  terminal->send("abc");
  // Waiting for the echo makes sure that the three letters were taken before Ctrl-C arrives, so
  // their place in front of the mark is certain.
  ASSERT_TRUE(waitForText(*terminal, 13, 51, "ABC")) << terminal->screenDump();
  terminal->send("\x03");
  EXPECT_EQ(terminal->waitForExit(), ProcessEnd::exited(0));
  // The 36 columns are the 26 of the prompt, the 3 typed letters and the 7 of the break mark.
  // Unlike after ENTER, the screen is not cleared.
  EXPECT_EQ(terminal->textAt(13, 25, 36), std::string(kPressEnter) + "ABC*Break*")
      << terminal->screenDump();
  if (const ProgramOnPty* pty = onLibvterm(*terminal)) {
    EXPECT_TRUE(terminalModesRestored(*pty));
  }
}

TEST_F(EndToEndMissingDataScreen, PipedKeysEndingBeforeEnterEndWithAOneLineReport) {
  workspace.writeAppointments({"05-15-90,Dentist"});
  auto launchOptions = options();
  // The \"%\" is used up by the menu, so \"ab\" is what the line at the prompt gets before the
  // input ends.
  launchOptions.standardInput = "%ab";  // the screen, then a line that never ends
  auto terminal = launch(launchOptions);
  const auto end = terminal->waitForExit();
  // Stops a run that never ended here, as the lines below read the result through the optional.
  ASSERT_TRUE(end.has_value()) << terminal->screenDump();
  EXPECT_EQ(end->kind, ProcessEnd::Kind::Exited);
  EXPECT_NE(end->value, 0) << "a failure while the screen runs is no ordinary end";
  // The report follows the typed text and may wrap; read the rows from there as one text.
  std::string fromTheLine;
  for (int row = 13; row <= ProgramOnPty::kRows; ++row) {
    fromTheLine += terminal->textAt(row, 1, ProgramOnPty::kColumns);
  }
  EXPECT_NE(fromTheLine.find("Input past end of file"), std::string::npos)
      << terminal->screenDump();
  // On this path the screen stays as it was, with the report added below its message.
  EXPECT_EQ(terminal->textAt(11, 25, 27), kNoAppointments) << terminal->screenDump();
}

TEST_F(EndToEndMissingDataScreen, AReportToABrokenStandardErrorStillEndsWithStatusOne) {
  workspace.writeAppointments({"05-15-90,Dentist"});
  auto launchOptions = options();
  launchOptions.standardInput = "%ab";  // as above: the report of input past its end
  launchOptions.standardErrorReaderGone = true;
  auto terminal = launch(launchOptions);
  // The report cannot be delivered, yet the status has to be the one for input that ended early
  // and not an end by SIGPIPE.
  EXPECT_EQ(terminal->waitForExit(), ProcessEnd::exited(1)) << terminal->screenDump();
  EXPECT_TRUE(terminalModesRestored(*terminal));
}

struct TruncatedCase {
  const char* name;
  sys_seconds today;
  std::string bytes;
  std::string listedNote;
  // The missing-data screen sets no colour of its own, so the expected one depends on the record
  // listed last.
  int colour;  // the colour the listing leaves, in which the screen writes
};
void PrintTo(const TruncatedCase& c, std::ostream* out) {
  *out << c.name;
}

class EndToEndTruncatedFile : public VemraTest,
                              public ::testing::WithParamInterface<TruncatedCase> {};

TEST_P(EndToEndTruncatedFile, ListsTheRecordsThenShowsTheMissingDataScreen) {
  const TruncatedCase& c = GetParam();
  workspace.writeAppointmentBytes(c.bytes);
  auto terminal = launch(c.today);
  ASSERT_TRUE(waitForMissingDataScreen(*terminal)) << terminal->screenDump();
  // The screen is already cleared at this point. The raw output still holds the bytes sent
  // earlier, so it can show that the good record was listed first.
  EXPECT_NE(terminal->rawOutput().find(c.listedNote), std::string::npos)
      << "the record before the broken one was never listed";
  EXPECT_TRUE(showsInColour(*terminal, 11, 25, kNoAppointments, c.colour));
  EXPECT_TRUE(showsInColour(*terminal, 13, 25, kPressEnter, c.colour));
  // These rows would hold the banner, the first record and the menu's choices.
  for (int row : {2, 9, 22}) {
    EXPECT_EQ(terminal->rowText(row), "") << "row " << row << "\n" << terminal->screenDump();
  }
  terminal->send("\r");
  EXPECT_EQ(terminal->waitForExit(), ProcessEnd::exited(0));
}

// The two files break off differently: one ends in a date without a comma, the other in a comma
// with nothing after it, not even a line end. The second case starts on April 30, so that May 1 is
// the next day and its yellow is the colour left behind.
INSTANTIATE_TEST_SUITE_P(
    Cases, EndToEndTruncatedFile,
    ::testing::Values(TruncatedCase{"AfterATodayLine", kOrdinaryDay,
                                    "05-15-90,Dentist\r\n05-20-90\r\n", "Dentist", kGreen},
                      TruncatedCase{"AfterAFirstOfNextMonthLine",
                                    sys_seconds{sys_days{1990y / April / 30} + 9h},
                                    "05-01-90,May Day\r\n05-20-90,", "May Day", kYellow}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(EndToEndMidnight, RestartsAndShowsTheNewDaysListWithoutAKey) {
  workspace.writeAppointments({"05-15-90,Dentist", "05-16-90,Call the bank"});
  // The restart looks for vemra in the current directory; without this link the missing-data
  // screen would come instead, as in the test further down.
  linkVemraIntoCurrentDirectory();
  auto terminal = launch(kShortlyBeforeMidnight);
  ASSERT_TRUE(waitForMenu(*terminal)) << terminal->screenDump();
  EXPECT_TRUE(showsInColour(*terminal, 9, 15, "05-15-90", kLightCyan, true));
  EXPECT_TRUE(showsInColour(*terminal, 10, 12, "+  05-16-90      Call the bank", kYellow));

  // The new screen is drawn piece by piece, so a single condition asks for its date, menu, second
  // record and clock together. Checked one after another, some could still be left from the old
  // day.
  ASSERT_TRUE(terminal->waitUntil([&] {
    return terminal->textAt(4, 9, 21) == "  Today is 05-16-1990" &&
           terminal->textAt(22, 11, static_cast<int>(kMenuText.size())) == kMenuText &&
           terminal->textAt(10, 29, 13) == "Call the bank" &&
           terminal->textAt(4, 52, 7) == "Time = " &&
           isTimeInMinute(terminal->textAt(4, 59, 8), "00:00") &&
           terminal->textAt(4, 59, 8) != "00:00:00";  // past the second that restarts
  })) << terminal->screenDump();
  EXPECT_TRUE(terminal->running());
  EXPECT_TRUE(showsInColour(*terminal, 2, 22, kBanner, kLightCyan));
  // With the new day the first record has lost its mark and turned green, while the star and the
  // light cyan have moved down to the second.
  EXPECT_TRUE(showsInColour(*terminal, 9, 12, "   05-15-90      Dentist", kGreen));
  EXPECT_TRUE(showsInColour(*terminal, 10, 12, "*", kBrightWhite));
  EXPECT_TRUE(showsInColour(*terminal, 10, 15, "05-16-90", kLightCyan, true));
  EXPECT_TRUE(showsInColour(*terminal, 10, 29, "Call the bank", kLightCyan));
}

TEST_F(EndToEndMidnight, ShowsTheMissingDataScreenWhenItsOwnFileIsAFifo) {
  workspace.writeAppointments({"05-15-90,Dentist"});
  // The name is one the restart looks for, so the FIFO is found and has to be refused without
  // being opened in a way that blocks.
  makeSpecialFile(workspace.currentDirectory() / "vemra", SpecialFile::Fifo);
  auto terminal = launch(kShortlyBeforeMidnight);
  ASSERT_TRUE(waitForMenu(*terminal)) << terminal->screenDump();
  ASSERT_TRUE(waitForMissingDataScreen(*terminal, kBroughtByTheClock)) << terminal->screenDump();
  terminal->send("\r");
  EXPECT_EQ(terminal->waitForExit(), ProcessEnd::exited(0)) << terminal->screenDump();
}

TEST_F(EndToEndMidnight, ShowsTheMissingDataScreenWhenItsOwnFileIsNotThere) {
  workspace.writeAppointments({"05-15-90,Dentist"});
  auto terminal = launch(kShortlyBeforeMidnight);
  ASSERT_TRUE(waitForMenu(*terminal)) << terminal->screenDump();
  ASSERT_TRUE(waitForMissingDataScreen(*terminal, kBroughtByTheClock)) << terminal->screenDump();
  terminal->pumpFor(1500ms);  // no restart follows
  EXPECT_TRUE(terminal->running());
  EXPECT_EQ(terminal->textAt(11, 25, 27), kNoAppointments) << terminal->screenDump();
  terminal->send("\r");
  EXPECT_EQ(terminal->waitForExit(), ProcessEnd::exited(0));
}

// The tests of both suites run once for each emulator, with the emulator's name as suffix.
INSTANTIATE_TEST_SUITE_P(Emulators, EndToEndClosingMenuOnEachEmulator, kEveryEmulator,
                         emulatorParamName);
INSTANTIATE_TEST_SUITE_P(Emulators, EndToEndMissingDataScreenOnEachEmulator, kEveryEmulator,
                         emulatorParamName);

struct FailureWay {
  const char* name;
  std::string appointments;  // the bytes of app.txt
  const char* keys;          // typed at the menu; none when the pass fails
  std::string line;          // the last line on standard error, after ENTER
};
void PrintTo(const FailureWay& way, std::ostream* out) {
  *out << way.name;
}

class EndToEndFailureNamed : public VemraTest, public ::testing::WithParamInterface<FailureWay> {};

// Every way to the missing-data screen ends, after ENTER and with status 0, in a line on standard
// error that names the cause; for a file, the record and how to mend it.
TEST_P(EndToEndFailureNamed, AfterEnterTheLastLineNamesTheCause) {
  const FailureWay& way = GetParam();
  workspace.writeAppointmentBytes(way.appointments);
  auto terminal = launch();
  // No keys means that reading the file fails before a menu appears, so waiting for the menu would
  // only run out of time.
  if (*way.keys != '\0') {
    ASSERT_TRUE(waitForMenu(*terminal)) << terminal->screenDump();
    terminal->send(way.keys);
  }
  ASSERT_TRUE(waitForMissingDataScreen(*terminal)) << terminal->screenDump();
  terminal->send("\r");
  EXPECT_EQ(terminal->waitForExit(), ProcessEnd::exited(0));
  const std::string expected = "vemra: " + way.line + "\r\n";
  // Standard error is the terminal here, so the line ends in \\r\\n. Comparing the end of the raw
  // bytes also proves that nothing is written after it.
  EXPECT_TRUE(terminal->rawOutput().ends_with(expected)) << terminal->rawOutput();
}

// The note of 32768 bytes is one over the limit of 32767 that its message gives. The two files
// that end in a lone date differ in their advice: a blank line is to be deleted, a date is to get
// its note.
INSTANTIATE_TEST_SUITE_P(
    Ways, EndToEndFailureNamed,
    ::testing::Values(
        FailureWay{"BlankLineAtTheEnd", "05-15-90,Dentist\r\n\r\n", "",
                   "app.txt ends in a date without its note: line 2 is blank (delete the blank "
                   "line at the end of the file)"},
        FailureWay{"DateWithoutNote", "05-15-90,Dentist\r\n05-16-90\r\n", "",
                   "app.txt ends in a date without its note: line 2, \"05-16-90\" (give it its "
                   "note, and put a note that holds a comma in double quotes)"},
        FailureWay{"NoteTooLong", "05-15-90," + std::string(32768, 'x') + "\r\n", "",
                   "app.txt: the note of record 1 is longer than 32767 bytes, the most a field "
                   "holds"},
        FailureWay{"PercentKey", "05-15-90,Dentist\r\n", "%",
                   "the menu's key \"%\" is not a number (1 exits, 2 starts the companion "
                   "program)"}),
    [](const auto& info) { return std::string(info.param.name); });

// A companion script whose first line names a missing interpreter fails to load as a file of
// random bytes does; after the run-time error lines, one more names the interpreter.
TEST_F(EndToEndHandOff, CompanionWithAMissingInterpreterNamesIt) {
  workspace.writeAppointments({"05-15-90,Dentist"});
  const auto companion = workspace.currentDirectory() / "ml";
  // The script exists and may be executed, but its exec fails because the kernel cannot find the
  // interpreter. From the exec's error alone, that looks like a missing script.
  std::ofstream(companion) << "#!/no/such/shell\nexit 0\n";
  std::filesystem::permissions(companion, std::filesystem::perms::owner_all);
  auto terminal = launch();
  ASSERT_TRUE(waitForMenu(*terminal)) << terminal->screenDump();
  terminal->send("2");
  EXPECT_EQ(terminal->waitForExit(), ProcessEnd::exited(255)) << terminal->screenDump();
  EXPECT_TRUE(terminal->rawOutput().ends_with(
      "run-time error R6006\r\n- bad format on exec\r\nvemra: " +
      std::filesystem::canonical(companion).string() +
      " names the interpreter /no/such/shell in its first line, and there is no such program\r\n"))
      << terminal->rawOutput().substr(terminal->rawOutput().size() - 300);
}

}  // namespace
}  // namespace vemra::test_support
