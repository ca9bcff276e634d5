#include "platform/terminal/terminal_screen.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>
#include <vterm.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <functional>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/temp_folder.h"
#include "tests/support/terminal_description.h"
#include "tests/support/watched_pty.h"

namespace vemra::platform {
namespace {

using namespace std::chrono_literals;
using namespace std::string_view_literals;
using test_support::CursorPosition;
using test_support::toUtf8;
using test_support::WatchedPty;

// A screen as the Console hands it over: rows in screen order, each of them one of the grid's,
// in an order that turns as the Console's rows do when they scroll.
struct PcScreen {
  CellGrid cells{};
  std::array<std::size_t, kScreenRows> order = [] {
    std::array<std::size_t, kScreenRows> rows{};
    for (std::size_t row = 0; row < rows.size(); ++row) {
      rows[row] = row;
    }
    return rows;
  }();
  int cursorRow = 1;
  int cursorColumn = 1;
  CursorMark mark = CursorMark::Hidden;
  std::uint8_t border = 0;
  // The damage the next view carries; the whole screen unless a test says otherwise.
  Damage damage = kWholeScreen;
  mutable ScreenRows rows{};

  // At screen row `row` (from 1).
  void write(int row, int column, std::string_view bytes, std::uint8_t attribute = 0x07) {
    CellRow& stored = cells[order[static_cast<std::size_t>(row - 1)]];
    for (char byte : bytes) {
      stored[static_cast<std::size_t>(column - 1)] =
          Cell{static_cast<std::uint8_t>(byte), attribute};
      ++column;
    }
  }
  const Cell& at(int row, int column) const {
    return view().row(row - 1)[static_cast<std::size_t>(column - 1)];
  }
  // Rows 1 to 24 show the grid's rows `by` further on, as after that many scrolls.
  void turnRows(int by) { std::rotate(order.begin(), order.begin() + by, order.end() - 1); }
  ScreenView view() const {
    for (std::size_t row = 0; row < rows.size(); ++row) {
      rows[row] = &cells[order[row]];
    }
    return {rows, cursorRow, cursorColumn, mark, border, damage};
  }
};

int indexOf(const VTermColor& colour) {
  return VTERM_COLOR_IS_INDEXED(&colour) ? colour.indexed.idx : -1;
}

struct HeldExitBytes final : ExitBytesHolder {
  void setExitBytes(std::string_view given, int) override { bytes = given; }
  std::string bytes;
};

// An xterm-256color in a UTF-8 locale unless a test says otherwise; drawnOn() makes the terminal
// and the screen on it.
class TerminalScreenTest : public ::testing::Test {
 protected:
  struct Drawn {
    WatchedPty& terminal;
    TerminalScreen& screen;
  };

  void SetUp() override {
    ::setenv("TERM", "xterm-256color", 1);
    ::setenv("LC_ALL", "C.UTF-8", 1);
    ::unsetenv("VEMRA_BLINK");
    ::unsetenv("NO_COLOR");
  }
  void TearDown() override {
    screen_.reset();
    ::unsetenv("VEMRA_BLINK");
    ::unsetenv("NO_COLOR");
  }

  // A screen on a new terminal of `rows` by `columns`, for the environment as it is now; the
  // screen made before is released first.
  Drawn drawnOn(int rows = 25, int columns = 80) {
    screen_.reset();
    terminal_.emplace(rows, columns);
    screen_.emplace(terminal_->programSide());
    screen_->holdExitBytesIn(exitBytes_);
    return {*terminal_, *screen_};
  }

  // What a signal's handler would write now: the bytes the screen last handed on.
  const std::string& exitBytes() const { return exitBytes_.bytes; }

 private:
  HeldExitBytes exitBytes_;
  std::optional<WatchedPty> terminal_;  // outlives the screen drawn on it
  std::optional<TerminalScreen> screen_;
};

TEST_F(TerminalScreenTest, EveryByteShowsAsItsGlyph) {
  auto [terminal, screen] = drawnOn();
  PcScreen pc;
  pc.write(1, 1,
           "\x01\x1b\xb3\xfb"
           "A\x00\xff\x7f\x07\x0a\x0d"
           "B"sv);
  screen.flush(pc.view());
  terminal.pump();
  EXPECT_EQ(terminal.screen().text(1, 1, 12), U"☺←│√A \u00A0⌂•◙♪B");
  EXPECT_EQ(terminal.screen().bells(), 0);
  EXPECT_EQ(terminal.screen().text(2, 1, 3), U"   ");
}

TEST_F(TerminalScreenTest, AnEscapeSequenceInTheTextChangesNothingOnTheTerminal) {
  auto [terminal, screen] = drawnOn();
  PcScreen pc;
  pc.write(3, 10, "\x1b[31m\x1b[2J\x1b[HX", 0x02);
  pc.write(1, 1, "top");
  screen.flush(pc.view());
  terminal.pump();
  EXPECT_EQ(terminal.screen().text(3, 10, 13), U"←[31m←[2J←[HX");
  EXPECT_EQ(indexOf(terminal.screen().rawCell(3, 22).fg), 2);
  EXPECT_EQ(terminal.screen().text(1, 1, 3), U"top");
}

TEST_F(TerminalScreenTest, TheBorderColourFillsWhatLiesBeyondTheScreen) {
  auto [terminal, screen] = drawnOn(30, 100);
  PcScreen pc;
  pc.border = 1;
  screen.flush(pc.view());
  terminal.pump();
  EXPECT_EQ(indexOf(terminal.screen().rawCell(1, 81).bg), 4);
  EXPECT_EQ(indexOf(terminal.screen().rawCell(25, 100).bg), 4);
  EXPECT_EQ(indexOf(terminal.screen().rawCell(30, 1).bg), 4);
  EXPECT_EQ(indexOf(terminal.screen().rawCell(25, 80).bg), 0);
  pc.border = 12;
  screen.flush(pc.view());
  terminal.pump();
  EXPECT_EQ(indexOf(terminal.screen().rawCell(26, 50).bg), 9);
  EXPECT_EQ(indexOf(terminal.screen().rawCell(1, 1).bg), 0);
}

TEST_F(TerminalScreenTest, TheAlternateScreenIsNeverUsed) {
  WatchedPty terminal(25, 80);
  PcScreen pc;
  pc.write(1, 1, "Today is 12-24-2024");
  pc.cursorRow = 3;
  {
    TerminalScreen screen(terminal.programSide());
    screen.flush(pc.view());
    terminal.pump();
  }
  terminal.pump();
  EXPECT_FALSE(terminal.screen().altScreenEverUsed());
  EXPECT_EQ(terminal.everything().find("\x1b[?1049"), std::string::npos);
  EXPECT_EQ(terminal.everything().find("\x1b[?47"), std::string::npos);
  // What the program showed stays after it.
  EXPECT_EQ(terminal.screen().text(1, 1, 19), U"Today is 12-24-2024");
}

TEST_F(TerminalScreenTest, OnlyChangedCellsAreSentAndAnUnchangedFlushSendsNothing) {
  auto [terminal, screen] = drawnOn();
  PcScreen pc;
  for (int row = 1; row <= 25; ++row) {
    pc.write(row, 1, std::string(80, static_cast<char>('A' + row % 26)), 0x1E);
  }
  screen.flush(pc.view());
  const std::size_t fullScreen = terminal.pump().size();
  screen.flush(pc.view());
  EXPECT_EQ(terminal.pump(), "");
  pc.write(12, 40, "\x03");
  screen.flush(pc.view());
  const std::string change = terminal.pump();
  EXPECT_NE(change.find("♥"), std::string::npos);
  EXPECT_LT(change.size() * 20, fullScreen);
  EXPECT_EQ(terminal.screen().text(12, 39, 3), U"M♥M");
}

// The terminal's colour index of a PC colour (bits 0-3 of an attribute, or 4-6).
int terminalColourOf(int pcColour) {
  constexpr std::array<int, 8> kAnsi = {0, 4, 2, 6, 1, 5, 3, 7};
  return kAnsi[static_cast<std::size_t>(pcColour & 7)] + (pcColour & 8);
}

// Every cell of rows `from` to `to` shows as on the PC screen: its glyph (printable ASCII here)
// and its colours.
void expectRowsShown(const WatchedPty& terminal, const PcScreen& pc, int from, int to) {
  for (int row = from; row <= to; ++row) {
    for (int column = 1; column <= kScreenColumns; ++column) {
      const Cell& cell = pc.at(row, column);
      const VTermScreenCell shown = terminal.screen().rawCell(row, column);
      SCOPED_TRACE(testing::Message() << "row " << row << " column " << column);
      ASSERT_EQ(terminal.screen().text(row, column, 1), std::u32string(1, char32_t{cell.glyph}));
      ASSERT_EQ(indexOf(shown.fg), terminalColourOf(cell.attribute & 0x0F));
      ASSERT_EQ(indexOf(shown.bg), terminalColourOf(cell.attribute >> 4 & 7));
      ASSERT_EQ(shown.attrs.blink != 0, (cell.attribute & 0x80) != 0);
    }
  }
}

// Only the cells that changed are handed on to be drawn: wherever a row changed, the terminal
// ends up showing the row as it is now, every cell in its colours.
TEST_F(TerminalScreenTest, AChangedRowEndsUpShownWhereverItChanged) {
  struct Case {
    std::string name;
    std::function<void(PcScreen&, TerminalScreen&)> change;
  };
  const Case cases[] = {
      {"the first cell", [](PcScreen& pc, TerminalScreen&) { pc.write(7, 1, "X"); }},
      {"the last cell", [](PcScreen& pc, TerminalScreen&) { pc.write(7, 80, "X", 0x4E); }},
      {"a colour only",
       [](PcScreen& pc, TerminalScreen&) {
         pc.write(7, 30, std::string(1, static_cast<char>(pc.at(7, 30).glyph)), 0x5F);
       }},
      {"the cells around a word of four",
       [](PcScreen& pc, TerminalScreen&) { pc.write(7, 4, "XY", 0x1A); }},
      {"cells far apart on two rows",
       [](PcScreen& pc, TerminalScreen&) {
         pc.write(6, 2, "X");
         pc.write(6, 79, "Y");
         pc.write(8, 40, "Z");
       }},
      {"the whole row",
       [](PcScreen& pc, TerminalScreen&) { pc.write(7, 1, std::string(80, '='), 0x70); }},
      {"every row, by the ring of rows turning",
       [](PcScreen& pc, TerminalScreen&) { pc.turnRows(3); }},
      {"two changes, the first drawn on its own",
       [](PcScreen& pc, TerminalScreen& screen) {
         pc.write(7, 10, "first", 0x0E);
         screen.draw(pc.view());
         pc.write(7, 12, "X");
         pc.write(7, 60, "later", 0x0C);
       }},
      {"a few cells, then back as they were with many more changed",
       [](PcScreen& pc, TerminalScreen& screen) {
         const PcScreen before = pc;
         pc.write(7, 10, "XY", 0x9C);
         screen.flush(pc.view());
         pc = before;
         pc.write(12, 1, std::string(60, '-'), 0x03);
       }},
      {"a few cells, then a few others in the same row",
       [](PcScreen& pc, TerminalScreen& screen) {
         pc.write(7, 10, "XY", 0x9C);
         screen.flush(pc.view());
         pc.write(7, 30, "Z");
       }},
      {"a change drawn and taken back",
       [](PcScreen& pc, TerminalScreen& screen) {
         const PcScreen before = pc;
         pc.write(7, 10, "gone");
         screen.draw(pc.view());
         pc = before;
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto [terminal, screen] = drawnOn();
    PcScreen pc;
    // Rows 5 to 9 in runs of eight cells of one colour: the pseudo-terminal's buffer takes a
    // screen of them without being read.
    for (int row = 5; row <= 9; ++row) {
      for (int column = 1; column <= kScreenColumns; ++column) {
        const char glyph = static_cast<char>('a' + (row + column) % 26);
        const auto attribute = static_cast<std::uint8_t>(0x02 + (column - 1) / 8 % 3 * 0x11);
        pc.write(row, column, std::string(1, glyph), attribute);
      }
    }
    screen.flush(pc.view());
    terminal.pump();
    c.change(pc, screen);
    screen.flush(pc.view());
    terminal.pump();
    expectRowsShown(terminal, pc, 1, kScreenRows);
  }
}

// Cells drawn a few at a time, from the attributes the frame before left in force, look as when
// the screen is drawn at once, in every colour mode, and leave the cursor and its mark in place
// for what is drawn next.
TEST_F(TerminalScreenTest, CellsDrawnAFewAtATimeLookAsWhenDrawnAtOnce) {
  struct Mode {
    const char* term;
    bool noColour;
    bool softBlink;
  };
  const Mode modes[] = {{"xterm-256color", false, false},
                        {"xterm", false, false},
                        {"xterm-256color", true, false},
                        {"xterm-256color", false, true}};
  PcScreen written;
  written.mark = CursorMark::Underline;
  written.cursorRow = 20;
  written.cursorColumn = 5;
  for (int index = 0; index < 24; ++index) {
    written.write(3, 2 + 3 * index, "A", static_cast<std::uint8_t>(index * 37 + 5));
  }
  for (const Mode& mode : modes) {
    SCOPED_TRACE(testing::Message() << mode.term << (mode.noColour ? " NO_COLOR" : "")
                                    << (mode.softBlink ? " soft blink" : ""));
    ::setenv("TERM", mode.term, 1);
    if (mode.noColour) {
      ::setenv("NO_COLOR", "1", 1);
    }
    if (mode.softBlink) {
      ::setenv("VEMRA_BLINK", "soft", 1);
    }
    WatchedPty atOnce(25, 80);
    {
      TerminalScreen screen(atOnce.programSide());
      screen.flush(written.view());
      atOnce.pump();
    }
    auto [oneByOne, screen] = drawnOn();
    PcScreen pc = written;
    pc.cells = {};
    screen.flush(pc.view());
    oneByOne.pump();
    // Two cells at a time, and the blanks between them: attributes change within one write.
    for (int column = 2; column < 2 + 3 * 24; column += 6) {
      pc.write(3, column, "A", written.at(3, column).attribute);
      pc.write(3, column + 3, "A", written.at(3, column + 3).attribute);
      screen.flush(pc.view());
      oneByOne.pump(0ms);
      EXPECT_EQ(oneByOne.screen().cursor(), (CursorPosition{20, 5}));
      EXPECT_TRUE(oneByOne.screen().cursorVisible());
    }
    for (int column = 1; column <= kScreenColumns; ++column) {
      SCOPED_TRACE(testing::Message() << "column " << column);
      const VTermScreenCell expected = atOnce.screen().rawCell(3, column);
      const VTermScreenCell shown = oneByOne.screen().rawCell(3, column);
      // Where the program blinks cells itself, the two may show different phases.
      if (!mode.softBlink || (written.at(3, column).attribute & 0x80) == 0) {
        EXPECT_EQ(oneByOne.screen().text(3, column, 1), atOnce.screen().text(3, column, 1));
      }
      EXPECT_EQ(indexOf(shown.fg), indexOf(expected.fg));
      EXPECT_EQ(indexOf(shown.bg), indexOf(expected.bg));
      EXPECT_EQ(shown.attrs.bold, expected.attrs.bold);
      EXPECT_EQ(shown.attrs.reverse, expected.attrs.reverse);
      EXPECT_EQ(shown.attrs.blink, expected.attrs.blink);
    }
    // Then typing at the cursor, from the cursor and attributes the cells left.
    pc.write(20, 5, "typed");
    pc.cursorColumn = 10;
    screen.flush(pc.view());
    oneByOne.pump();
    EXPECT_EQ(oneByOne.screen().cursor(), (CursorPosition{20, 10}));
    EXPECT_EQ(oneByOne.screen().text(20, 5, 5), U"typed");
    EXPECT_EQ(indexOf(oneByOne.screen().rawCell(20, 5).fg), mode.noColour ? -1 : 7);
    EXPECT_EQ(oneByOne.screen().rawCell(20, 5).attrs.blink, 0U);
    ::unsetenv("NO_COLOR");
    ::unsetenv("VEMRA_BLINK");
  }
  ::setenv("TERM", "xterm-256color", 1);
}

// Only the damage a view carries is compared with what the terminal shows: a cell changed outside
// it stays as the terminal shows it, and cells inside it that are shown already are not sent.
TEST_F(TerminalScreenTest, OnlyTheDamageIsCompared) {
  auto [terminal, screen] = drawnOn();
  PcScreen pc;
  screen.flush(pc.view());
  pc.damage = {};
  pc.write(3, 1, "first");
  pc.damage[2] = {0, 5};
  screen.draw(pc.view());
  pc.write(7, 1, "other");
  pc.damage = {};
  pc.damage[6] = {0, 5};
  screen.flush(pc.view());
  terminal.pump();
  EXPECT_EQ(terminal.screen().text(3, 1, 5), U"first");
  EXPECT_EQ(terminal.screen().text(7, 1, 5), U"other");
  pc.write(9, 1, "unseen");
  pc.damage = {};
  screen.flush(pc.view());
  terminal.pump();
  EXPECT_EQ(terminal.screen().text(9, 1, 6), U"      ");
  pc.damage = kWholeScreen;
  pc.write(9, 1, "      ");
  screen.flush(pc.view());
  EXPECT_EQ(terminal.pump(), "") << "a whole screen of damage, nothing that differs";
}

TEST_F(TerminalScreenTest, TheCursorMarkShowsOnlyWhenAsked) {
  auto [terminal, screen] = drawnOn();
  PcScreen pc;
  screen.flush(pc.view());
  terminal.pump();
  EXPECT_FALSE(terminal.screen().cursorVisible());

  pc.mark = CursorMark::Underline;
  pc.cursorRow = 13;
  pc.cursorColumn = 51;
  screen.flush(pc.view());
  terminal.pump();
  EXPECT_TRUE(terminal.screen().cursorVisible());
  EXPECT_EQ(terminal.screen().cursorShape(), VTERM_PROP_CURSORSHAPE_UNDERLINE);
  EXPECT_EQ(terminal.screen().cursor(), (CursorPosition{13, 51}));

  pc.mark = CursorMark::Block;
  pc.cursorColumn = 81;  // past the last column: shown on the last one
  screen.flush(pc.view());
  terminal.pump();
  EXPECT_TRUE(terminal.screen().cursorVisible());
  EXPECT_EQ(terminal.screen().cursorShape(), VTERM_PROP_CURSORSHAPE_BLOCK);
  EXPECT_EQ(terminal.screen().cursor().column, 80);

  pc.mark = CursorMark::Hidden;
  screen.flush(pc.view());
  terminal.pump();
  EXPECT_FALSE(terminal.screen().cursorVisible());
}

TEST_F(TerminalScreenTest, ReleaseLeavesTheScreenTheCursorAndTheModes) {
  WatchedPty terminal(25, 80);
  termios before{};
  ::tcgetattr(terminal.programSide(), &before);
  TerminalScreen screen(terminal.programSide());
  PcScreen pc;
  pc.write(4, 1, "bye", 0x8E);
  pc.cursorRow = 5;
  screen.flush(pc.view());
  terminal.pump();

  screen.release(pc.view());
  terminal.pump();
  EXPECT_TRUE(terminal.screen().cursorVisible());
  EXPECT_EQ(terminal.screen().cursor(), (CursorPosition{5, 1}));
  EXPECT_EQ(terminal.screen().text(4, 1, 3), U"bye");
  termios after{};
  ::tcgetattr(terminal.programSide(), &after);
  EXPECT_EQ(after.c_lflag, before.c_lflag);
  EXPECT_EQ(after.c_oflag, before.c_oflag);
  EXPECT_EQ(after.c_iflag, before.c_iflag);
  // The attributes are reset: what follows is in the terminal's default colours.
  const std::string afterRelease = "\r\nshell";
  ::write(terminal.programSide(), afterRelease.data(), afterRelease.size());
  terminal.pump();
  const VTermScreenCell shell = terminal.screen().rawCell(6, 1);
  EXPECT_TRUE(VTERM_COLOR_IS_DEFAULT_FG(&shell.fg));
  EXPECT_EQ(shell.attrs.blink, 0U);

  pc.write(1, 1, "late");
  screen.flush(pc.view());
  EXPECT_EQ(terminal.pump(), "");
}

// The notice in the terminal's own colours, wrapped to its width; the screen again once it is
// large enough, 24 rows included.
TEST_F(TerminalScreenTest, ASmallTerminalShowsANoticeUntilItIsLargeEnough) {
  auto [terminal, screen] = drawnOn(20, 60);
  PcScreen pc;
  pc.write(1, 1, "APPOINTMENTS", 0x0B);
  pc.write(24, 15, "Press any key for more ", 0x02);
  screen.flush(pc.view());
  terminal.pump();
  EXPECT_TRUE(screen.screenHidden());
  EXPECT_EQ(toUtf8(terminal.screen().text(1, 1, 60)),
            "vemra needs 80x24; this one is 60x20. Make it bigger, or    ");
  EXPECT_EQ(toUtf8(terminal.screen().text(2, 1, 23)), "press Ctrl-C to leave. ");
  for (const auto& [row, column] : {std::pair{1, 1}, {2, 5}, {10, 30}, {20, 60}}) {
    const VTermScreenCell cell = terminal.screen().rawCell(row, column);
    EXPECT_TRUE(VTERM_COLOR_IS_DEFAULT_FG(&cell.fg) && VTERM_COLOR_IS_DEFAULT_BG(&cell.bg))
        << row << "," << column;
  }

  for (const auto& [rows, columns] : {std::pair{25, 80}, {24, 80}, {24, 100}}) {
    SCOPED_TRACE(testing::Message() << columns << "x" << rows);
    terminal.resize(rows, columns);
    screen.terminalChanged(false);
    screen.flush(pc.view());
    terminal.pump();
    EXPECT_FALSE(screen.screenHidden());
    EXPECT_EQ(terminal.screen().text(1, 1, 12), U"APPOINTMENTS");
    EXPECT_EQ(indexOf(terminal.screen().rawCell(1, 1).fg), 14);
    EXPECT_EQ(terminal.screen().text(24, 15, 22), U"Press any key for more");
    // Beyond the screen, the border's black.
    EXPECT_EQ(indexOf(terminal.screen().rawCell(rows, columns).bg), 0);
  }

  terminal.resize(23, 80);
  screen.terminalChanged(false);
  screen.flush(pc.view());
  terminal.pump();
  EXPECT_EQ(toUtf8(terminal.screen().text(1, 1, 37)), "vemra needs 80x24; this one is 80x23.");
}

// On 24 rows, row 25 is left out while it shows nothing; a screen that shows anything there gets
// the notice asking for 25 rows, until row 25 shows nothing again.
TEST_F(TerminalScreenTest, ATerminalOf24RowsShowsRowsOneTo24WhileRow25ShowsNothing) {
  struct Case {
    const char* name;
    std::function<void(PcScreen&)> bottomRow;
    bool shown;
  };
  const Case cases[] = {
      {"blanks in the colours above them", [](PcScreen& pc) { pc.write(25, 1, "   ", 0x1E); },
       true},
      {"a hidden cursor", [](PcScreen& pc) { pc.cursorRow = 25; }, true},
      {"text", [](PcScreen& pc) { pc.write(25, 70, "bottom", 0x17); }, false},
      {"blanks in another background", [](PcScreen& pc) { pc.write(25, 80, " ", 0x40); }, false},
      {"the cursor shown",
       [](PcScreen& pc) {
         pc.cursorRow = 25;
         pc.mark = CursorMark::Underline;
       },
       false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto [terminal, screen] = drawnOn(24, 80);
    PcScreen pc;
    for (int row = 1; row <= kScreenRows; ++row) {
      pc.write(row, 1, std::string(kScreenColumns, ' '), 0x17);
    }
    pc.write(1, 1, "APPOINTMENTS", 0x1B);
    pc.write(24, 1, "row 24", 0x1E);
    c.bottomRow(pc);
    screen.flush(pc.view());
    terminal.pump();
    EXPECT_EQ(screen.screenHidden(), !c.shown);
    if (c.shown) {
      EXPECT_EQ(terminal.screen().text(1, 1, 12), U"APPOINTMENTS");
      EXPECT_EQ(terminal.screen().text(24, 1, 6), U"row 24");
      EXPECT_EQ(indexOf(terminal.screen().rawCell(24, 80).bg), 4);
      continue;
    }
    EXPECT_EQ(toUtf8(terminal.screen().text(1, 1, 37)), "vemra needs 80x25; this one is 80x24.");
    pc.write(25, 1, std::string(kScreenColumns, ' '), 0x17);
    pc.mark = CursorMark::Hidden;
    screen.flush(pc.view());
    terminal.pump();
    EXPECT_FALSE(screen.screenHidden()) << "row 25 shows nothing again";
    EXPECT_EQ(terminal.screen().text(24, 1, 6), U"row 24");
  }
}

TEST_F(TerminalScreenTest, ARepaintDrawsTheScreenAgainOverWhatOthersWrote) {
  auto [terminal, screen] = drawnOn();
  PcScreen pc;
  pc.write(1, 1, "APPOINTMENTS", 0x0B);
  pc.write(25, 70, "bottom");
  screen.flush(pc.view());
  terminal.pump();
  // A shell used the terminal while the program was stopped.
  const std::string shell = exitBytes() + "\x1b[2J\x1b[Hshell$ fg";
  ::write(terminal.programSide(), shell.data(), shell.size());
  terminal.pump();
  ASSERT_TRUE(terminal.screen().cursorVisible());
  screen.flush(pc.view());
  EXPECT_EQ(terminal.pump(), "") << "nothing changed as far as the screen knows";

  screen.terminalChanged(true);
  screen.flush(pc.view());
  terminal.pump();
  EXPECT_EQ(terminal.screen().text(1, 1, 12), U"APPOINTMENTS");
  EXPECT_EQ(indexOf(terminal.screen().rawCell(1, 1).fg), 14);
  EXPECT_EQ(terminal.screen().text(25, 70, 6), U"bottom");
  EXPECT_FALSE(terminal.screen().cursorVisible());
}

TEST_F(TerminalScreenTest, ATerminalThatBlinksAsksForNoRedraws) {
  auto [terminal, screen] = drawnOn();
  PcScreen pc;
  pc.write(9, 15, "05-15-90", 0x8B);
  screen.flush(pc.view());
  terminal.pump();
  EXPECT_EQ(terminal.screen().rawCell(9, 15).attrs.blink, 1U);
  EXPECT_EQ(screen.nextRedraw(), std::nullopt);
}

TEST_F(TerminalScreenTest, SoftBlinkRedrawsAtEachPhaseOnlyWhileABlinkingCellIsShown) {
  ::setenv("VEMRA_BLINK", "soft", 1);
  auto [terminal, screen] = drawnOn();
  PcScreen pc;
  pc.write(9, 29, "Dentist", 0x0B);
  screen.flush(pc.view());
  terminal.pump();
  EXPECT_EQ(screen.nextRedraw(), std::nullopt) << "nothing blinks";

  pc.write(9, 15, "05-15-90", 0x8B);
  std::u32string seen[2];
  for (std::u32string& shown : seen) {
    screen.flush(pc.view());
    // Asked right after the frame: reading the terminal first may take the clock past a phase.
    const auto redraw = screen.nextRedraw();
    const auto now = std::chrono::steady_clock::now();
    terminal.pump();
    shown = terminal.screen().text(9, 15, 8);
    ASSERT_TRUE(redraw.has_value());
    EXPECT_GT(*redraw, now);
    EXPECT_LE(*redraw, now + TerminalScreen::kBlinkPhase);
    std::this_thread::sleep_until(*redraw);
  }
  EXPECT_NE(seen[0], seen[1]);
  for (const std::u32string& shown : seen) {
    EXPECT_TRUE(shown == U"05-15-90" || shown == U"        ") << toUtf8(shown);
  }
  EXPECT_EQ(terminal.screen().rawCell(9, 15).attrs.blink, 0U);
  EXPECT_EQ(terminal.screen().text(9, 29, 7), U"Dentist");

  pc.write(9, 15, "05-15-90", 0x0B);
  screen.flush(pc.view());
  EXPECT_EQ(screen.nextRedraw(), std::nullopt) << "the blinking cells are gone";
}

// A phase turns the blinking cells and sends nothing else: not the row's blank end again.
TEST_F(TerminalScreenTest, SoftBlinkSendsOnlyTheBlinkingCellsAtEachPhase) {
  ::setenv("VEMRA_BLINK", "soft", 1);
  auto [terminal, screen] = drawnOn();
  PcScreen pc;
  pc.write(9, 1, std::string(80, ' '), 0x02);
  pc.write(9, 15, "05-15-90", 0x8B);
  pc.write(9, 29, "Dentist", 0x0B);
  screen.flush(pc.view());
  // Each phase's end is asked right after its frame: reading the terminal first may take the
  // clock past it.
  auto redraw = screen.nextRedraw();
  terminal.pump();
  pc.damage = {};
  for (int phase = 1; phase <= 2; ++phase) {
    SCOPED_TRACE(testing::Message() << "phase " << phase);
    ASSERT_TRUE(redraw.has_value());
    std::this_thread::sleep_until(*redraw);
    screen.flush(pc.view());
    redraw = screen.nextRedraw();
    const std::string sent = terminal.pump();
    EXPECT_TRUE(sent.find("05-15-90") != std::string::npos ||
                sent.find("        ") != std::string::npos)
        << sent;
    EXPECT_EQ(sent.find("\x1b[K"), std::string::npos) << sent;
    EXPECT_LT(sent.size(), 32U) << sent;
  }
}

// A change elsewhere in a row with blinking cells, drawn at a new phase: the blinking cells still
// turn with the phase.
TEST_F(TerminalScreenTest, SoftBlinkTurnsTheBlinkingCellsOfARowThatAlsoChangedElsewhere) {
  ::setenv("VEMRA_BLINK", "soft", 1);
  auto [terminal, screen] = drawnOn();
  PcScreen pc;
  pc.write(9, 15, "05-15-90", 0x8B);
  pc.write(9, 29, "Dentist", 0x0B);
  screen.flush(pc.view());
  // Each phase's end is asked right after its frame: reading the terminal first may take the
  // clock past it.
  auto redraw = screen.nextRedraw();
  terminal.pump();
  bool shownInColours = terminal.screen().text(9, 15, 8) == U"05-15-90";
  for (int phase = 1; phase <= 3; ++phase) {
    SCOPED_TRACE(testing::Message() << "phase " << phase);
    ASSERT_TRUE(redraw.has_value());
    std::this_thread::sleep_until(*redraw);
    pc.write(9, 28 + phase, "X", 0x0B);
    screen.flush(pc.view());
    redraw = screen.nextRedraw();
    terminal.pump();
    const std::u32string blinking = terminal.screen().text(9, 15, 8);
    EXPECT_TRUE(blinking == U"05-15-90" || blinking == U"        ") << toUtf8(blinking);
    EXPECT_NE(blinking == U"05-15-90", shownInColours) << "the phase turned";
    shownInColours = blinking == U"05-15-90";
    EXPECT_EQ(terminal.screen().text(9, 29, 7).substr(0, static_cast<std::size_t>(phase)),
              std::u32string(static_cast<std::size_t>(phase), U'X'));
  }
}

TEST_F(TerminalScreenTest, SoftBlinkAsksForNoRedrawsWhileTheNoticeStands) {
  ::setenv("VEMRA_BLINK", "soft", 1);
  auto [terminal, screen] = drawnOn(23, 80);
  PcScreen pc;
  pc.write(9, 15, "05-15-90", 0x8B);
  screen.flush(pc.view());
  EXPECT_TRUE(screen.screenHidden());
  EXPECT_EQ(screen.nextRedraw(), std::nullopt);
}

// A bell asked for rings with the next frame drawn, or at the next flush, once however often it
// was asked for until then; one asked for after that rings again.
TEST_F(TerminalScreenTest, BellsRingOnceAFrame) {
  struct Case {
    std::string name;
    int rows;
    int columns;
    std::function<void(PcScreen&, TerminalScreen&)> steps;
    int bells;
  };
  const auto manyBells = [](TerminalScreen& screen) {
    for (int bell = 0; bell < 20000; ++bell) {
      screen.bell();
    }
  };
  const Case cases[] = {
      {"many, then a flush", 25, 80,
       [&](PcScreen& pc, TerminalScreen& screen) {
         manyBells(screen);
         screen.flush(pc.view());
       },
       1},
      {"many on a terminal too small for the screen", 1, 1,
       [&](PcScreen& pc, TerminalScreen& screen) {
         manyBells(screen);
         screen.flush(pc.view());
       },
       1},
      {"many, then a change once a frame has passed", 25, 80,
       [&](PcScreen& pc, TerminalScreen& screen) {
         manyBells(screen);
         pc.write(1, 1, "x");
         screen.draw(pc.view());
       },
       1},
      {"one at each of two flushes", 25, 80,
       [](PcScreen& pc, TerminalScreen& screen) {
         screen.bell();
         screen.flush(pc.view());
         screen.bell();
         screen.flush(pc.view());
       },
       2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto [terminal, screen] = drawnOn(c.rows, c.columns);
    PcScreen pc;
    screen.flush(pc.view());
    c.steps(pc, screen);
    terminal.pump();
    EXPECT_EQ(terminal.screen().bells(), c.bells);
  }
}

// What a shell writes after them starts on a new line below what the terminal shows: the screen,
// the rows of it that a terminal of 24 rows shows (which scroll up one), or the notice.
TEST_F(TerminalScreenTest, TheExitBytesResetTheTerminal) {
  struct Case {
    int rows;
    int columns;
    int afterRow;
    int firstRow;  // where the screen's first row, or the notice's, stands after them
    std::u32string firstRowText;
  };
  const Case cases[] = {
      {30, 80, 26, 1, U"APPOINTMENTS"},
      {25, 80, 25, 0, U""},
      {24, 80, 24, 0, U""},
      {20, 60, 3, 1, U"vemra needs "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.columns << "x" << c.rows);
    auto [terminal, screen] = drawnOn(c.rows, c.columns);
    PcScreen pc;
    pc.write(1, 1, "APPOINTMENTS", 0x0B);
    pc.write(2, 1, "blinking", 0x9E);
    screen.flush(pc.view());
    terminal.pump();
    const std::string leaving = exitBytes() + "after";
    ::write(terminal.programSide(), leaving.data(), leaving.size());
    terminal.pump();
    EXPECT_TRUE(terminal.screen().cursorVisible());
    EXPECT_EQ(terminal.screen().text(c.afterRow, 1, 5), U"after");
    EXPECT_EQ(terminal.screen().rawCell(c.afterRow, 1).attrs.blink, 0U);
    if (c.firstRow > 0) {
      EXPECT_EQ(terminal.screen().text(c.firstRow, 1, 12), c.firstRowText);
    } else {
      EXPECT_EQ(terminal.screen().text(1, 1, 8), U"blinking") << "scrolled up one";
    }
  }
}

// Where the program blinks, a signal may end it while the blinking cells show as blanks: the
// exit bytes draw them in their colours first. Drawing on meanwhile keeps to what the terminal
// shows, and the release hands back bytes that only reset the terminal.
TEST_F(TerminalScreenTest, SoftBlinkExitBytesShowTheBlinkingCellsInTheirColours) {
  ::setenv("VEMRA_BLINK", "soft", 1);
  auto [terminal, screen] = drawnOn(30, 80);
  HeldExitBytes held;
  screen.holdExitBytesIn(held);
  const std::string resetting = held.bytes;
  PcScreen pc;
  pc.write(9, 15, "05-15-90", 0x8B);
  pc.write(9, 29, "Dentist", 0x0B);
  pc.write(12, 15, "01-01-91", 0x8D);
  pc.cursorRow = 3;
  pc.cursorColumn = 7;
  // Drawn at each phase until the blanks show.
  for (int phase = 0; phase < 3; ++phase) {
    screen.flush(pc.view());
    const auto redraw = screen.nextRedraw();
    terminal.pump();
    if (terminal.screen().text(9, 15, 8) == U"        ") {
      break;
    }
    ASSERT_TRUE(redraw.has_value());
    std::this_thread::sleep_until(*redraw);
  }
  ASSERT_EQ(terminal.screen().text(9, 15, 8), U"        ") << "no blank phase seen";
  EXPECT_EQ(terminal.screen().text(12, 15, 8), U"        ");
  EXPECT_NE(held.bytes, resetting);
  EXPECT_TRUE(held.bytes.ends_with(resetting));

  pc.write(20, 40, "changed", 0x0E);
  screen.flush(pc.view());
  terminal.pump();
  EXPECT_EQ(terminal.screen().text(20, 40, 7), U"changed") << "drawn where it belongs";
  EXPECT_EQ(indexOf(terminal.screen().rawCell(20, 40).fg), 11);
  EXPECT_EQ(terminal.screen().text(9, 29, 7), U"Dentist");
  // Just after the blinking cells, where the bytes that show them leave the cursor.
  pc.write(12, 25, "X", 0x0E);
  screen.flush(pc.view());
  terminal.pump();
  EXPECT_EQ(terminal.screen().text(12, 25, 1), U"X");
  EXPECT_EQ(terminal.screen().text(20, 40, 10), U"changed   ");

  const std::string leaving = held.bytes + "after";
  ::write(terminal.programSide(), leaving.data(), leaving.size());
  terminal.pump();
  EXPECT_EQ(terminal.screen().text(9, 15, 8), U"05-15-90");
  EXPECT_EQ(indexOf(terminal.screen().rawCell(9, 15).fg), 14);
  EXPECT_EQ(terminal.screen().rawCell(9, 15).attrs.blink, 0U);
  EXPECT_EQ(terminal.screen().text(12, 15, 8), U"01-01-91");
  EXPECT_EQ(indexOf(terminal.screen().rawCell(12, 15).fg), 13);
  EXPECT_EQ(terminal.screen().text(9, 29, 7), U"Dentist");
  EXPECT_EQ(terminal.screen().text(20, 40, 7), U"changed");
  EXPECT_EQ(terminal.screen().text(12, 25, 1), U"X");
  EXPECT_EQ(terminal.screen().text(26, 1, 5), U"after");
  EXPECT_TRUE(terminal.screen().cursorVisible());

  screen.release();
  EXPECT_EQ(held.bytes, resetting);
}

// xterm-256color less some capabilities, built with tic in a folder of its own, in force (TERM
// and TERMINFO) while the object lives.
class TestDescription {
 public:
  explicit TestDescription(const std::vector<std::string>& leftOut) {
    const test_support::BuiltDescription built =
        test_support::xtermWithout(folder_.path(), "vemra-test", leftOut);
    for (const auto& [name, value] : built.environment()) {
      ::setenv(name.c_str(), value.c_str(), 1);
    }
  }
  ~TestDescription() {
    ::unsetenv("TERMINFO");
    ::setenv("TERM", "xterm-256color", 1);
  }
  TestDescription(const TestDescription&) = delete;
  TestDescription& operator=(const TestDescription&) = delete;

 private:
  test_support::TempFolder folder_{"vemra-terminfo"};
};

// Writing the last column of the last row moves the cursor on at once on a terminal with `am`
// and without `xenl`, which scrolls the screen: that cell is never written there. It still shows,
// put in place by insertion, or where the terminal cannot insert, is erased in its colours.
TEST_F(TerminalScreenTest, TheLastCellNeverScrollsATerminalWithoutLateWrap) {
  struct Case {
    std::vector<std::string> leftOut;
    bool shown;  // false: the last cell shows as a blank in its colours
  };
  const Case cases[] = {
      {{"xenl"}, true},                  // by insert mode
      {{"xenl", "smir", "rmir"}, true},  // by inserting a blank
      {{"xenl", "smir", "rmir", "ich"}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.leftOut));
    const TestDescription description(c.leftOut);
    auto [terminal, screen] = drawnOn();
    ASSERT_TRUE(screen.drawsOnTerminal());
    PcScreen pc;
    pc.write(1, 1, "start");
    pc.write(25, 75, "WXYZ", 0x1E);
    // The whole screen, then the last two cells alone.
    for (const std::string_view lastTwo : {"YZ", "QR"}) {
      pc.write(25, 79, lastTwo, 0x4E);
      screen.flush(pc.view());
      const std::string bytes = terminal.pump();
      EXPECT_EQ(test_support::printsIntoLastCell(bytes, 25, 80), std::nullopt) << bytes;
      const std::u32string shown = {static_cast<char32_t>(lastTwo[0]),
                                    c.shown ? static_cast<char32_t>(lastTwo[1]) : U' '};
      EXPECT_EQ(terminal.screen().text(25, 79, 2), shown);
      EXPECT_EQ(indexOf(terminal.screen().rawCell(25, 80).bg), 1);
      EXPECT_EQ(terminal.screen().text(25, 75, 4), U"WXYZ");
      EXPECT_EQ(terminal.screen().text(1, 1, 5), U"start") << "the screen scrolled";
    }
  }
}

// Descriptions that lack a capability, and a locale without the glyphs: the screen shows what the
// terminal can. Row 1 holds two horizontal lines in yellow on blue, row 2 a blinking light cyan Z.
TEST_F(TerminalScreenTest, WhatADescriptionLacksIsDoneWithout) {
  struct Case {
    const char* name;
    std::vector<std::string> leftOut;  // none: xterm-256color as it is
    const char* locale;
    std::function<void(const WatchedPty&, const TerminalScreen&)> check;
  };
  const auto highBytes = [](const std::string& bytes) {
    return std::ranges::count_if(bytes, [](char c) { return (c & 0x80) != 0; });
  };
  const Case cases[] = {
      {"no colours",
       {"colors", "pairs", "setaf", "setab", "op"},
       "C.UTF-8",
       [](const WatchedPty& terminal, const TerminalScreen&) {
         const VTermScreenCell line = terminal.screen().rawCell(1, 1);
         EXPECT_EQ(terminal.screen().text(1, 1, 2), U"──");
         EXPECT_TRUE(VTERM_COLOR_IS_DEFAULT_FG(&line.fg) && VTERM_COLOR_IS_DEFAULT_BG(&line.bg));
         EXPECT_EQ(line.attrs.bold, 1U) << "bright as bold";
         EXPECT_EQ(line.attrs.reverse, 1U) << "a background other than black reversed";
         EXPECT_EQ(terminal.screen().rawCell(2, 1).attrs.blink, 1U);
       }},
      {"no blink",
       {"blink"},
       "C.UTF-8",
       [](const WatchedPty& terminal, const TerminalScreen& screen) {
         EXPECT_EQ(terminal.screen().rawCell(2, 1).attrs.blink, 0U);
         EXPECT_TRUE(screen.nextRedraw().has_value()) << "the program blinks the cell itself";
         EXPECT_EQ(indexOf(terminal.screen().rawCell(2, 1).fg), 14);
       }},
      {"line drawing in the C locale",
       {},
       "C",
       [&](const WatchedPty& terminal, const TerminalScreen&) {
         EXPECT_EQ(terminal.screen().text(1, 1, 2), U"──");
         EXPECT_NE(terminal.everything().find("\x1b(0qq"), std::string::npos);
         EXPECT_EQ(highBytes(terminal.everything()), 0);
         EXPECT_EQ(indexOf(terminal.screen().rawCell(1, 1).bg), 4);
       }},
      {"no line drawing in the C locale",
       {"acsc", "smacs", "rmacs"},
       "C",
       [&](const WatchedPty& terminal, const TerminalScreen&) {
         EXPECT_EQ(terminal.screen().text(1, 1, 3), U"--Z") << "stand-ins";
         EXPECT_EQ(highBytes(terminal.everything()), 0);
         EXPECT_EQ(terminal.everything().find("\x1b(0"), std::string::npos);
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::optional<TestDescription> description;
    if (!c.leftOut.empty()) {
      description.emplace(c.leftOut);
    }
    ::setenv("LC_ALL", c.locale, 1);
    auto [terminal, screen] = drawnOn();
    PcScreen pc;
    pc.write(1, 1, "\xc4\xc4", 0x1E);
    pc.write(1, 3, "Z", 0x07);
    pc.write(2, 1, "Z", 0x8B);
    screen.flush(pc.view());
    terminal.pump();
    c.check(terminal, screen);
  }
}

class Pipe {
 public:
  Pipe() {
    if (::pipe2(ends_.data(), O_NONBLOCK | O_CLOEXEC) != 0) {
      ADD_FAILURE() << "pipe2 failed";
    }
  }
  ~Pipe() {
    ::close(ends_[0]);
    ::close(ends_[1]);
  }
  Pipe(const Pipe&) = delete;
  Pipe& operator=(const Pipe&) = delete;
  int writeEnd() const { return ends_[1]; }
  std::string read() const {
    std::string bytes;
    std::array<char, 8192> buffer{};
    ssize_t count = 0;
    while ((count = ::read(ends_[0], buffer.data(), buffer.size())) > 0) {
      bytes.append(buffer.data(), static_cast<std::size_t>(count));
    }
    return bytes;
  }

 private:
  std::array<int, 2> ends_{-1, -1};
};

TEST_F(TerminalScreenTest, WithoutATerminalTheLastScreenIsWrittenAsText) {
  Pipe output;
  TerminalScreen screen(output.writeEnd());
  EXPECT_FALSE(screen.drawsOnTerminal());
  PcScreen pc;
  pc.write(1, 3, "Today \x01  ");
  pc.write(3, 1,
           "\x1b"
           "x\xb3",
           0x1E);
  pc.write(4, 1, std::string(3, '\0'));
  pc.write(6, 78, "end");
  screen.flush(pc.view());
  screen.bell();
  EXPECT_EQ(output.read(), "");
  screen.release();
  EXPECT_EQ(output.read(), "  Today ☺\n\n←x│\n\n\n" + std::string(77, ' ') + "end\n");
  screen.release();
  EXPECT_EQ(output.read(), "");
}

}  // namespace
}  // namespace vemra::platform
