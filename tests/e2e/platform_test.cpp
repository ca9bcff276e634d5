// The program on a real terminal: glyphs and colours as a terminal shows them, terminal modes,
// the ends that come from the terminal or a signal, and keys and screen through pipes.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>

#include <cstring>
#include <string_view>

#include "tests/e2e/vemra_session.h"

namespace vemra::test_support {
namespace {

using EndToEndPlatform = VemraTest;
using EndToEndPlatformOnEachEmulator = VemraScreenTest;

TEST_P(EndToEndPlatformOnEachEmulator, TitleScreenShowsCodePage437GlyphsInPcColours) {
  workspace.writeAppointments({});
  auto terminal = launchOnEmulator();
  ASSERT_TRUE(waitForMenu(*terminal)) << terminal->screenDump();

  EXPECT_TRUE(showsInColour(*terminal, 2, 22, kBanner, kLightCyan));
  EXPECT_EQ(terminal->cell(2, 39).text, U"\u221A");  // character 251, the check mark
  EXPECT_TRUE(showsInColour(*terminal, 2, 46, "by T. Orwynd", kLightCyan));
  EXPECT_TRUE(showsInColour(*terminal, 4, 9, "  Today is 05-15-1990", kLightCyan));
  EXPECT_TRUE(showsInColour(*terminal, 4, 32, "APPOINTMENTS", kLightCyan));
  EXPECT_TRUE(showsInColour(*terminal, 5, 7, kRule, kGreen));
  EXPECT_TRUE(showsInColour(*terminal, 6, 13, "(+)Bold yellow = Tomorrow...", kYellow));
  EXPECT_TRUE(showsInColour(*terminal, 6, 41, "(*)Flashing cyan = Today", kLightCyan));
  EXPECT_EQ(terminal->rowText(1), "");
  EXPECT_EQ(terminal->rowText(3), "");
  EXPECT_EQ(terminal->rowText(7), "");

  if (const ProgramOnPty* pty = onLibvterm(*terminal)) {
    EXPECT_FALSE(pty->altScreen());
  }
  EXPECT_FALSE(terminal->cursorVisible());
}

TEST_F(EndToEndPlatform, ControlBytesInANoteShowAsGlyphsAndLeaveTheTerminalAlone) {
  // Escape sequences that would clear the screen, switch to the alternate screen, turn text red,
  // show the cursor and reset the terminal if they reached it as bytes; then the other bytes
  // below 32 that show as glyphs, and some above 126.
  const std::string note =
      "\x1b[2J\x1b[?1049h\x1b[31mRED\x1b[?25h\x1b"
      "c"
      "\x01\x02\x03\x04\x05\x06\x08\x0e\x0f\x10\x11\x12\x13\x14\x15\x16\x17\x18\x19"
      "\x7f\xb0\xdb\xe1";
  workspace.writeAppointments({"05-20-90," + note, "05-21-90,After"});
  auto terminal = launch();
  ASSERT_TRUE(waitForMenu(*terminal)) << terminal->screenDump();

  EXPECT_TRUE(showsInColour(*terminal, 9, 15, "05-20-90", kGreen));
  EXPECT_TRUE(showsInColour(*terminal, 9, 29, "←[2J←[?1049h←[31mRED←[?25h←c☺☻♥♦♣♠◘♫☼►◄↕‼¶§▬↨↑↓⌂░█ß",
                            kGreen));
  EXPECT_EQ(terminal->cell(9, 80).text, U" ") << terminal->screenDump();
  EXPECT_TRUE(showsInColour(*terminal, 10, 15, "05-21-90", kGreen));
  EXPECT_TRUE(showsInColour(*terminal, 10, 29, "After", kGreen));

  // Everything else as it was, and no terminal mode switched.
  EXPECT_TRUE(showsInColour(*terminal, 2, 22, kBanner, kLightCyan));
  EXPECT_TRUE(showsInColour(*terminal, 6, 13, "(+)Bold yellow = Tomorrow...", kYellow));
  EXPECT_TRUE(showsInColour(*terminal, 4, 44, " =  2", kGreen));
  for (int row = 11; row <= 20; ++row) {
    EXPECT_EQ(terminal->rowText(row), "") << "row " << row << "\n" << terminal->screenDump();
  }
  if (const ProgramOnPty* pty = onLibvterm(*terminal)) {
    EXPECT_FALSE(pty->altScreen());
  }
  EXPECT_FALSE(terminal->cursorVisible());
  // Not one of the note's sequences reached the terminal as bytes.
  for (const std::string_view sequence : {"\x1b[?1049h", "\x1b[31mRED", "\x1b[?25h\x1b",
                                          "\x1b"
                                          "c"}) {
    EXPECT_EQ(terminal->rawOutput().find(sequence), std::string::npos)
        << ::testing::PrintToString(std::string(sequence));
  }
}

TEST_F(EndToEndPlatform, ATerminalTypeWithoutADescriptionIsDrivenAsAnXterm) {
  workspace.writeAppointments({});
  // On the real clock: a leak report of the sanitizer build is then readable on the screen.
  auto launchOptions = options(std::nullopt);
  // A TERM that is outside text too: its escape sequence is shown, not obeyed.
  launchOptions.environment.emplace_back("TERM", "no-such-\x1b[31mterminal");
  auto terminal = launch(launchOptions);
  ASSERT_TRUE(waitForMenu(*terminal)) << terminal->screenDump();
  EXPECT_EQ(terminal->textAt(2, 22, 18), kBanner) << terminal->screenDump();
  terminal->send("1");
  // Also the sanitizer build's status: nothing the terminal library took may be lost.
  EXPECT_EQ(terminal->waitForExit(), ProcessEnd::exited(0)) << terminal->screenDump();
  // Only the line on standard error that says how the terminal was driven.
  EXPECT_EQ(terminal->rowText(1),
            R"(vemra: TERM=no-such-\e[31mterminal is not described; drawn as an xterm)")
      << terminal->screenDump();
  for (int row = 2; row <= 25; ++row) {
    EXPECT_EQ(terminal->rowText(row), "") << terminal->screenDump();
  }
}

class EndToEndEndingSignal : public VemraTest, public ::testing::WithParamInterface<int> {
 protected:
  // The faults among them would leave a core file in the workspace.
  void SetUp() override {
    rlimit core{};
    ::getrlimit(RLIMIT_CORE, &core);
    core.rlim_cur = 0;
    ::setrlimit(RLIMIT_CORE, &core);
  }
};

// The faults that the sanitizer runtime of that build reports, after the terminal is back, with
// status 1.
bool sanitizerReports(int signal) {
#ifdef VEMRA_SANITIZER_BUILD
  return signal == SIGSEGV || signal == SIGBUS || signal == SIGFPE;
#else
  static_cast<void>(signal);
  return false;
#endif
}

// Every signal whose default action ends the process, sent from outside at the menu.
TEST_P(EndToEndEndingSignal, HandsTheTerminalBackAndEndsByTheSignal) {
  const int signalNumber = GetParam();
  workspace.writeAppointments({});
  auto terminal = launch();
  ASSERT_TRUE(waitForMenu(*terminal)) << terminal->screenDump();
  const termios whileRunning = terminal->terminalModes();
  ASSERT_EQ(whileRunning.c_lflag & (ECHO | ICANON | ISIG), 0U) << "the program reads keys raw";

  terminal->signal(signalNumber);
  if (sanitizerReports(signalNumber)) {
    EXPECT_EQ(terminal->waitForExit(), ProcessEnd::exited(1));
    EXPECT_NE(terminal->rawOutput().find("AddressSanitizer"), std::string::npos);
  } else {
    EXPECT_EQ(terminal->waitForExit(), ProcessEnd::signalled(signalNumber));
    EXPECT_TRUE(terminal->screenDump().find(kMenuText) != std::string::npos)
        << "the screen keeps what it showed\n"
        << terminal->screenDump();
  }
  EXPECT_TRUE(handedBack(*terminal));
}

INSTANTIATE_TEST_SUITE_P(Signals, EndToEndEndingSignal,
                         ::testing::Values(SIGHUP, SIGINT, SIGQUIT, SIGILL, SIGTRAP, SIGABRT,
                                           SIGBUS, SIGFPE, SIGUSR1, SIGSEGV, SIGUSR2, SIGALRM,
                                           SIGTERM, SIGSTKFLT, SIGXCPU, SIGXFSZ, SIGVTALRM, SIGPROF,
                                           SIGIO, SIGPWR, SIGSYS, SIGRTMIN, SIGRTMAX),
                         [](const auto& info) {
                           if (info.param == SIGRTMIN || info.param == SIGRTMAX) {
                             return std::string(info.param == SIGRTMIN ? "RTMIN" : "RTMAX");
                           }
                           return std::string(info.param == SIGIO ? "IO"
                                                                  : sigabbrev_np(info.param));
                         });

struct SignalToAStuckTerminal {
  const char* name;
  int signalNumber;
  // How long the terminal takes no output before the signal: at once, the program waits for
  // keys; after more than a second, its drawing of the clock's next second waits for the terminal.
  std::chrono::milliseconds stuckFor;
};
void PrintTo(const SignalToAStuckTerminal& stuck, std::ostream* out) {
  *out << stuck.name;
}

class EndToEndSignalToAStuckTerminal
    : public VemraTest,
      public ::testing::WithParamInterface<SignalToAStuckTerminal> {};

// The terminal takes no more output, as one that is never read: neither the program's drawing nor
// the handler's leaving bytes may hold the end back.
TEST_P(EndToEndSignalToAStuckTerminal, EndsWithinASecondWithTheModesRestored) {
  workspace.writeAppointments({});
  auto terminal = launch();
  ASSERT_TRUE(waitForMenu(*terminal)) << terminal->screenDump();
  terminal->suspendOutput();
  terminal->pumpFor(GetParam().stuckFor);

  terminal->signal(GetParam().signalNumber);
  EXPECT_EQ(terminal->waitForExit(1s), ProcessEnd::signalled(GetParam().signalNumber));
  const termios afterwards = terminal->terminalModes();
  EXPECT_EQ(afterwards.c_lflag & (ECHO | ICANON | ISIG), tcflag_t{ECHO | ICANON | ISIG});
}

INSTANTIATE_TEST_SUITE_P(
    Signals, EndToEndSignalToAStuckTerminal,
    ::testing::Values(SignalToAStuckTerminal{"TermWhileWaitingForKeys", SIGTERM, 0ms},
                      SignalToAStuckTerminal{"TermWhileDrawing", SIGTERM, 1500ms},
                      SignalToAStuckTerminal{"HupWhileDrawing", SIGHUP, 1500ms}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(EndToEndPlatform, ContinuedAfterAStopItDrawsTheWholeScreenAgain) {
  workspace.writeAppointments({"05-15-90,Dentist"});
  auto terminal = launch();
  ASSERT_TRUE(waitForMenu(*terminal)) << terminal->screenDump();
  terminal->signal(SIGSTOP);
  terminal->pumpFor(100ms);
  // A shell had the terminal meanwhile: it cleared it and showed its cursor.
  terminal->writeAsAnotherProgram("\x1b[2J\x1b[Hshell$ fg\r\n\x1b[?25h");
  terminal->pumpFor(100ms);
  ASSERT_EQ(terminal->rowText(1), "shell$ fg") << terminal->screenDump();

  terminal->signal(SIGCONT);
  EXPECT_TRUE(terminal->waitUntil([&] {
    return terminal->rowText(1).empty() && terminal->textAt(2, 22, 13) == "Morrowlet 2.6" &&
           terminal->textAt(9, 29, 7) == "Dentist" &&
           terminal->textAt(22, 11, static_cast<int>(kMenuText.size())) == kMenuText &&
           !terminal->cursorVisible();
  })) << terminal->screenDump();
  EXPECT_TRUE(showsInColour(*terminal, 2, 22, kBanner, kLightCyan));
  EXPECT_TRUE(showsInColour(*terminal, 9, 29, "Dentist", kLightCyan));
}

TEST_F(EndToEndPlatform, EndsWhenTheTerminalHangsUp) {
  workspace.writeAppointments({"05-15-90,Dentist"});
  auto terminal = launch();
  ASSERT_TRUE(waitForMenu(*terminal)) << terminal->screenDump();
  terminal->hangUp();
  EXPECT_TRUE(terminal->waitForExit().has_value()) << "still running after the hang-up";
}

TEST_F(EndToEndPlatform, EndsAtThePagingPromptWhenTheTerminalHangsUp) {
  std::vector<std::string> lines(12, "04-01-90,Not listed");
  workspace.writeAppointments(lines);
  auto terminal = launch();
  ASSERT_TRUE(waitForText(*terminal, 24, 15, kPagingPrompt)) << terminal->screenDump();
  terminal->hangUp();
  EXPECT_TRUE(terminal->waitForExit().has_value()) << "still running after the hang-up";
}

TEST_F(EndToEndPlatform, PipedKeyOneExitsWithStatusZero) {
  workspace.writeAppointments({"05-15-90,Dentist"});
  auto launchOptions = options();
  launchOptions.standardInput = "1";
  auto terminal = launch(launchOptions);
  EXPECT_EQ(terminal->waitForExit(), ProcessEnd::exited(0)) << terminal->screenDump();
  EXPECT_NE(terminal->rawOutput().find("Dentist"), std::string::npos) << "the listing was shown";
  EXPECT_TRUE(terminal->screenIsBlank()) << terminal->screenDump();
}

TEST_F(EndToEndPlatform, PipedKeysUsedUpEndTheProgramWithStatusZero) {
  workspace.writeAppointments({"05-15-90,Dentist"});
  auto launchOptions = options();
  launchOptions.standardInput = "3a";  // keys that do nothing in the menu, then the end
  auto terminal = launch(launchOptions);
  EXPECT_EQ(terminal->waitForExit(), ProcessEnd::exited(0)) << terminal->screenDump();
  EXPECT_EQ(terminal->textAt(22, 11, static_cast<int>(kMenuText.size())), kMenuText)
      << "the screen keeps what it showed\n"
      << terminal->screenDump();
}

// No terminal at all, as from cron: the screen goes to standard output as text, and standard
// error stays quiet.
TEST_F(EndToEndPlatform, StandardOutputThatIsNoTerminalGetsAReadableReportOfTheScreen) {
  workspace.writeAppointments({"05-15-90,Dentist"});
  auto launchOptions = options();
  launchOptions.standardInput = "";
  launchOptions.standardOutput = workspace.root() / "screen.txt";
  launchOptions.standardError = workspace.root() / "errors.txt";
  auto terminal = launch(launchOptions);
  EXPECT_EQ(terminal->waitForExit(), ProcessEnd::exited(0)) << terminal->screenDump();
  EXPECT_EQ(workspace.read(workspace.root() / "errors.txt"), "");

  const std::string report = workspace.read(workspace.root() / "screen.txt");
  EXPECT_TRUE(isValidUtf8(report));
  EXPECT_EQ(report.find('\x1b'), std::string::npos) << "no terminal control sequences:\n" << report;
  EXPECT_NE(report.find(kBanner), std::string::npos) << report;
  EXPECT_NE(report.find("  Today is 05-15-1990"), std::string::npos) << report;
  EXPECT_NE(report.find("05-15-90      Dentist"), std::string::npos) << report;
  EXPECT_NE(report.find(kMenuText), std::string::npos) << report;
  // The menu's first turn is drawn whole before the end of the input ends the program.
  const std::size_t clock = report.find("Time = ");
  ASSERT_NE(clock, std::string::npos) << report;
  EXPECT_TRUE(isTimeInMinute(report.substr(clock + 7, 8), "09:00")) << report;
}

// Without a terminal the text is all the run gives: when it cannot be written, standard error
// says so with the system's reason, and the status is 1. A reader that has gone, as `head` after
// its lines, is no failure of the run: nothing is said, and the status is the run's.
TEST_F(EndToEndPlatform, ScreenTextThatCannotBeWrittenIsSaidAndEndsWithStatusOne) {
  workspace.writeAppointments({"05-15-90,Dentist"});
  const struct {
    const char* name;
    std::string redirection;
    std::string report;  // all that standard error gets
    int status;
  } cases[] = {
      {"a full disk", ">/dev/full",
       "vemra: cannot write the screen as text to standard output: No space left on device (make "
       "room on its disk, or send it elsewhere)\r\n",
       1},
      {"a closed standard output", ">&-",
       "vemra: cannot write the screen as text to standard output: Bad file descriptor (it was "
       "closed; send it to a file, or to /dev/null to have none)\r\n",
       1},
      {"a reader that has gone", "", "", 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // On the real clock: the preloaded fake clock opens files of its own before the program
    // starts, which would take the closed descriptor's number.
    LaunchOptions launchOptions = options(std::nullopt);
    if (c.redirection.empty()) {
      launchOptions.standardInput = "";
      launchOptions.standardOutputReaderGone = true;
    } else {
      launchOptions.arguments = {"-c", "exec \"$0\" </dev/null " + c.redirection,
                                 launchOptions.program.string()};
      launchOptions.program = "/bin/sh";
    }
    auto terminal = launch(launchOptions);
    EXPECT_EQ(terminal->waitForExit(), ProcessEnd::exited(c.status));
    EXPECT_EQ(terminal->rawOutput(), c.report);
  }
}

INSTANTIATE_TEST_SUITE_P(Emulators, EndToEndPlatformOnEachEmulator, kEveryEmulator,
                         emulatorParamName);

}  // namespace
}  // namespace vemra::test_support
