// The program and the terminal it runs on: the locale's character set, output that is no
// terminal, terminals that cannot place the cursor or have no colours or no blink, keys dropped
// while the screen cannot be seen, the normal screen at every size, and the terminal handed back
// in its own colours.
#include <gtest/gtest.h>
#include <signal.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

#include "tests/e2e/vemra_session.h"
#include "tests/support/terminal_description.h"

namespace vemra::test_support {
namespace {

using EndToEndTerminal = VemraTest;
using EndToEndTerminalOnEachEmulator = VemraScreenTest;

// Every cell in the terminal's own colours, without attributes.
::testing::AssertionResult inTerminalColours(const ProgramOnPty& terminal) {
  // Rows and columns count from 1. The check goes by the default flags and not by colour numbers,
  // so a cell painted black explicitly fails even where the terminal's own background is black. It
  // stops at the first cell that differs and names it.
  for (int row = 1; row <= terminal.rows(); ++row) {
    for (int column = 1; column <= terminal.columns(); ++column) {
      const ScreenCell cell = terminal.cell(row, column);
      if (!cell.defaultForeground || !cell.defaultBackground || cell.bold || cell.blink) {
        return ::testing::AssertionFailure()
               << "row " << row << ", column " << column << " has colours " << cell.foreground
               << " on " << cell.background << (cell.bold ? ", bold" : "")
               << (cell.blink ? ", blinking" : "");
      }
    }
  }
  return ::testing::AssertionSuccess();
}

// nameOf uses the value as an index into its kNames, so the order here and the order there must
// stay the same.
enum class WayOut { KeyOne, EndOfInput, Signal };

// Rows come first here, while the test names put columns first: Size{24, 79} appears as "79x24".
struct Size {
  int rows;
  int columns;
};

using SizeAndWayOut = std::tuple<Size, WayOut>;

// Builds the part of the test's name that tells the cases apart, which googletest requires to be
// unique and made of letters, digits and underscores: Size{24, 79} with WayOut::Signal gives
// "79x24Signal".
std::string nameOf(const ::testing::TestParamInfo<SizeAndWayOut>& info) {
  static constexpr std::string_view kNames[] = {"KeyOne", "EndOfInput", "Signal"};
  const auto [size, wayOut] = info.param;
  return std::to_string(size.columns) + "x" + std::to_string(size.rows) +
         std::string(kNames[static_cast<int>(wayOut)]);
}

// Run for each pairing of five sizes with three ways out, fifteen cases in all.
class EndToEndAlternateScreen : public VemraTest,
                                public ::testing::WithParamInterface<SizeAndWayOut> {};

// Looks at the alternate screen twice, before and after the way out is taken, and then searches
// the whole output for the sequences that would switch to it.
TEST_P(EndToEndAlternateScreen, IsNeverEnteredDuringTheRunOrAfterItsEnd) {
  const auto [size, wayOut] = GetParam();
  const auto [rows, columns] = size;
  // 24 rows by 80 columns is the smallest size that shows the menu: Size{24, 80} fits, Size{24,
  // 79} is one column short and gets the notice instead.
  const bool fits = rows >= 24 && columns >= 80;
  workspace.writeAppointments({"05-15-90,Dentist"});
  LaunchOptions launchOptions = options();
  launchOptions.rows = rows;
  launchOptions.columns = columns;
  // Empty input ends at once, so this run comes to its end with no key sent.
  if (wayOut == WayOut::EndOfInput) {
    launchOptions.standardInput = "";
  }
  auto terminal = launch(launchOptions);
  // There is no waiting menu to catch in this case: the program ends by itself. The switch below
  // asks for the exit again to compare its status.
  if (wayOut == WayOut::EndOfInput) {
    terminal->waitForExit();
  } else if (fits) {
    ASSERT_TRUE(waitForMenu(*terminal)) << terminal->screenDump();
  } else {
    // The start-up tones take a second and a half; the menu is reached by then.
    terminal->pumpFor(2500ms);
  }
  EXPECT_FALSE(terminal->altScreen()) << "during the run";

  switch (wayOut) {
    case WayOut::KeyOne:
      terminal->send("1");
      // A key typed while the screen does not fit has no effect, so the program must still be
      // running after the resize. The menu that then appears proves it, and a second key 1 ends
      // the run.
      if (!fits) {
        terminal->pumpFor(300ms);
        terminal->resize(25, 80);  // the key was dropped: it is typed again at the screen
        ASSERT_TRUE(waitForMenu(*terminal)) << terminal->screenDump();
        terminal->send("1");
      }
      EXPECT_EQ(terminal->waitForExit(), ProcessEnd::exited(0)) << terminal->screenDump();
      break;
    case WayOut::EndOfInput:
      EXPECT_EQ(terminal->waitForExit(), ProcessEnd::exited(0)) << terminal->screenDump();
      break;
    // The status must show death by SIGTERM itself, not an ordinary exit with some code, so that a
    // parent process such as a shell can see what ended the program.
    case WayOut::Signal:
      terminal->signal(SIGTERM);
      EXPECT_EQ(terminal->waitForExit(), ProcessEnd::signalled(SIGTERM));
      break;
  }
  EXPECT_FALSE(terminal->altScreen()) << "after the end";
  // altScreen() tells the state only at the moment it is asked; a short visit to the alternate
  // screen in between would show up in the bytes alone. Modes 1049, 47 and 1047 are the three
  // private modes by which xterm switches to it.
  EXPECT_EQ(terminal->rawOutput().find("\x1b[?1049h"), std::string::npos);
  EXPECT_EQ(terminal->rawOutput().find("\x1b[?47h"), std::string::npos);
  EXPECT_EQ(terminal->rawOutput().find("\x1b[?1047h"), std::string::npos);
}

INSTANTIATE_TEST_SUITE_P(Sizes, EndToEndAlternateScreen,
                         ::testing::Combine(::testing::Values(Size{1, 1}, Size{3, 3}, Size{24, 79},
                                                              Size{24, 80}, Size{25, 80}),
                                            ::testing::Values(WayOut::KeyOne, WayOut::EndOfInput,
                                                              WayOut::Signal)),
                         nameOf);

// A blank screen in the terminal's own colours, the cursor at the top left, visible, a block,
// and in the terminal's own colour (xterm-256color: Cr).
void expectHandedBackBlank(const ProgramOnPty& terminal) {
  // Call this once the program has ended. The ASSERT_NE below leaves only this function when it
  // fails, so statements after the call in a test still run.
  EXPECT_TRUE(terminal.screenIsBlank()) << terminal.screenDump();
  EXPECT_TRUE(inTerminalColours(terminal));
  EXPECT_EQ(terminal.cursor(), (CursorPosition{1, 1}));
  EXPECT_TRUE(terminal.cursorVisible());
  EXPECT_EQ(terminal.cursorShape(), 1);
  const std::string& bytes = terminal.rawOutput();
  // The colour reset is searched for from the last clearing of the screen on, so one sent earlier
  // in the run does not count.
  const std::size_t lastClear = bytes.rfind("\x1b[2J");
  ASSERT_NE(lastClear, std::string::npos);
  EXPECT_NE(bytes.find("\x1b]112\x07", lastClear), std::string::npos) << "cursor colour reset";
}

TEST_F(EndToEndTerminal, KeyOneLeavesABlankScreenInTheTerminalsOwnColours) {
  workspace.writeAppointments({"05-15-90,Dentist"});
  auto terminal = launch();
  ASSERT_TRUE(waitForMenu(*terminal)) << terminal->screenDump();
  // Without this check the test would also pass for a program that had left the background alone
  // from the start and had nothing to restore.
  ASSERT_FALSE(terminal->cell(10, 10).defaultBackground) << "black is painted while running";
  terminal->send("1");
  EXPECT_EQ(terminal->waitForExit(), ProcessEnd::exited(0));

  expectHandedBackBlank(*terminal);
}

TEST_F(EndToEndTerminal, EnterOnTheMissingDataScreenLeavesItInTheTerminalsOwnColours) {
  LaunchOptions launchOptions = options();                        // no app.txt
  // On the terminal this message would be text on the screen, and the check for a blank screen at
  // the end would fail.
  launchOptions.standardError = workspace.root() / "errors.txt";  // where it was looked for
  auto terminal = launch(launchOptions);
  ASSERT_TRUE(waitForMissingDataScreen(*terminal)) << terminal->screenDump();
  // A carriage return is the byte that the Enter key sends.
  terminal->send("\r");
  EXPECT_EQ(terminal->waitForExit(), ProcessEnd::exited(0));
  // The line's underline cursor is put back to the terminal's block.
  expectHandedBackBlank(*terminal);
}

// 15 May 1990: today's record (its date blinks), tomorrow's (bold yellow), a plain one.
const std::vector<std::string> kThreeKinds = {"05-15-90,Dentist", "05-16-90,Call the bank",
                                              "05-20-90,Meeting"};

// Collects the parameters of each sequence of the form ESC [ digits and semicolons m, with a "|"
// after each. "\x1b[1;33mX\x1b[2J\x1b[0m" gives "1;33|0|": the clearing of the screen ends in J
// and is passed over. A bare "\x1b[m" adds just the "|".
std::string sgrParameters(std::string_view bytes) {
  std::string all;
  for (std::size_t at = 0; (at = bytes.find("\x1b[", at)) != std::string_view::npos; at += 2) {
    const std::size_t end = bytes.find_first_not_of("0123456789;", at + 2);
    // A sequence cut off by the end of the bytes has no final character; npos must be ruled out
    // before it is used as an index. Private sequences such as ESC [ ? 25 h stop at the question
    // mark and are skipped too.
    if (end != std::string_view::npos && bytes[end] == 'm') {
      all += std::string(bytes.substr(at + 2, end - at - 2)) + "|";
    }
  }
  return all;
}

// Whether any SGR sequence sets a foreground or background colour (30-49, 90-107).
bool setsAColour(std::string_view bytes) {
  // Splits at both separators, so "1;33|0|" is read as 1, 33 and 0, and 33 gives the answer true.
  const std::string parameters = sgrParameters(bytes);
  std::size_t start = 0;
  for (std::size_t i = 0; i <= parameters.size(); ++i) {
    if (i == parameters.size() || parameters[i] == ';' || parameters[i] == '|') {
      const std::string number = parameters.substr(start, i - start);
      start = i + 1;
      // An SGR sequence without parameters leaves an empty number, on which std::stoi would throw.
      if (number.empty()) {
        continue;
      }
      const int value = std::stoi(number);
      // 39 and 49 are left out because they select the terminal's default colours. 38 and 48
      // introduce an extended colour, as in 38;5;12, and match here before the numbers that follow
      // them are looked at.
      if ((value >= 30 && value <= 38) || (value >= 40 && value <= 48) ||
          (value >= 90 && value <= 107)) {
        return true;
      }
    }
  }
  return false;
}

// --- the locale's character set ---

TEST_F(EndToEndTerminal, InTheCLocaleNoByteAbove127IsSentAndGlyphsHaveStandIns) {
  // A horizontal line (the terminal's line-drawing set has it), a full block and an accented
  // letter (it has neither), and a byte that in UTF-8 would become a C1 control code (0x9B, CSI).
  workspace.writeAppointments({"05-20-90,\xc4\xc4 \xdb \x82t\x82 \x9b\x9b"});
  // LC_ALL takes precedence over LANG and the single LC_ variables, so the run is in the C locale
  // whatever the surrounding environment says.
  LaunchOptions launchOptions = options();
  launchOptions.environment.push_back({"LANG", "C"});
  launchOptions.environment.push_back({"LC_ALL", "C"});
  auto terminal = launch(launchOptions);
  ASSERT_TRUE(waitForMenu(*terminal)) << terminal->screenDump();

  const std::string& bytes = terminal->rawOutput();
  const auto high = std::ranges::find_if(bytes, [](char c) { return (c & 0x80) != 0; });
  // The iterator is dereferenced only if a byte was found, since this message is built from an
  // expression that must also be valid at the end.
  EXPECT_EQ(high, bytes.end()) << "byte " << std::hex
                               << (high != bytes.end() ? static_cast<unsigned char>(*high) : 0)
                               << " at " << std::dec << (high - bytes.begin());
  // The record's bytes are code page 437: 0xC4 is the horizontal line, 0xDB the full block, 0x82
  // is é and 0x9B is ¢. The lines come out as real glyphs by way of the line-drawing set, the
  // others become #, e and c, which makes the 11 cells compared here.
  EXPECT_EQ(terminal->textAt(9, 29, 11), "── # ete cc") << terminal->screenDump();
  EXPECT_TRUE(showsInColour(*terminal, 9, 29, "──", kGreen));
  EXPECT_EQ(terminal->textAt(2, 22, 18), "Morrowlet 2.6    v") << "the check mark's stand-in";
  terminal->send("1");
  EXPECT_EQ(terminal->waitForExit(), ProcessEnd::exited(0));
}

// The record's text is in code page 437 and has to be translated to ISO-8859-1, where the same
// letters have other byte values.
TEST_F(EndToEndTerminal, AnotherLocaleGetsTheCharactersOfItsOwnSetAndNoC1Byte) {
  // é, ½ and £ are in the set; a horizontal line is in the terminal's line-drawing set; a block
  // is in neither.
  workspace.writeAppointments({"05-20-90,\x82t\x82 \xab \x9c \xc4 \xdb"});
  LaunchOptions launchOptions = options();
  for (const auto& setting : latin1Locale(workspace)) {
    launchOptions.environment.push_back(setting);
  }
  auto terminal = launch(launchOptions);
  // The wait and the checks go by the raw bytes, since it is the encoding sent, not the glyph
  // shown, that is tested.
  ASSERT_TRUE(terminal->waitUntil(
      [&] { return terminal->rawOutput().find("Call Morrowlet") != std::string::npos; }));
  // Lets whatever follows that text arrive before the bytes are searched.
  terminal->pumpFor(200ms);

  const std::string& bytes = terminal->rawOutput();
  // 0x82 becomes 0xE9 (é), 0xAB becomes 0xBD (½) and 0x9C becomes 0xA3 (£), one byte for each
  // character.
  EXPECT_NE(bytes.find("\xe9t\xe9 \xbd \xa3 "), std::string::npos) << "in ISO-8859-1";
  EXPECT_NE(bytes.find("Morrowlet 2.6    v"), std::string::npos) << "√ is not in the set";
  // 0x80 to 0x9F are the C1 controls in ISO-8859-1. A terminal may obey such a byte instead of
  // showing it, so an untranslated 0x82 or 0x9C from the record must not get through.
  const auto c1 = std::ranges::find_if(bytes, [](char c) {
    const auto byte = static_cast<unsigned char>(c);
    return byte >= 0x80 && byte <= 0x9F;
  });
  EXPECT_EQ(c1, bytes.end()) << "a C1 byte at " << (c1 - bytes.begin());
  // 0xC3 is the first byte of é in UTF-8, and in ISO-8859-1 it is a letter that the record does
  // not contain.
  EXPECT_EQ(bytes.find("\xc3"), std::string::npos) << "nothing in UTF-8";
}

TEST_F(EndToEndTerminal, AUtf8LocaleGetsEveryGlyph) {
  workspace.writeAppointments({"05-20-90,\xc4\xdb\x82\x9b"});
  auto terminal = launch();  // C.UTF-8
  ASSERT_TRUE(waitForMenu(*terminal)) << terminal->screenDump();
  EXPECT_EQ(terminal->textAt(9, 29, 4), "─█é¢");
  // The check mark itself. The title starts in column 22 and its 18th character, the mark, falls
  // in column 39, where the C locale gets a "v".
  EXPECT_EQ(terminal->cell(2, 39).text, U"\u221A");
}

// --- output that is no terminal ---

TEST_F(EndToEndTerminal, OutputToAFileDrawsOnTheKeyboardsTerminalAndReportsTheMenu) {
  workspace.writeAppointments({"05-15-90,Dentist"});
  LaunchOptions launchOptions = options();
  // The keyboard stays on the terminal; with only standard output sent elsewhere there is still a
  // terminal to draw on.
  launchOptions.standardOutput = workspace.root() / "today.txt";
  auto terminal = launch(launchOptions);
  ASSERT_TRUE(waitForMenu(*terminal)) << "the screen is drawn on the terminal\n"
                                      << terminal->screenDump();
  // The program is waiting at the menu now. A report begun earlier would already have left
  // something in the file.
  EXPECT_EQ(workspace.read(workspace.root() / "today.txt"), "") << "nothing before the end";
  terminal->send("1");
  EXPECT_EQ(terminal->waitForExit(), ProcessEnd::exited(0));
  EXPECT_TRUE(terminal->screenIsBlank()) << terminal->screenDump();

  const std::string report = workspace.read(workspace.root() / "today.txt");
  EXPECT_EQ(report.find('\x1b'), std::string::npos) << report;
  // Six blanks stand between date and note, as on the screen: the date fills columns 15 to 22 and
  // the note starts in column 29.
  EXPECT_NE(report.find("05-15-90      Dentist"), std::string::npos) << report;
  EXPECT_NE(report.find(kMenuText), std::string::npos) << "the screen before key 1 cleared it\n"
                                                       << report;
}

TEST_F(EndToEndTerminal, APipedKeyOneWithOutputToAFileReportsTheMenu) {
  workspace.writeAppointments({"05-15-90,Dentist"});
  LaunchOptions launchOptions = options();
  // The key is there before the menu is, and no input follows it. The report must still show the
  // menu that the key answered, not the cleared screen after it.
  launchOptions.standardInput = "1";
  launchOptions.standardOutput = workspace.root() / "out.txt";
  auto terminal = launch(launchOptions);
  EXPECT_EQ(terminal->waitForExit(), ProcessEnd::exited(0));
  const std::string report = workspace.read(workspace.root() / "out.txt");
  EXPECT_NE(report.find(kBanner), std::string::npos) << report;
  EXPECT_NE(report.find(kMenuText), std::string::npos) << report;
}

TEST_F(EndToEndTerminal, ATerminalThatCannotPlaceItsCursorGetsTheReportAndAReason) {
  workspace.writeAppointments({"05-15-90,Dentist"});
  LaunchOptions launchOptions = options();
  // Set after the options' own settings, this names a terminal type whose description has no way
  // to move the cursor.
  launchOptions.environment.push_back({"TERM", "dumb"});
  launchOptions.standardError = workspace.root() / "errors.txt";
  auto terminal = launch(launchOptions);
  terminal->send("1");  // waits until the menu takes it
  EXPECT_EQ(terminal->waitForExit(), ProcessEnd::exited(0));

  const std::string& bytes = terminal->rawOutput();
  EXPECT_EQ(bytes.find('\x1b'), std::string::npos) << "no control sequences at all";
  // The line must end right after the note, without blanks that fill it up to the screen's width.
  EXPECT_NE(bytes.find("05-15-90      Dentist\r\n"), std::string::npos) << bytes;
  EXPECT_NE(bytes.find(kMenuText), std::string::npos) << bytes;
  // Echo is on once the program has ended, so the user sees again what is typed at the shell.
  EXPECT_NE(terminal->terminalModes().c_lflag & ECHO, 0U);
  const std::string errors = workspace.read(workspace.root() / "errors.txt");
  EXPECT_EQ(std::ranges::count(errors, '\n'), 1) << errors;
  EXPECT_TRUE(errors.starts_with("vemra: ")) << errors;
  EXPECT_NE(errors.find("TERM=dumb"), std::string::npos) << errors;
  EXPECT_NE(errors.find("cursor"), std::string::npos) << errors;
}

// Counts occurrences that do not overlap: "aa" stands twice in "aaaa", because the search goes on
// after each find. `part` must not be empty, as its length is what moves the search forward.
std::size_t occurrences(std::string_view text, std::string_view part) {
  std::size_t count = 0;
  for (std::size_t at = text.find(part); at != std::string_view::npos;
       at = text.find(part, at + part.size())) {
    ++count;
  }
  return count;
}

// On a terminal that cannot place its cursor the reason stands on standard error from the start,
// and each wait for a key begins with the screen as text, whole: written once however long the
// wait, and not again at the end.
struct TextWaitCase {
  const char* name;
  std::vector<std::string> appointments;  // no app.txt when empty
  std::string shown;                      // what the wait shows, with what its turn drew
  std::string key;                        // that ends the wait
  std::string shownNext;                  // what the next wait shows, if one follows
};
// googletest finds this function by the type of its argument and uses it to print the case in
// messages; the case's name is enough to tell which one failed.
void PrintTo(const TextWaitCase& c, std::ostream* out) {
  *out << c.name;
}

class EndToEndTextWait : public VemraTest, public ::testing::WithParamInterface<TextWaitCase> {};

// Counts how often the text of a wait was written: after the clock has moved on, and once more
// after the program's end. Both counts must be one.
TEST_P(EndToEndTextWait, ShowsTheScreenOnceWhenTheWaitBegins) {
  const TextWaitCase& c = GetParam();
  // Without the call there is no data file, which is what leads to the missing-data screen.
  if (!c.appointments.empty()) {
    workspace.writeAppointments(c.appointments);
  }
  LaunchOptions launchOptions = options();
  launchOptions.environment.push_back({"TERM", "dumb"});
  launchOptions.standardError = workspace.root() / "errors.txt";
  auto terminal = launch(launchOptions);
  const auto shown = [&](const std::string& text) {
    return terminal->waitUntil(
        [&] { return terminal->rawOutput().find(text) != std::string::npos; });
  };
  ASSERT_TRUE(shown(c.shown)) << terminal->rawOutput();
  // Read as soon as the screen's text has appeared, so a reason written only at the end of the run
  // would be absent here.
  const std::string errors = workspace.read(workspace.root() / "errors.txt");
  EXPECT_TRUE(errors.starts_with("vemra: TERM=dumb")) << "the reason comes first\n" << errors;
  EXPECT_EQ(std::ranges::count(errors, '\n'), 1) << errors;
  // Longer than a second, so the time changes at least once during the wait. The expected texts
  // stop before the changing digit: with "Time = 09:00:0", a second copy written at 09:00:02 would
  // match as well and bring the count to 2.
  terminal->pumpFor(1500ms);  // the clock goes on
  EXPECT_EQ(occurrences(terminal->rawOutput(), c.shown), 1U) << terminal->rawOutput();

  terminal->send(c.key);
  // The prompt is followed by the menu, which needs a key of its own. In the other cases the key
  // already sent ends the program.
  if (!c.shownNext.empty()) {
    ASSERT_TRUE(shown(c.shownNext)) << terminal->rawOutput();
    terminal->send("1");
  }
  EXPECT_EQ(terminal->waitForExit(), ProcessEnd::exited(0));
  EXPECT_EQ(occurrences(terminal->rawOutput(), c.shown), 1U) << terminal->rawOutput();
  // Guards the count as well: occurrences must not be given an empty text.
  if (!c.shownNext.empty()) {
    EXPECT_EQ(occurrences(terminal->rawOutput(), c.shownNext), 1U) << terminal->rawOutput();
  }
  EXPECT_EQ(terminal->rawOutput().find('\x1b'), std::string::npos) << "no control sequences";
  EXPECT_EQ(occurrences(workspace.read(workspace.root() / "errors.txt"), "TERM="), 1U)
      << "no second note";
}

// Dates ten years before the test's day: the prompt counts all ten records, and the menu that
// follows reports 0 appointments listed.
std::vector<std::string> tenUnlistedRecords() {
  return std::vector<std::string>(10, "01-01-80,Long ago");
}

// In the missing-data case two line ends and 24 blanks put the prompt two rows below the message,
// starting in column 25, the place it has on a drawn screen.
INSTANTIATE_TEST_SUITE_P(
    Waits, EndToEndTextWait,
    ::testing::Values(
        TextWaitCase{"Menu", {"05-15-90,Dentist"}, "APPOINTMENTS =  1   Time = 09:00:", "1", ""},
        TextWaitCase{"Prompt", tenUnlistedRecords(), "APPOINTMENTS =  10  Time = 09:00:0", "x",
                     "Appointment =  0   Time = 09:00:0"},
        TextWaitCase{"MissingDataScreen",
                     {},
                     "NO APPOINTMENTS WAITING !!!\r\n\r\n" + std::string(24, ' ') +
                         "Press ENTER to continue >",
                     "\r",
                     ""}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(EndToEndTerminal, AnUnknownTerminalIsDrawnAsAnXtermAndSaysSo) {
  workspace.writeAppointments({"05-15-90,Dentist"});
  LaunchOptions launchOptions = options();
  launchOptions.environment.push_back({"TERM", "no-such-terminal"});
  launchOptions.standardError = workspace.root() / "errors.txt";
  auto terminal = launch(launchOptions);
  ASSERT_TRUE(waitForMenu(*terminal)) << terminal->screenDump();
  // This cell holds the first letter of the title. A foreground other than the default shows that
  // the fallback also brings colours, not just cursor movement.
  EXPECT_FALSE(terminal->cell(2, 22).defaultForeground) << "drawn in colour";
  terminal->send("1");
  EXPECT_EQ(terminal->waitForExit(), ProcessEnd::exited(0));
  const std::string errors = workspace.read(workspace.root() / "errors.txt");
  EXPECT_EQ(std::ranges::count(errors, '\n'), 1) << errors;
  // The single line has to name both the TERM value that was not found and the type used in its
  // place.
  EXPECT_NE(errors.find("TERM=no-such-terminal"), std::string::npos) << errors;
  EXPECT_NE(errors.find("xterm"), std::string::npos) << errors;
  EXPECT_TRUE(terminal->screenIsBlank()) << "the line goes to standard error only\n"
                                         << terminal->screenDump();
}

// The counterpart of the tests that expect a note: with the ordinary TERM, standard error must
// stay empty for the whole run.
TEST_F(EndToEndTerminal, AKnownTerminalWritesNothingOnStandardError) {
  workspace.writeAppointments({"05-15-90,Dentist"});
  LaunchOptions launchOptions = options();
  launchOptions.standardError = workspace.root() / "errors.txt";
  auto terminal = launch(launchOptions);
  ASSERT_TRUE(waitForMenu(*terminal)) << terminal->screenDump();
  terminal->send("1");
  EXPECT_EQ(terminal->waitForExit(), ProcessEnd::exited(0));
  EXPECT_EQ(workspace.read(workspace.root() / "errors.txt"), "");
}

// --- the glance: the end of the input leaves the screen, and the prompt goes below it ---

TEST_F(EndToEndTerminal, AtTheEndOfItsInputTheCursorGoesBelowTheScreenInTheTerminalsColours) {
  workspace.writeAppointments({"05-15-90,Dentist"});
  LaunchOptions launchOptions = options();
  // With its input at an end the program leaves after drawing, without a key that would clear the
  // screen. What it drew must therefore still be there after the exit.
  launchOptions.standardInput = "";
  auto terminal = launch(launchOptions);
  EXPECT_EQ(terminal->waitForExit(), ProcessEnd::exited(0));
  EXPECT_EQ(terminal->textAt(22, 11, static_cast<int>(kMenuText.size())), kMenuText)
      << terminal->screenDump();
  EXPECT_TRUE(showsInColour(*terminal, 9, 29, "Dentist", kLightCyan));
  EXPECT_TRUE(showsInColour(*terminal, 4, 52, "Time = ", kLightCyan)) << terminal->screenDump();
  EXPECT_TRUE(isTimeInMinute(terminal->textAt(4, 59, 8), "09:00")) << terminal->screenDump();
  EXPECT_EQ(terminal->cursor(), (CursorPosition{23, 1})) << "below the menu, the last row used";
  EXPECT_TRUE(terminal->cursorVisible());
  // The left edge, the middle and the right edge of each row stand for the whole row. Black left
  // over from the run would otherwise show behind whatever the shell prints there.
  for (int row = 23; row <= 25; ++row) {
    for (const int column : {1, 40, 80}) {
      const ScreenCell cell = terminal->cell(row, column);
      EXPECT_TRUE(cell.defaultBackground && cell.defaultForeground)
          << "row " << row << ", column " << column;
    }
  }
  // The shell's prompt that follows stands below the listing, in the terminal's colours.
  terminal->writeAsAnotherProgram("ann@desk:~$ ");
  // Gives the emulator time to take in the bytes just written before the row is read.
  terminal->pumpFor(100ms);
  EXPECT_EQ(terminal->rowText(23), "ann@desk:~$") << terminal->screenDump();
  EXPECT_TRUE(terminal->cell(23, 1).defaultForeground && terminal->cell(23, 1).defaultBackground);
  EXPECT_EQ(terminal->textAt(22, 11, static_cast<int>(kMenuText.size())), kMenuText);
}

TEST_F(EndToEndTerminal, CtrlCLeavesTheCursorWhereTheProgramPutIt) {
  LaunchOptions launchOptions = options();  // no app.txt: the missing-data screen reads a line
  launchOptions.standardError = workspace.root() / "errors.txt";
  auto terminal = launch(launchOptions);
  ASSERT_TRUE(waitForMissingDataScreen(*terminal)) << terminal->screenDump();
  // The byte that Ctrl+C sends. At this prompt it ends the program with status 0, not by a signal.
  terminal->send("\x03");
  EXPECT_EQ(terminal->waitForExit(), ProcessEnd::exited(0));
  EXPECT_EQ(terminal->textAt(11, 25, 27), kNoAppointments) << terminal->screenDump();
  EXPECT_EQ(terminal->textAt(13, 51, 7), "*Break*");
  // "*Break*" is seven characters from column 51 to 57, so the cursor stays right behind it in
  // column 58 and is not moved to a new row.
  EXPECT_EQ(terminal->cursor(), (CursorPosition{13, 58})) << terminal->screenDump();
}

TEST_F(EndToEndTerminal, TheEndOfInputOnTheMissingDataScreenLeavesTheCursorBelowIt) {
  LaunchOptions launchOptions = options();
  launchOptions.standardInput = "";
  auto terminal = launch(launchOptions);
  // Only that the program ended is required here; the status is left open.
  EXPECT_TRUE(terminal->waitForExit().has_value());
  EXPECT_EQ(terminal->textAt(11, 25, 27), kNoAppointments) << terminal->screenDump();
  // The line that reports the end of the input starts on the row below the screen.
  EXPECT_EQ(terminal->textAt(14, 1, 7), "vemra: ") << terminal->screenDump();
}

// --- NO_COLOR and terminals without colours ---

using EnvironmentSetting = std::pair<std::string, std::string>;

// The environment setting and the emulator vary independently, so each way of having no colours is
// tried on each emulator.
class EndToEndWithoutColours
    : public VemraTest,
      public ::testing::WithParamInterface<std::tuple<EnvironmentSetting, Emulator>> {};

// Leaving out colours must not take away the other marks: today's and tomorrow's records stay
// recognisable by bold and blink alone.
TEST_P(EndToEndWithoutColours, DrawsInTheTerminalsColoursWithBoldAndBlinkKept) {
  const auto& [setting, emulator] = GetParam();
  workspace.writeAppointments(kThreeKinds);
  LaunchOptions launchOptions = options();
  launchOptions.environment.push_back(setting);
  auto terminal = startOn(emulator, launchOptions);
  ASSERT_TRUE(waitForMenu(*terminal)) << terminal->screenDump();

  // The bytes are examined on one kind of emulator; for the others the pointer is null and the
  // cells below have to do.
  if (const ProgramOnPty* pty = onLibvterm(*terminal)) {
    EXPECT_FALSE(setsAColour(pty->rawOutput())) << sgrParameters(pty->rawOutput());
  }
  // Covers the full 25 by 80 screen, blank cells included, since a painted background would show
  // there first. ASSERT stops at the first bad cell rather than reporting up to 2000.
  for (int row = 1; row <= 25; ++row) {
    for (int column = 1; column <= 80; ++column) {
      const ScreenCell cell = terminal->cell(row, column);
      ASSERT_TRUE(cell.defaultForeground && cell.defaultBackground) << row << "," << column << "\n"
                                                                    << terminal->screenDump();
    }
  }
  // Today: "*" bright white (bold), the date blinking light cyan (bold), the note light cyan.
  EXPECT_EQ(terminal->textAt(9, 12, 1), "*");
  EXPECT_TRUE(terminal->cell(9, 12).bold);
  // The eight characters of "05-15-90" stand in columns 15 to 22.
  for (int column = 15; column <= 22; ++column) {
    EXPECT_TRUE(terminal->cell(9, column).blink) << column;
    EXPECT_TRUE(terminal->cell(9, column).bold) << column;
  }
  EXPECT_FALSE(terminal->cell(9, 29).blink);
  // Tomorrow: bold yellow; a plain day: green, neither bold nor blinking.
  EXPECT_TRUE(terminal->cell(10, 15).bold);
  // The plain record in row 11 is the control: if everything were drawn bold, the checks for today
  // and tomorrow alone would not notice.
  EXPECT_FALSE(terminal->cell(10, 15).blink);
  EXPECT_FALSE(terminal->cell(11, 15).bold);
  EXPECT_FALSE(terminal->cell(11, 15).blink);
}

INSTANTIATE_TEST_SUITE_P(Terminals, EndToEndWithoutColours,
                         ::testing::Combine(::testing::Values(EnvironmentSetting{"NO_COLOR", "1"},
                                                              EnvironmentSetting{"TERM", "vt100"}),
                                            kEveryEmulator),
                         [](const auto& info) {
                           // The variable's name and the emulator's make up the name; the
                           // variable's value is left out, because each variable occurs once in
                           // the list.
                           return std::get<0>(info.param).first +
                                  emulatorName(std::get<1>(info.param));
                         });

// NO_COLOR counts only when it has a value; present but empty, it is treated as if it were not
// set.
TEST_P(EndToEndTerminalOnEachEmulator, AnEmptyNoColorKeepsTheColours) {
  workspace.writeAppointments(kThreeKinds);
  LaunchOptions launchOptions = options();
  launchOptions.environment.push_back({"NO_COLOR", ""});
  auto terminal = launchOnEmulator(launchOptions);
  ASSERT_TRUE(waitForMenu(*terminal)) << terminal->screenDump();
  EXPECT_TRUE(showsInColour(*terminal, 9, 15, "05-15-90", kLightCyan, true));
  EXPECT_TRUE(showsInColour(*terminal, 10, 15, "05-16-90", kYellow));
}

// --- keys dropped while the notice of a too small terminal stands ---

// Long enough for the start-up tones and the record pass: the menu is waiting for a key by then.
constexpr auto kMenuReached = 2500ms;

::testing::AssertionResult noticeStands(ProgramOnTerminal& terminal) {
  // The notice starts in the top left corner, where even a small terminal has room for its
  // beginning.
  return waitForText(terminal, 1, 1, "vemra needs 80x24");
}

// The keys act on a screen the user could not see: none of them is kept for it.
TEST_P(EndToEndTerminalOnEachEmulator, KeysTypedWhileTheNoticeStandsAreDropped) {
  workspace.writeAppointments({"05-15-90,Dentist"});
  LaunchOptions launchOptions = options();
  // One column short of what the program needs, so the notice stands in place of the menu.
  launchOptions.rows = 24;
  launchOptions.columns = 79;
  auto terminal = launchOnEmulator(launchOptions);
  ASSERT_TRUE(noticeStands(*terminal)) << terminal->screenDump();
  terminal->pumpFor(kMenuReached);
  // Key 1 comes last on purpose: if the keys were kept and worked off in order, it would be the
  // one that ends the program and gives the mistake away.
  terminal->send(std::string(15, '3') + "1");
  terminal->pumpFor(300ms);
  ASSERT_TRUE(terminal->running()) << "key 1 acted while the screen could not be seen";

  terminal->resize(25, 80);
  ASSERT_TRUE(waitForMenu(*terminal)) << terminal->screenDump();
  // The first check found that no key acted at once. This wait finds keys that were held back and
  // delivered when the screen returned.
  terminal->pumpFor(500ms);
  EXPECT_TRUE(terminal->running()) << "a key typed at the notice was kept";
  // Shows that dropping has stopped: a key typed at the visible menu works again.
  terminal->send("1");
  EXPECT_EQ(terminal->waitForExit(), ProcessEnd::exited(0));
}

TEST_P(EndToEndTerminalOnEachEmulator, TheMidnightRestartGoesOnWhileTheNoticeStands) {
  // 23:59:57 on the fake clock, which puts midnight within the wait below.
  constexpr sys_seconds kShortlyBeforeMidnight{sys_days{1990y / May / 15} + 23h + 59min + 57s};
  workspace.writeAppointments({"05-16-90,Tomorrow"});
  linkVemraIntoCurrentDirectory();
  LaunchOptions launchOptions = options(kShortlyBeforeMidnight);
  // One row short, so the whole change of day happens behind the notice.
  launchOptions.rows = 23;
  launchOptions.columns = 80;
  auto terminal = launchOnEmulator(launchOptions);
  ASSERT_TRUE(noticeStands(*terminal)) << terminal->screenDump();
  // Leaves about 1.5 s after midnight for the restart and the new listing before the screen is
  // made large enough.
  terminal->pumpFor(4500ms);  // midnight comes 3 s after the start
  terminal->resize(25, 80);
  ASSERT_TRUE(waitForMenu(*terminal)) << terminal->screenDump();
  // At the start the record was tomorrow's. The new date in the heading and the "*" before the
  // record can only come from a listing made after midnight.
  EXPECT_TRUE(showsInColour(*terminal, 4, 9, "  Today is 05-16-1990", kLightCyan));
  EXPECT_EQ(terminal->textAt(9, 12, 1), "*") << "listed again for the new day\n"
                                             << terminal->screenDump();
}

// --- blinking where the terminal does not blink ---

enum class BlinkBy {
  // The order of these values is the order of the names in blinkName, which uses the value as an
  // index.
  Terminal,
  ProgramForNoBlink,
  ProgramAskedFor,
  ProgramForAKnownNonBlinker,  // rxvt-unicode: its description has blink, but it does not blink
  TerminalAskedFor,            // the same terminal with VEMRA_BLINK=attribute
  ProgramForTheLinuxConsole,   // TERM=linux: its console shows blink as a steady bar
};

class EndToEndBlink : public VemraTest,
                      public ::testing::WithParamInterface<std::tuple<BlinkBy, Emulator>> {};

// Samples the date for a while and then decides by its changes who makes it blink. If the terminal
// does, the text stays and the cell has the blink attribute; if the program does, the text comes
// and goes and the attribute is not set.
TEST_P(EndToEndBlink, TodaysDateBlinksByTheTerminalOrByTheProgram) {
  const auto [blinkBy, emulator] = GetParam();
  workspace.writeAppointments({"05-15-90,Dentist"});
  LaunchOptions launchOptions = options();
  if (blinkBy == BlinkBy::ProgramForNoBlink) {
    // Uses a terminal description made for this test, an xterm from which the blink capability is
    // taken out.
    for (const auto& setting :
         xtermWithout(workspace.root(), "xterm-noblink", {"blink"}).environment()) {
      launchOptions.environment.push_back(setting);
    }
  } else if (blinkBy == BlinkBy::ProgramAskedFor) {
    launchOptions.environment.push_back({"VEMRA_BLINK", "soft"});
  } else if (blinkBy == BlinkBy::ProgramForAKnownNonBlinker) {
    launchOptions.environment.push_back({"TERM", "rxvt-unicode-256color"});
  } else if (blinkBy == BlinkBy::TerminalAskedFor) {
    launchOptions.environment.push_back({"TERM", "rxvt-unicode-256color"});
    launchOptions.environment.push_back({"VEMRA_BLINK", "attribute"});
  } else if (blinkBy == BlinkBy::ProgramForTheLinuxConsole) {
    launchOptions.environment.push_back({"TERM", "linux"});
  }
  auto terminal = startOn(emulator, launchOptions);
  ASSERT_TRUE(waitForMenu(*terminal)) << terminal->screenDump();
  const ProgramOnPty* pty = onLibvterm(*terminal);
  // The length of the output once the menu stands. Whatever is sent from here on belongs to the
  // blinking and the clock, and is searched at the end of the test.
  const std::size_t drawn = pty != nullptr ? pty->rawOutput().size() : 0;

  // Samples of the date over a little more than two blinks.
  std::vector<steady_clock::time_point> changes;
  bool offSeen = false;
  std::string last = terminal->textAt(9, 15, 8);
  // At about 267 ms for each phase, 1200 ms hold between four and five phases, enough for the
  // three changes required below even if one sample comes late.
  const auto end = steady_clock::now() + 1200ms;
  while (steady_clock::now() < end) {
    terminal->pumpFor(5ms);
    const std::string date = terminal->textAt(9, 15, 8);
    // The date must vanish and return as a whole; a sample that shows part of it fails.
    ASSERT_TRUE(date == "05-15-90" || date == "        ") << date;
    if (date == "        ") {
      offSeen = true;
      // Column 18 lies in the middle of the date. A blank in the terminal's own background could
      // show as a hole in the painted screen.
      const ScreenCell blank = terminal->cell(9, 18);
      EXPECT_EQ(blank.background, 0);
      EXPECT_FALSE(blank.defaultBackground) << "a blank in the cell's own background colour";
    }
    if (date != last) {
      changes.push_back(steady_clock::now());
      last = date;
    }
  }
  if (blinkBy == BlinkBy::ProgramForTheLinuxConsole) {
    // Eight colours: light cyan is bold cyan.
    EXPECT_EQ(terminal->textAt(9, 29, 7), "Dentist") << "the note stays";
    EXPECT_EQ(terminal->cell(9, 29).foreground, 3);
    EXPECT_TRUE(terminal->cell(9, 29).bold);
  } else {
    EXPECT_TRUE(showsInColour(*terminal, 9, 29, "Dentist", kLightCyan)) << "the note stays";
  }

  // No change of text was seen and the attribute is set. The checks on phases that follow apply to
  // blinking done by the program, so the test ends here.
  if (blinkBy == BlinkBy::Terminal || blinkBy == BlinkBy::TerminalAskedFor) {
    EXPECT_TRUE(changes.empty());
    EXPECT_TRUE(terminal->cell(9, 15).blink);
    return;
  }
  EXPECT_TRUE(offSeen);
  // With both at work, the terminal would hide the date at times when the program means it to be
  // seen.
  EXPECT_FALSE(terminal->cell(9, 15).blink) << "the terminal is not asked to blink";
  ASSERT_GE(changes.size(), 3U) << "about 1.9 blinks a second, each half on and half off";
  // Each phase about 267 ms; one late wake-up on a busy machine shifts a single change.
  for (std::size_t i = 1; i < changes.size(); ++i) {
    // The limits for a single phase are wide because a change seen late makes one phase longer and
    // the next one shorter by the same amount.
    const auto phase = duration_cast<milliseconds>(changes[i] - changes[i - 1]);
    EXPECT_GT(phase, 120ms);
    EXPECT_LT(phase, 450ms);
  }
  // The delays within the series cancel out in the mean, which allows narrower limits. The phases
  // are one fewer than the changes: four changes over 801 ms make three phases of 267 ms.
  const auto meanPhase = duration_cast<milliseconds>(changes.back() - changes.front()) /
                         static_cast<int>(changes.size() - 1);
  EXPECT_GT(meanPhase, 200ms);
  EXPECT_LT(meanPhase, 340ms);
  // Only the blinking cells are sent again: the rest of their row is not.
  if (pty != nullptr) {
    // The note stands in the same row as the date, so redrawing the row would send "Dentist" a
    // second time after the first drawing.
    EXPECT_EQ(pty->rawOutput().find("Dentist", drawn), std::string::npos);
  }
}

// Puts the way of blinking before the emulator's name, so that each pairing has a name of its own.
std::string blinkName(const ::testing::TestParamInfo<std::tuple<BlinkBy, Emulator>>& info) {
  static constexpr std::string_view kNames[] = {"Terminal",         "ProgramForNoBlink",
                                                "ProgramAskedFor",  "ProgramForAKnownNonBlinker",
                                                "TerminalAskedFor", "ProgramForTheLinuxConsole"};
  const auto [blinkBy, emulator] = info.param;
  return std::string(kNames[static_cast<int>(blinkBy)]) + emulatorName(emulator);
}

INSTANTIATE_TEST_SUITE_P(Terminals, EndToEndBlink,
                         ::testing::Combine(::testing::Values(BlinkBy::Terminal,
                                                              BlinkBy::ProgramForNoBlink,
                                                              BlinkBy::ProgramAskedFor,
                                                              BlinkBy::ProgramForAKnownNonBlinker,
                                                              BlinkBy::TerminalAskedFor,
                                                              BlinkBy::ProgramForTheLinuxConsole),
                                            kEveryEmulator),
                         blinkName);

// Ended by a signal while the program shows the blinking date as blanks, it leaves the date shown.
TEST_F(EndToEndTerminal, ASignalDuringTheBlankPhaseLeavesTheBlinkingDateShown) {
  workspace.writeAppointments({"05-15-90,Dentist"});
  LaunchOptions launchOptions = options();
  // Makes the program do the blinking itself; with the terminal's attribute the text would not
  // turn into blanks.
  launchOptions.environment.push_back({"VEMRA_BLINK", "soft"});
  auto terminal = launch(launchOptions);
  ASSERT_TRUE(waitForMenu(*terminal)) << terminal->screenDump();
  // The signal has to arrive while the date is blank, so it is sent as soon as a blank phase is
  // seen; such a phase lasts only about a quarter of a second.
  ASSERT_TRUE(terminal->waitUntil([&] { return terminal->textAt(9, 15, 8) == "        "; }, 2s))
      << terminal->screenDump();

  terminal->signal(SIGTERM);
  // Showing the date again must not change how the program ends: the signal still counts as the
  // cause.
  EXPECT_EQ(terminal->waitForExit(), ProcessEnd::signalled(SIGTERM));
  // The cursor goes to a new line below the screen: on a terminal of 25 rows, the screen moves
  // up one.
  EXPECT_TRUE(showsInColour(*terminal, 8, 15, "05-15-90", kLightCyan)) << terminal->screenDump();
  // The date is left as steady text, since nothing remains to make it blink and the attribute was
  // not in use.
  EXPECT_FALSE(terminal->cell(8, 15).blink);
  EXPECT_TRUE(showsInColour(*terminal, 8, 29, "Dentist", kLightCyan));
  EXPECT_TRUE(terminal->cursorVisible());
  EXPECT_EQ(terminal->cursor(), (CursorPosition{25, 1}));
}

// googletest runs the TEST_P tests of this suite only through such an instantiation, which repeats
// each of them for each emulator.
INSTANTIATE_TEST_SUITE_P(Emulators, EndToEndTerminalOnEachEmulator, kEveryEmulator,
                         emulatorParamName);

}  // namespace
}  // namespace vemra::test_support
