/*
 * Supports end-to-end tests that run a program on a pseudo-terminal and judge it by what its
 * screen shows. A launch takes its settings from the test's workspace, the wait helpers then hold
 * the test until known text appears, and the checks read the screen cell by cell. Rows and columns
 * count from 1 throughout. The text helpers at the end convert between bytes and code points,
 * which lets the colour check match one expected character to one cell.
 */
#include "tests/e2e/vemra_session.h"

#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <stdexcept>

namespace vemra::test_support {

namespace {

// The length of the UTF-8 sequence a lead byte starts, or 0 when it cannot start one.
int sequenceLength(unsigned char lead) {
  if (lead < 0x80) {
    return 1;
  }
  // 0x80 to 0xBF only continue a sequence, and 0xC0 and 0xC1 could only start overlong forms of
  // ASCII, so two-byte leads begin at 0xC2.
  if (lead >= 0xC2 && lead <= 0xDF) {
    return 2;
  }
  if (lead >= 0xE0 && lead <= 0xEF) {
    return 3;
  }
  // Unicode ends at U+10FFFF, whose lead byte is 0xF4, so higher leads are refused.
  if (lead >= 0xF0 && lead <= 0xF4) {
    return 4;
  }
  return 0;
}

}  // namespace

// An empty clockStart is passed on as it is. A test can change the returned options before giving
// them to launch().
LaunchOptions VemraTest::options(std::optional<sys_seconds> clockStart) const {
  LaunchOptions launchOptions;
  launchOptions.program = VEMRA_BINARY;
  launchOptions.workingDirectory = workspace.currentDirectory();
  launchOptions.environment = {{"VEMRA_DRIVE", workspace.drive().string()}};
  launchOptions.clockStart = clockStart;
  return launchOptions;
}

std::unique_ptr<ProgramOnPty> VemraTest::launch(const LaunchOptions& launchOptions) const {
  return std::make_unique<ProgramOnPty>(launchOptions);
}

std::unique_ptr<ProgramOnPty> VemraTest::launch(sys_seconds clockStart) const {
  return launch(options(clockStart));
}

// Throws std::filesystem::filesystem_error if the directory already has an entry named vemra, so
// call it once per workspace directory.
void VemraTest::linkVemraIntoCurrentDirectory() const {
  std::filesystem::create_symlink(VEMRA_BINARY, workspace.currentDirectory() / "vemra");
}

// The menu's "Time = " starts at column 52 and is seven characters long, so the time fills the
// eight columns 59 to 66. Moving that label means changing this range too.
bool isClockCell(int row, int column) {
  return row == 4 && column >= 59 && column <= 66;
}

bool looksTheSame(const ScreenCell& shown, const ScreenCell& wanted) {
  return shown.text == wanted.text && shown.foreground == wanted.foreground &&
         shown.background == wanted.background && shown.blink == wanted.blink &&
         shown.bold == wanted.bold && shown.reverse == wanted.reverse &&
         shown.defaultBackground == wanted.defaultBackground;
}

// Stores the cells row by row from the top left. showsAgain() walks the screen in the same order,
// so the two loops must change together.
std::vector<ScreenCell> cellsOf(const ProgramOnTerminal& terminal) {
  std::vector<ScreenCell> cells;
  for (int row = 1; row <= terminal.rows(); ++row) {
    for (int column = 1; column <= terminal.columns(); ++column) {
      cells.push_back(terminal.cell(row, column));
    }
  }
  return cells;
}

// Compares the screen with an earlier cellsOf() result, leaving out the clock cells because their
// time moves on between the two.
bool showsAgain(const ProgramOnTerminal& terminal, const std::vector<ScreenCell>& cells) {
  std::size_t at = 0;
  for (int row = 1; row <= terminal.rows(); ++row) {
    for (int column = 1; column <= terminal.columns(); ++column, ++at) {
      // The bounds test comes first so that a snapshot with fewer cells than the screen gives
      // false instead of a read past its end.
      if (at >= cells.size() ||
          (!isClockCell(row, column) && !looksTheSame(terminal.cell(row, column), cells[at]))) {
        return false;
      }
    }
  }
  // Cells left over mean the snapshot came from a larger screen, which also counts as a
  // difference.
  return at == cells.size();
}

::testing::AssertionResult waitForMenu(ProgramOnTerminal& terminal) {
  return waitForMenuSettled(terminal, kSettled);
}

::testing::AssertionResult waitForMenuSettled(ProgramOnTerminal& terminal,
                                              std::chrono::milliseconds settled) {
  // Row 4 is the last the menu's turn draws.
  return waitForScreen(
      terminal, "the closing menu",
      {{22, 11, std::string(kMenuText)}, {4, 9, "  Today is "}, {4, 52, "Time = "}}, kPatience,
      settled);
}

::testing::AssertionResult waitForMissingDataScreen(ProgramOnTerminal& terminal,
                                                    std::chrono::milliseconds settled) {
  return waitForScreen(terminal, "the screen of no appointments",
                       {{11, 25, std::string(kNoAppointments)}, {13, 25, std::string(kPressEnter)}},
                       kPatience, settled);
}

::testing::AssertionResult showsInColour(const ProgramOnTerminal& terminal, int row, int column,
                                         std::string_view utf8, int foreground, bool blink) {
  // Decoding first makes the index count characters, not bytes, so an accented letter of two bytes
  // still moves the check on by one column.
  const std::u32string expected = fromUtf8(utf8);
  for (std::size_t i = 0; i < expected.size(); ++i) {
    const int at = column + static_cast<int>(i);
    const ScreenCell cell = terminal.cell(row, at);
    std::ostringstream problem;
    if (cell.text != std::u32string(1, expected[i])) {
      problem << "reads \"" << toUtf8(cell.text) << "\" instead of \""
              << toUtf8(std::u32string(1, expected[i])) << "\"";
    } else if (cell.background != 0) {
      // A space must have background 0 like any other character, but its foreground and blink are
      // ignored because it has no glyph to show them.
      problem << "has background " << cell.background << " instead of 0";
    } else if (expected[i] != U' ' && cell.foreground != foreground) {
      problem << "has foreground " << cell.foreground << " instead of " << foreground;
    } else if (expected[i] != U' ' && cell.blink != blink) {
      problem << (blink ? "does not blink" : "blinks");
    }
    if (!problem.str().empty()) {
      return ::testing::AssertionFailure()
             << "row " << row << ", column " << at << " " << problem.str() << " (expected \""
             << utf8 << "\" from column " << column << ")\n"
             << terminal.screenDump();
    }
  }
  return ::testing::AssertionSuccess();
}

::testing::AssertionResult handedBack(ProgramOnPty& terminal) {
  terminal.pumpFor(100ms);
  const tcflag_t modes = terminal.terminalModes().c_lflag & (ECHO | ICANON | ISIG);
  if (modes != (ECHO | ICANON | ISIG)) {
    return ::testing::AssertionFailure()
           << "the modes are left raw: echo " << ((modes & ECHO) != 0) << ", lines "
           << ((modes & ICANON) != 0) << ", signals " << ((modes & ISIG) != 0);
  }
  if (!terminal.cursorVisible()) {
    return ::testing::AssertionFailure() << "the cursor is left hidden\n" << terminal.screenDump();
  }
  // The position must be read before the write, which moves the cursor. It marks the cell where
  // the first letter of the probe should land.
  const CursorPosition at = terminal.cursor();
  terminal.writeAsAnotherProgram("shell$");
  terminal.pumpFor(100ms);
  const ScreenCell cell = terminal.cell(at.row, at.column);
  // Only the "s" is examined: colours, bold or blinking left switched on would already show in the
  // first character written.
  if (cell.text != U"s" || !cell.defaultForeground || !cell.defaultBackground || cell.bold ||
      cell.blink) {
    return ::testing::AssertionFailure()
           << "the shell's text at row " << at.row << ", column " << at.column
           << " is not in the terminal's own colours: colour " << cell.foreground << " on "
           << cell.background << (cell.bold ? ", bold" : "") << (cell.blink ? ", blinking" : "")
           << "\n"
           << terminal.screenDump();
  }
  return ::testing::AssertionSuccess();
}

// Looks at echo and line mode only and writes nothing to the terminal, unlike handedBack().
bool terminalModesRestored(const ProgramOnPty& terminal) {
  return (terminal.terminalModes().c_lflag & (ECHO | ICANON)) == (ECHO | ICANON);
}

std::string emulatorParamName(const ::testing::TestParamInfo<Emulator>& info) {
  return emulatorName(info.param);
}

// Expects hhmm as five characters such as "12:34", since the seconds are read from fixed places:
// "12:34:56" passes, "12:34:60" and "12:35:00" do not. The size test comes first and keeps the
// indexing in range.
bool isTimeInMinute(std::string_view text, std::string_view hhmm) {
  const auto isDigit = [](char c) { return c >= '0' && c <= '9'; };
  return text.size() == 8 && text.starts_with(hhmm) && text[5] == ':' && text[6] >= '0' &&
         text[6] <= '5' && isDigit(text[7]);
}

// Both ends are included, so 59 to 66 reads eight columns.
std::string columns(const ProgramOnTerminal& terminal, int row, int first, int last) {
  return terminal.textAt(row, first, last - first + 1);
}

// Compiles the locale inside the workspace and returns the environment entries that make a program
// use it. LOCPATH points the C library at that directory, so nothing needs installing system-wide.
std::vector<std::pair<std::string, std::string>> latin1Locale(const Workspace& workspace) {
  const std::filesystem::path locales = workspace.root() / "locales";
  std::filesystem::create_directories(locales);
  // The quotes keep a workspace path with spaces as one shell argument.
  const std::string compile = "localedef -i en_US -f ISO-8859-1 '" +
                              (locales / "en_US.ISO-8859-1").string() + "' 2>/dev/null";
  if (std::system(compile.c_str()) != 0) {
    throw std::runtime_error(compile + " failed");
  }
  return {
      {"LOCPATH", locales.string()}, {"LANG", "en_US.ISO-8859-1"}, {"LC_ALL", "en_US.ISO-8859-1"}};
}

std::string latin1ToUtf8(std::string_view bytes) {
  std::u32string text;
  for (const char byte : bytes) {
    // Latin-1 byte values equal their code points. Without the step through unsigned char, a
    // signed char 0xE9 would widen to 0xFFFFFFE9 instead of U+00E9.
    text += static_cast<char32_t>(static_cast<unsigned char>(byte));
  }
  return toUtf8(text);
}

std::u32string fromUtf8(std::string_view utf8) {
  std::u32string text;
  for (std::size_t i = 0; i < utf8.size();) {
    const auto lead = static_cast<unsigned char>(utf8[i]);
    const int length = sequenceLength(lead);
    // Zero must be refused here, as it would never advance the loop. The second test stops a
    // sequence cut off by the end of the text from being read past it.
    if (length == 0 || i + static_cast<std::size_t>(length) > utf8.size()) {
      throw std::invalid_argument("not UTF-8");
    }
    // The shift leaves just the lead byte's payload bits: 0x1F for two bytes, 0x0F for three, 0x07
    // for four. For C3 A9, the lead gives 3, and 3 shifted by six joined with 0x29 is U+00E9.
    char32_t c = length == 1 ? lead : lead & (0x7F >> length);
    for (int k = 1; k < length; ++k) {
      c = (c << 6) | (static_cast<unsigned char>(utf8[i + static_cast<std::size_t>(k)]) & 0x3F);
    }
    text += c;
    i += static_cast<std::size_t>(length);
  }
  return text;
}

// Reports bad bytes by returning false where fromUtf8() throws. Empty input is valid.
bool isValidUtf8(std::string_view bytes) {
  for (std::size_t i = 0; i < bytes.size();) {
    const int length = sequenceLength(static_cast<unsigned char>(bytes[i]));
    if (length == 0 || i + static_cast<std::size_t>(length) > bytes.size()) {
      return false;
    }
    for (int k = 1; k < length; ++k) {
      // A continuation byte has 10 as its top two bits, so an ASCII letter straight after a
      // two-byte lead fails here.
      if ((static_cast<unsigned char>(bytes[i + static_cast<std::size_t>(k)]) & 0xC0) != 0x80) {
        return false;
      }
    }
    i += static_cast<std::size_t>(length);
  }
  return true;
}

}  // namespace vemra::test_support
