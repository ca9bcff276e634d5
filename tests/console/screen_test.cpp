/*
 * These tests drive a Screen through cursor moves, printed items, numbers, tabs and colour
 * changes, then read back its cells, cursor, colours, scroll and bell counts, and damage. The
 * screen has 25 rows of 80 columns: rows 1 to 24 scroll together, while row 25 stays put. Calls
 * count rows and columns from 1, but the arrays from cells(), rowsInOrder() and damage() are
 * indexed from 0. The cursor can also stand in column 81, a wrap that waits for the next output.
 * Tables of cases reuse one screen, so each case must first restore the text, cursor or colours it
 * relies on.
 */
#include "console/screen.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "console/failure.h"

namespace vemra {
namespace {

using platform::Cell;

class ScreenTest : public ::testing::Test {
 protected:
  Screen screen;

  // The glyphs of a row from `first` to `last`, as text.
  std::string rowText(int row, int first = 1, int last = 80) const {
    // Glyph codes are turned into plain char bytes, so control codes and codes above 127 compare
    // equal to the same bytes in a std::string. A `first` beyond `last` gives an empty string.
    std::string text;
    for (int column = first; column <= last; ++column) {
      text.push_back(static_cast<char>(screen.cellAt(row, column).glyph));
    }
    return text;
  }

  // Fills every row with its own letter (row 1 'A' ... row 25 'Y') in attribute 0x07, then puts
  // the cursor back at row 1, column 1.
  void fillRowsWithLetters() {
    // Exactly 80 characters with Stay leave the cursor waiting in column 81, so even rows 24 and
    // 25 fill without a scroll, and the next moveCursor drops the wrap. The letters take the
    // colours in force, so 0x07 holds only while the colours are 7 on 0.
    for (int row = 1; row <= 25; ++row) {
      screen.moveCursor(row, 1);
      screen.printItem(std::string(80, static_cast<char>('A' + row - 1)), PrintSeparator::Stay);
    }
    screen.moveCursor(1, 1);
  }

  // Puts the cursor in column 81 of the row: the last character went into column 80.
  void cursorToPendingWrap(int row) {
    // Ten characters from column 71 end exactly in column 80, so the item fits and takes no line
    // end first. The digits replace whatever columns 71 to 80 held. The ASSERT returns only from
    // this helper; the calling test runs on after it fails.
    screen.moveCursor(row, 71);
    screen.printItem("0123456789", PrintSeparator::Stay);
    ASSERT_EQ(screen.cursorColumn(), 81);
  }

  // Column 81 can only be reached by writing, because moveCursor refuses it, so that case goes
  // through cursorToPendingWrap and changes the row's last ten cells.
  void placeAt(int row, int column) {
    if (column == 81) {
      cursorToPendingWrap(row);
    } else {
      screen.moveCursor(row, column);
    }
  }

  void expectCursor(int row, int column) const {
    EXPECT_EQ(screen.cursorRow(), row);
    EXPECT_EQ(screen.cursorColumn(), column);
  }
};

TEST_F(ScreenTest, StartsBlankInWhiteOnBlackWithTheCursorHome) {
  for (const platform::CellRow& row : screen.cells()) {
    for (const Cell& cell : row) {
      EXPECT_EQ(cell, (Cell{' ', 0x07}));
    }
  }
  expectCursor(1, 1);
  EXPECT_EQ(screen.colours().foreground, 7);
  EXPECT_EQ(screen.colours().background, 0);
  EXPECT_EQ(screen.colours().border, 0);
  EXPECT_EQ(screen.attribute(), 0x07);
  EXPECT_EQ(screen.scrollCount(), 0U);
}

// The low four bits are the foreground mod 16, the next three the background mod 8, and bit 7 is
// blink. For 31 on 12: 31 mod 16 is 15, 12 mod 8 is 4, and 31 is at least 16, which gives 0x0F +
// 0x40 + 0x80 = 0xCF.
TEST_F(ScreenTest, AttributeTakesForegroundMod16BackgroundMod8AndBlinkFrom16) {
  struct Case {
    int foreground;
    int background;
    std::uint8_t attribute;
  };
  const Case cases[] = {
      {7, 0, 0x07},  {2, 0, 0x02},  {15, 1, 0x1F}, {14, 7, 0x7E}, {0, 8, 0x00},
      {9, 15, 0x79}, {16, 0, 0x80}, {27, 0, 0x8B}, {29, 0, 0x8D}, {31, 12, 0xCF},
  };
  for (const Case& c : cases) {
    screen.setColor(c.foreground, c.background);
    EXPECT_EQ(screen.attribute(), c.attribute) << c.foreground << "," << c.background;
  }
}

TEST_F(ScreenTest, TextTakesTheColoursInForceAndKeepsThemAfterAChange) {
  screen.setColor(29, 0);
  screen.printItem("M", PrintSeparator::Stay);
  screen.setColor(27, 0);
  screen.printItem("C", PrintSeparator::Stay);
  // Only the foreground is given, so the background stays 0. The two cells already written keep
  // 0x8D and 0x8B because each cell stores its own attribute.
  screen.setColor(2);
  EXPECT_EQ(screen.cellAt(1, 1), (Cell{'M', 0x8D}));
  EXPECT_EQ(screen.cellAt(1, 2), (Cell{'C', 0x8B}));
  EXPECT_EQ(screen.colours().foreground, 2);
  EXPECT_EQ(screen.colours().background, 0);
}

TEST_F(ScreenTest, SetColorKeepsEachValueLeftOut) {
  screen.setColor(14, 3, 5);
  screen.setColor(std::nullopt, 1);
  EXPECT_EQ(screen.colours().foreground, 14);
  EXPECT_EQ(screen.colours().background, 1);
  EXPECT_EQ(screen.colours().border, 5);
  screen.setColor(std::nullopt, std::nullopt, 0);
  EXPECT_EQ(screen.colours().foreground, 14);
  EXPECT_EQ(screen.colours().background, 1);
  EXPECT_EQ(screen.colours().border, 0);
}

TEST_F(ScreenTest, SetColorOutOfRangeFailsAndChangesNothing) {
  struct Case {
    std::optional<int> foreground, background, border;
  };
  // The first case leaves out all three values, which is a failure too: a call must set at least
  // one. The others put one value just outside 0 to 31, 0 to 15 or 0 to 15.
  const Case cases[] = {
      {std::nullopt, std::nullopt, std::nullopt},
      {-1, 0, 0},
      {32, 0, 0},
      {2, 16, 0},
      {2, -1, 0},
      {2, 0, 16},
      {2, 0, -1},
  };
  // Colours that differ from every value in the cases make a partial change visible: with {2, 16,
  // 0} the foreground is valid, yet it must stay 3 because the background is refused.
  screen.setColor(3, 4, 5);
  for (const Case& c : cases) {
    try {
      screen.setColor(c.foreground, c.background, c.border);
      ADD_FAILURE() << "no failure for " << c.foreground.value_or(-99) << ","
                    << c.background.value_or(-99) << "," << c.border.value_or(-99);
    } catch (const Failure& failure) {
      EXPECT_EQ(failure.kind(), FailureKind::IllegalFunctionCall);
    }
    EXPECT_EQ(screen.colours().foreground, 3);
    EXPECT_EQ(screen.colours().background, 4);
    EXPECT_EQ(screen.colours().border, 5);
  }
  // Both ends of each range are accepted: 31, 15 and 15 at the top, and 0 for all three at the
  // bottom.
  screen.setColor(31, 15, 15);
  screen.setColor(0, 0, 0);
  EXPECT_EQ(screen.attribute(), 0x00);
}

TEST_F(ScreenTest, MoveCursorKeepsTheRowOrColumnLeftOut) {
  screen.moveCursor(25, 80);
  expectCursor(25, 80);
  screen.moveCursor(std::nullopt, 3);
  expectCursor(25, 3);
  screen.moveCursor(12, std::nullopt);
  expectCursor(12, 3);
  screen.moveCursor(1, 1);
  expectCursor(1, 1);
}

TEST_F(ScreenTest, MoveCursorOutOfRangeFailsAndLeavesTheCursor) {
  // Each pair holds one bad value, some beside a good one, so a row applied before its column is
  // checked would show as a moved cursor. Column 81 is refused here although output can leave the
  // cursor there.
  const std::pair<std::optional<int>, std::optional<int>> cases[] = {
      {0, 5}, {26, 5}, {5, 0}, {5, 81}, {std::nullopt, 81}, {-3, std::nullopt},
  };
  screen.moveCursor(7, 9);
  for (const auto& [row, column] : cases) {
    EXPECT_THROW(screen.moveCursor(row, column), Failure);
    expectCursor(7, 9);
  }
}

TEST_F(ScreenTest, ItemThatFitsFillsTheRowAndItsLineEndMovesDownOneRow) {
  screen.moveCursor(3, 29);
  // From column 29 there are 80 - 29 + 1 = 52 columns left, so 52 characters just fit. The line
  // end then uses up the pending wrap and moves down one row, not two.
  screen.printItem(std::string(52, 'n'), PrintSeparator::EndOfLine);
  EXPECT_EQ(rowText(3, 29, 80), std::string(52, 'n'));
  expectCursor(4, 1);
  EXPECT_EQ(rowText(4), std::string(80, ' '));
}

TEST_F(ScreenTest, ItemThatDoesNotFitStartsOnTheNextRow) {
  screen.moveCursor(3, 29);
  // One character more than the 52 columns left moves the whole item to row 4. Nothing is split,
  // and row 3 stays blank.
  screen.printItem(std::string(53, 'n'), PrintSeparator::EndOfLine);
  EXPECT_EQ(rowText(3), std::string(80, ' '));
  EXPECT_EQ(rowText(4, 1, 53), std::string(53, 'n'));
  expectCursor(5, 1);
}

TEST_F(ScreenTest, ItemLongerThanARowFromColumnOneIsSplit) {
  // 85 characters fit on no row. From column 1 a line end first would gain nothing, so writing
  // starts at once and wraps after 80, leaving "bcdef" in row 2.
  const std::string text = std::string(80, 'a') + "bcdef";
  screen.printItem(text, PrintSeparator::Stay);
  EXPECT_EQ(rowText(1), std::string(80, 'a'));
  EXPECT_EQ(rowText(2, 1, 6), "bcdef ");
  expectCursor(2, 6);
}

TEST_F(ScreenTest, ItemLongerThanARowFromMidRowStartsOnTheNextRow) {
  screen.moveCursor(1, 10);
  // The fit check comes before any splitting: from column 10 the item first takes a line end, then
  // fills row 2 and wraps its 81st character onto row 3.
  screen.printItem(std::string(81, 'z'), PrintSeparator::Stay);
  EXPECT_EQ(rowText(1), std::string(80, ' '));
  EXPECT_EQ(rowText(2), std::string(80, 'z'));
  EXPECT_EQ(rowText(3, 1, 2), "z ");
}

TEST_F(ScreenTest, EmptyItemNeverTakesTheFitCheckLineEnd) {
  cursorToPendingWrap(5);
  // Zero characters fit even in column 81, so the wrap stays pending instead of being carried out.
  screen.printItem("", PrintSeparator::Stay);
  expectCursor(5, 81);
}

// Column 81: the wrap is put off until something more is written, so it happens once.
TEST_F(ScreenTest, PendingWrapInColumn81GivesOneLineEndNotTwo) {
  screen.printItem(std::string(80, 'x'), PrintSeparator::Stay);
  expectCursor(1, 81);
  screen.printItem("Y", PrintSeparator::Stay);
  EXPECT_EQ(screen.cellAt(2, 1).glyph, 'Y');
  expectCursor(2, 2);

  screen.moveCursor(5, 1);
  screen.printItem(std::string(80, 'x'), PrintSeparator::EndOfLine);
  expectCursor(6, 1);

  // writeGlyph follows the same put-off wrap as printItem: 'p' and 'q' fill columns 79 and 80, and
  // only 'r' moves the cursor to row 9.
  screen.moveCursor(8, 79);
  screen.writeGlyph('p');
  screen.writeGlyph('q');
  expectCursor(8, 81);
  screen.writeGlyph('r');
  EXPECT_EQ(rowText(8, 79, 80), "pq");
  EXPECT_EQ(screen.cellAt(9, 1).glyph, 'r');
  expectCursor(9, 2);
}

TEST_F(ScreenTest, TextEndingInColumn80OfRow24DoesNotScrollUntilMoreIsWritten) {
  fillRowsWithLetters();
  cursorToPendingWrap(24);
  EXPECT_EQ(screen.scrollCount(), 0U);
  EXPECT_EQ(rowText(23, 1, 1), "W");
  // "Z" does not fit in column 81, so the pending line end happens now. On row 24 that is a
  // scroll, which carries the ten digits up to row 23 before "Z" goes into column 1.
  screen.printItem("Z", PrintSeparator::Stay);
  EXPECT_EQ(screen.scrollCount(), 1U);
  EXPECT_EQ(rowText(23, 71, 80), "0123456789");
  EXPECT_EQ(rowText(24, 1, 2), "Z ");
  expectCursor(24, 2);
}

TEST_F(ScreenTest, NextZoneMovesToTheNextZoneOnlyWhenAWholeZoneFitsAfterIt) {
  struct Case {
    int column;
    int rowAfter;  // the cursor starts on row 10
    int columnAfter;
  };
  // Zones are 14 columns wide and start at 1, 15, 29, 43 and 57. From column 43 the next zone is
  // 57 to 70, which fits; from 57 it would be 71 to 84, past column 80, so the cursor takes a line
  // end instead.
  const Case cases[] = {
      {1, 10, 15},  {5, 10, 15},  {14, 10, 15}, {15, 10, 29}, {28, 10, 29},
      {29, 10, 43}, {43, 10, 57}, {56, 10, 57}, {57, 11, 1},  {70, 11, 1},
      {71, 11, 1},  {80, 11, 1},  {81, 11, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("from column " + std::to_string(c.column));
    // Rows 10 and 11 are filled with '#' again for every case, so blanks written on either row
    // show up and those of the case before are gone.
    screen.moveCursor(10, 1);
    screen.printItem(std::string(80, '#'), PrintSeparator::Stay);
    screen.moveCursor(11, 1);
    screen.printItem(std::string(80, '#'), PrintSeparator::Stay);
    placeAt(10, c.column);
    // This must be read after placeAt, because reaching column 81 writes digits over columns 71 to
    // 80.
    const std::string before = rowText(10);
    screen.printItem("", PrintSeparator::NextZone);
    expectCursor(c.rowAfter, c.columnAfter);
    if (c.rowAfter == 10) {
      EXPECT_EQ(rowText(10, c.column, c.columnAfter - 1),
                std::string(c.columnAfter - c.column, ' '));
      EXPECT_EQ(rowText(10, c.columnAfter), before.substr(c.columnAfter - 1));
    } else {
      EXPECT_EQ(rowText(10), before);
      EXPECT_EQ(rowText(11), std::string(80, '#'));
    }
  }
}

TEST_F(ScreenTest, NextZoneAfterATextFillingColumn80GoesToColumnOneOfTheNextRow) {
  screen.moveCursor(4, 67);
  // Fourteen characters from column 67 end in column 80. The zone move then takes one line end and
  // stops in column 1; it does not go on to column 15 of the new row.
  screen.printItem(std::string(14, 'k'), PrintSeparator::NextZone);
  expectCursor(5, 1);
  EXPECT_EQ(rowText(5), std::string(80, ' '));
}

TEST_F(ScreenTest, ZoneBlanksTakeTheCurrentColours) {
  screen.setColor(14, 1);
  screen.printItem("ab", PrintSeparator::NextZone);
  for (int column = 3; column <= 14; ++column) {
    EXPECT_EQ(screen.cellAt(1, column), (Cell{' ', 0x1E})) << column;
  }
  EXPECT_EQ(screen.cellAt(1, 15), (Cell{' ', 0x07}));
}

TEST_F(ScreenTest, TabToWritesBlanksUpToTheTargetColumnOnANewRowWhenPastIt) {
  struct Case {
    int column;
    int target;
    int rowAfter;  // the cursor starts on row 6
    int columnAfter;
  };
  // A target below 1 counts as 1, and one above 80 wraps by 80: 100 becomes 20, and 81 and 161
  // become 1. If the cursor is already past the resulting column, a line end comes first, so 100
  // from column 30 lands on row 7, column 20. Column 81 counts as past 80.
  const Case cases[] = {
      {1, 12, 6, 12},  {5, 12, 6, 12},   {12, 12, 6, 12}, {20, 12, 7, 12}, {1, 0, 6, 1},
      {1, 1, 6, 1},    {1, -5, 6, 1},    {5, 0, 7, 1},    {5, 1, 7, 1},    {1, 81, 6, 1},
      {5, 100, 6, 20}, {30, 100, 7, 20}, {81, 80, 7, 80}, {79, 80, 6, 80}, {1, 161, 6, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("tabTo " + std::to_string(c.target) + " from column " + std::to_string(c.column));
    for (int row : {6, 7}) {
      screen.moveCursor(row, 1);
      screen.printItem(std::string(80, '#'), PrintSeparator::Stay);
    }
    placeAt(6, c.column);
    const std::string rowBefore = rowText(6);
    screen.tabTo(c.target);
    expectCursor(c.rowAfter, c.columnAfter);
    if (c.rowAfter == 6) {
      const std::string blanks(c.columnAfter - c.column, ' ');
      EXPECT_EQ(rowText(6).substr(c.column - 1), blanks + rowBefore.substr(c.columnAfter - 1));
    } else {
      EXPECT_EQ(rowText(6), rowBefore);
      // After the line end the blanks start at column 1 of the new row and stop before the target.
      // For column 12 that is 11 blanks, then 81 - 12 = 69 '#'.
      EXPECT_EQ(rowText(7),
                std::string(c.columnAfter - 1, ' ') + std::string(81 - c.columnAfter, '#'));
    }
  }
}

TEST_F(ScreenTest, TabToBlanksOverwriteCellsInTheCurrentColours) {
  screen.printItem("abcdefgh", PrintSeparator::Stay);
  screen.moveCursor(1, 3);
  screen.setColor(2, 4);
  // The blanks cover columns 3 to 5 and the target column itself is not written, so 'f' in column
  // 6 keeps both its glyph and its old attribute.
  screen.tabTo(6);
  EXPECT_EQ(rowText(1, 1, 8), "ab   fgh");
  EXPECT_EQ(screen.cellAt(1, 5), (Cell{' ', 0x42}));
  EXPECT_EQ(screen.cellAt(1, 6), (Cell{'f', 0x07}));
}

TEST_F(ScreenTest, PrintNumberWritesTheNumberTextAndABlankThenALineEnd) {
  screen.printItem(std::string(80, '#'), PrintSeparator::Stay);
  screen.moveCursor(4, 1);
  screen.printItem(std::string(80, '#'), PrintSeparator::Stay);
  screen.moveCursor(4, 47);
  // " 10" and the trailing blank take columns 47 to 50. The '#' in column 51 shows that the line
  // end moves the cursor without clearing the rest of the row.
  screen.printNumber(10.0F);
  EXPECT_EQ(rowText(4, 46, 51), "# 10 #");
  expectCursor(5, 1);

  screen.moveCursor(4, 47);
  screen.printItem("####", PrintSeparator::Stay);
  screen.moveCursor(4, 47);
  screen.printNumber(0.0F);
  EXPECT_EQ(rowText(4, 46, 51), "# 0 ##");
  expectCursor(5, 1);

  screen.moveCursor(1, 1);
  screen.printNumber(-2.5F);
  EXPECT_EQ(rowText(1, 1, 6), "-2.5 #");
}

// The fit check counts the trailing blank: " 10 " needs four columns.
TEST_F(ScreenTest, PrintNumberNearTheRowEndMovesWholeToTheNextRow) {
  // Four columns are left from 77, so the number fits with its trailing blank in column 80, and
  // its line end goes down only one row. From 78 only three are left and the whole number moves.
  screen.moveCursor(2, 77);
  screen.printNumber(10.0F);
  EXPECT_EQ(rowText(2, 77, 80), " 10 ");
  expectCursor(3, 1);

  screen.moveCursor(5, 78);
  screen.printNumber(10.0F);
  EXPECT_EQ(rowText(5, 78, 80), "   ");
  EXPECT_EQ(rowText(6, 1, 4), " 10 ");
  expectCursor(7, 1);
}

TEST_F(ScreenTest, LineEndOnRow24ScrollsRows1To24AndLeavesRow25) {
  fillRowsWithLetters();
  // The colours change after the rows are filled, so the two can be told apart: the rows moved up
  // keep their own cells, while the new row 24 is blanked in the colours in force, 2 on 1, which
  // is 0x12.
  screen.setColor(2, 1);
  screen.moveCursor(24, 40);
  screen.lineEnd();
  for (int row = 1; row <= 23; ++row) {
    EXPECT_EQ(rowText(row), std::string(80, static_cast<char>('A' + row))) << "row " << row;
  }
  for (const Cell& cell : screen.row(24)) {
    EXPECT_EQ(cell, (Cell{' ', 0x12}));
  }
  EXPECT_EQ(rowText(25), std::string(80, 'Y'));
  expectCursor(24, 1);
  EXPECT_EQ(screen.scrollCount(), 1U);
}

// The rows a view carries are in screen order after any number of scrolls, the ring of rows 1 to
// 24 turned all the way round and more; a copy of the screen carries its own.
TEST_F(ScreenTest, TheRowsInScreenOrderFollowTheScrolls) {
  fillRowsWithLetters();
  for (int scrolls = 0; scrolls <= 30; ++scrolls) {
    SCOPED_TRACE(testing::Message() << scrolls << " scrolls");
    const platform::ScreenRows& rows = screen.rowsInOrder();
    for (int row = 1; row <= 24; ++row) {
      // After n scrolls a row shows what started n rows lower: after 3 scrolls row 1 shows row 4's
      // 'D'. Past 24 the source is a row blanked by a scroll.
      const int shown = row + scrolls;
      const char letter = shown <= 24 ? static_cast<char>('A' + shown - 1) : ' ';
      ASSERT_EQ((*rows[static_cast<std::size_t>(row - 1)])[0].glyph, letter) << "row " << row;
    }
    ASSERT_EQ((*rows[24])[79].glyph, 'Y');
    screen.moveCursor(24, 1);
    screen.lineEnd();
  }
  // The copy's row pointers must lead to the copy's own cells. Writing to the copy shows 'c'
  // there, while the original's row 1 is still blank after 31 scrolls.
  Screen copy = screen;
  copy.moveCursor(1, 1);
  copy.printItem("copy", PrintSeparator::Stay);
  EXPECT_EQ((*copy.rowsInOrder()[0])[0].glyph, 'c');
  EXPECT_EQ((*screen.rowsInOrder()[0])[0].glyph, ' ');
}

TEST_F(ScreenTest, LineEndOnRow25ScrollsRows1To24AndPutsTheCursorOnRow24) {
  fillRowsWithLetters();
  screen.moveCursor(25, 10);
  // The text lands in columns 10 to 14 of row 25 and stays there. Its line end scrolls only the
  // rows above, and the cursor leaves row 25 for row 24.
  screen.printItem("row25", PrintSeparator::EndOfLine);
  EXPECT_EQ(rowText(23), std::string(80, 'X'));
  EXPECT_EQ(rowText(24), std::string(80, ' '));
  EXPECT_EQ(rowText(25, 9, 15), "Yrow25Y");
  expectCursor(24, 1);
  EXPECT_EQ(screen.scrollCount(), 1U);
}

TEST_F(ScreenTest, LineEndAboveRow24MovesDownWithoutScrolling) {
  fillRowsWithLetters();
  screen.moveCursor(23, 5);
  screen.lineEnd();
  expectCursor(24, 1);
  EXPECT_EQ(screen.scrollCount(), 0U);
  EXPECT_EQ(rowText(1), std::string(80, 'A'));
}

TEST_F(ScreenTest, TextWrappingPastColumn80OnRow24Scrolls) {
  fillRowsWithLetters();
  screen.moveCursor(24, 1);
  // The 81st character causes the scroll in the middle of the item, so the 80 'w' go up to row 23
  // and "ab" starts the blanked row 24.
  screen.printItem(std::string(80, 'w') + "ab", PrintSeparator::Stay);
  EXPECT_EQ(rowText(22), std::string(80, 'W'));
  EXPECT_EQ(rowText(23), std::string(80, 'w'));
  EXPECT_EQ(rowText(24), "ab" + std::string(78, ' '));
  EXPECT_EQ(rowText(25), std::string(80, 'Y'));
  expectCursor(24, 3);
}

TEST_F(ScreenTest, TabCharacterWritesBlanksUpToTheNextColumnOfTheFormEightNPlusOne) {
  struct Case {
    int column;
    int columnAfter;
  };
  // Stops are at 9, 17 and so on up to 73. From 73 or later the next is 81, so the tab blanks the
  // rest of the row and leaves the wrap pending, without moving down.
  const Case cases[] = {{1, 9}, {8, 9}, {9, 17}, {10, 17}, {73, 81}, {80, 81}};
  for (const Case& c : cases) {
    SCOPED_TRACE("tab from column " + std::to_string(c.column));
    screen.moveCursor(3, 1);
    screen.printItem(std::string(80, '#'), PrintSeparator::Stay);
    screen.moveCursor(3, c.column);
    screen.printItem("\t", PrintSeparator::Stay);
    expectCursor(3, c.columnAfter);
    EXPECT_EQ(rowText(3, c.column, c.columnAfter - 1), std::string(c.columnAfter - c.column, ' '));
  }
}

TEST_F(ScreenTest, NoteWithATabShowsBlanksUpToTheNextTabColumn) {
  screen.printItem("call\tBob\t\tx", PrintSeparator::Stay);
  EXPECT_EQ(rowText(1, 1, 26), "call    Bob             x ");
  expectCursor(1, 26);
}

TEST_F(ScreenTest, TabFromColumn81WrapsAndStopsAtColumn9) {
  cursorToPendingWrap(3);
  // The fit check carries out the pending wrap first, and the tab then runs from column 1 of row 4
  // to its stop at column 9.
  screen.printItem("\t", PrintSeparator::Stay);
  expectCursor(4, 9);
}

TEST_F(ScreenTest, BellCodeRingsAndWritesNothing) {
  screen.moveCursor(2, 5);
  screen.printItem("a\ab\a", PrintSeparator::Stay);
  EXPECT_EQ(screen.bellCount(), 2U);
  EXPECT_EQ(rowText(2, 5, 7), "ab ");
  expectCursor(2, 7);
}

TEST_F(ScreenTest, CursorControlCodesMoveTheCursorAndWriteNothing) {
  struct Case {
    std::string name;
    int row, column;
    char code;
    int rowAfter, columnAfter;
  };
  // Line feed and carriage return both act as a full line end. Right from column 80 and left from
  // column 1 cross to the neighbouring row, but the cursor codes never scroll: at row 1 or row 24
  // they leave the cursor where it is.
  const Case cases[] = {
      {"line feed", 5, 30, '\n', 6, 1},
      {"carriage return", 5, 30, '\r', 6, 1},
      {"line feed on row 24", 24, 30, '\n', 24, 1},
      {"home", 17, 30, '\x0b', 1, 1},
      {"right", 5, 30, '\x1c', 5, 31},
      {"right from 80", 5, 80, '\x1c', 6, 1},
      {"right from 80 on row 24", 24, 80, '\x1c', 24, 80},
      {"left", 5, 30, '\x1d', 5, 29},
      {"left from 1", 5, 1, '\x1d', 4, 80},
      {"left from 1 on row 1", 1, 1, '\x1d', 1, 1},
      {"up", 5, 30, '\x1e', 4, 30},
      {"up on row 1", 1, 30, '\x1e', 1, 30},
      {"down", 5, 30, '\x1f', 6, 30},
      {"down on row 24", 24, 30, '\x1f', 24, 30},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    placeAt(c.row, c.column);
    const platform::CellGrid before = screen.cells();
    const std::uint64_t scrollsBefore = screen.scrollCount();
    screen.printItem(std::string(1, c.code), PrintSeparator::Stay);
    expectCursor(c.rowAfter, c.columnAfter);
    // A scroll may move cells, so the grid is compared only for codes that did not scroll.
    if (screen.scrollCount() == scrollsBefore) {
      EXPECT_EQ(screen.cells(), before);
    }
  }
}

// Inside one item a code can follow the pending wrap; column 81 counts as the end of the row.
TEST_F(ScreenTest, CursorCodesAfterTheLastColumnTreatColumn81AsTheRowEnd) {
  screen.moveCursor(5, 1);
  // The code belongs to an 81-character item that starts in column 1, so no line end comes before
  // it and it meets the cursor in column 81. Printed as an item of its own, it would take the fit
  // check's line end first.
  screen.printItem(std::string(80, 'r') + "\x1c", PrintSeparator::Stay);
  expectCursor(6, 1);
  screen.moveCursor(5, 1);
  screen.printItem(std::string(80, 'l') + "\x1d", PrintSeparator::Stay);
  expectCursor(5, 80);
}

// The fit check counts a control code like any other character.
TEST_F(ScreenTest, ControlCodeItemAtColumn81TakesTheFitCheckLineEndFirst) {
  cursorToPendingWrap(5);
  screen.printItem("\x1c", PrintSeparator::Stay);
  expectCursor(6, 2);
}

// Scrolling turns a ring of rows: after more scrolls than rows, every row must still be in its
// place, and writing, form feed and cursor moves must reach the row shown there.
TEST_F(ScreenTest, RowsStayInOrderAfterTheRingHasTurnedMoreThanOnce) {
  screen.moveCursor(25, 1);
  screen.printItem("bottom", PrintSeparator::Stay);
  screen.moveCursor(1, 1);
  for (int line = 1; line <= 60; ++line) {
    screen.printItem("L" + std::to_string(line), PrintSeparator::EndOfLine);
  }
  // The first 23 line ends move the cursor from row 1 to row 24, and the other 60 - 23 = 37
  // scroll. Row 1 then shows L38 and row 23 shows L60.
  EXPECT_EQ(screen.scrollCount(), 37U);
  for (int row = 1; row <= 23; ++row) {
    EXPECT_EQ(rowText(row, 1, 4), "L" + std::to_string(37 + row) + " ") << "row " << row;
  }
  EXPECT_EQ(rowText(24), std::string(80, ' '));
  EXPECT_EQ(rowText(25, 1, 6), "bottom");
  EXPECT_EQ(screen.cells()[0], screen.row(1));

  // Two moves up from row 24 reach row 22, where "up2" replaces "L59" and leaves L60 below it
  // alone.
  screen.printItem(
      "\x1e\x1e"
      "up2",
      PrintSeparator::Stay);
  EXPECT_EQ(rowText(22, 1, 4), "up2 ");
  EXPECT_EQ(rowText(23, 1, 4), "L60 ");
  screen.printItem("\f", PrintSeparator::Stay);
  screen.printItem("top", PrintSeparator::Stay);
  EXPECT_EQ(rowText(1, 1, 3), "top");
  for (int row = 2; row <= 24; ++row) {
    EXPECT_EQ(rowText(row), std::string(80, ' ')) << "row " << row;
  }
  EXPECT_EQ(rowText(25, 1, 6), "bottom");
}

// Runs of cells are written several at a time; every length must put each cell in its place in
// its attribute and leave the cells beyond the run as they were.
TEST_F(ScreenTest, GlyphRunsAndBlankRunsOfEveryLengthWriteExactlyTheirCells) {
  // 79 is the longest run that fits from column 2, ending in column 80. The blanks start in column
  // 1, so at that length column 80 must still hold its 'G'.
  for (int length = 1; length <= 79; ++length) {
    SCOPED_TRACE(length);
    fillRowsWithLetters();
    std::string glyphs;
    for (int i = 0; i < length; ++i) {
      glyphs.push_back(static_cast<char>('a' + i % 26));
    }
    screen.setColor(14, 1);
    screen.moveCursor(3, 2);
    screen.printItem(glyphs, PrintSeparator::Stay);
    screen.moveCursor(7, 1);
    screen.tabTo(1 + length);  // `length` blanks
    for (int column = 1; column <= 80; ++column) {
      const bool inGlyphs = column >= 2 && column < 2 + length;
      const Cell expectedGlyph =
          inGlyphs ? Cell{static_cast<std::uint8_t>(glyphs[column - 2]), 0x1E} : Cell{'C', 0x07};
      ASSERT_EQ(screen.cellAt(3, column), expectedGlyph) << "row 3, column " << column;
      const Cell expectedBlank = column <= length ? Cell{' ', 0x1E} : Cell{'G', 0x07};
      ASSERT_EQ(screen.cellAt(7, column), expectedBlank) << "row 7, column " << column;
    }
    // fillRowsWithLetters prints in the colours in force, and the next pass expects the untouched
    // cells in 0x07.
    screen.setColor(7, 0);
  }
}

TEST_F(ScreenTest, FormFeedBlanksRows1To24AndKeepsRow25) {
  fillRowsWithLetters();
  screen.setColor(7, 1);
  screen.moveCursor(10, 10);
  screen.printItem("\f", PrintSeparator::Stay);
  for (int row = 1; row <= 24; ++row) {
    for (const Cell& cell : screen.row(row)) {
      ASSERT_EQ(cell, (Cell{' ', 0x17})) << "row " << row;
    }
  }
  EXPECT_EQ(rowText(25), std::string(80, 'Y'));
  expectCursor(1, 1);
}

TEST_F(ScreenTest, OtherControlCodesShowAsTheirGlyphs) {
  // The character list keeps the leading '\0'; a string built from a plain literal would end there
  // and be empty.
  const std::string codes = {'\0', '\x01', '\x06', '\x08', '\x0e', '\x1a', '\x1b'};
  screen.printItem(codes, PrintSeparator::Stay);
  EXPECT_EQ(rowText(1, 1, 7), codes);
  expectCursor(1, 8);
  EXPECT_EQ(screen.bellCount(), 0U);
}

TEST_F(ScreenTest, WriteGlyphWritesEveryCodeAsAGlyph) {
  // Codes 7 and 10 ring or end the line when sent through printItem. writeGlyph does not interpret
  // them, so all three land in neighbouring cells and the bell count stays 0.
  screen.writeGlyph(7);
  screen.writeGlyph(10);
  screen.writeGlyph(251);
  EXPECT_EQ(rowText(1, 1, 3), "\x07\x0a\xfb");
  EXPECT_EQ(screen.bellCount(), 0U);
  expectCursor(1, 4);
}

TEST_F(ScreenTest, ClearScreenBlanksAllRowsInTheCurrentColoursAndKeepsThem) {
  fillRowsWithLetters();
  screen.setColor(2, 0);
  // Unlike a form feed, clearScreen also blanks row 25, where the cursor stands here.
  screen.moveCursor(25, 40);
  screen.clearScreen();
  for (const platform::CellRow& row : screen.cells()) {
    for (const Cell& cell : row) {
      ASSERT_EQ(cell, (Cell{' ', 0x02}));
    }
  }
  expectCursor(1, 1);
  EXPECT_EQ(screen.colours().foreground, 2);
  EXPECT_EQ(screen.colours().background, 0);

  // Background 9 counts as 9 mod 8 = 1, so the blanks take 0x17. Clearing does not count as a
  // scroll.
  screen.setColor(7, 9);
  screen.clearScreen();
  EXPECT_EQ(screen.cellAt(25, 80), (Cell{' ', 0x17}));
  EXPECT_EQ(screen.scrollCount(), 0U);
}

// Zone blanks are written in the colours in force over whatever the row held: blanks of the same
// or other colours, text, and the blanks behind a text written later in the row.
TEST_F(ScreenTest, ZoneBlanksAreWrittenInTheColoursInForceOverWhatTheRowHeld) {
  struct Case {
    const char* what;
    std::string before;  // printed from column 1 of row 24, then the line end
    int colourAfterScroll;
  };
  const std::vector<Case> cases{
      {"a row blanked by the scroll, same colours", "", 7},
      {"a row blanked by the scroll, other colours", "", 14},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    screen.clearScreen();
    screen.moveCursor(24, 1);
    screen.printItem("x", PrintSeparator::EndOfLine);  // row 24 is blanked in 0x07
    screen.setColor(c.colourAfterScroll);
    // The empty item writes blanks in columns 1 to 14, and "ab" then fills 15 and 16 with blanks
    // from 17 to 28. Column 29 is only where the cursor stops, so it keeps 0x07 from the scroll.
    screen.printItem("", PrintSeparator::NextZone);
    screen.printItem("ab", PrintSeparator::NextZone);
    const auto attribute = static_cast<std::uint8_t>(c.colourAfterScroll);
    for (int column = 1; column <= 28; ++column) {
      const bool glyph = column == 15 || column == 16;
      const Cell expected =
          glyph ? Cell{static_cast<std::uint8_t>(column == 15 ? 'a' : 'b'), attribute}
                : Cell{' ', attribute};
      ASSERT_EQ(screen.cellAt(24, column), expected) << "column " << column;
    }
    EXPECT_EQ(screen.cellAt(24, 29), (Cell{' ', 0x07}));
    expectCursor(24, 29);
    // The next clear and scroll blank in the colours in force, and the checks on column 29 and the
    // letters after the loop expect 0x07.
    screen.setColor(7);
  }

  // Text that was on the row before: zone blanks written over it, and over the blanks behind a
  // text written later in the same row.
  fillRowsWithLetters();
  screen.moveCursor(5, 1);
  screen.printItem("", PrintSeparator::NextZone);
  EXPECT_EQ(rowText(5, 1, 15), std::string(14, ' ') + "E");
  screen.printItem("\f", PrintSeparator::Stay);
  screen.moveCursor(2, 20);
  screen.printItem("mid", PrintSeparator::Stay);
  screen.moveCursor(2, 15);
  screen.printItem("", PrintSeparator::NextZone);
  EXPECT_EQ(rowText(2, 15, 29), std::string(15, ' ')) << "the zone's blanks cover \"mid\"";
  EXPECT_EQ(rowText(2, 30, 32), "   ");
}

// A listing's operations one after another, and the picture they leave: a zone, colours, a tab
// code, a number, a text wrapping past column 80 of row 24 and the scrolls that carry every row
// up, with row 25 kept.
TEST_F(ScreenTest, AListingOfZonesTabsNumbersAndWrapsLeavesItsPicture) {
  screen.moveCursor(25, 1);
  screen.printItem("bottom row", PrintSeparator::Stay);
  screen.moveCursor(21, 1);
  screen.printItem("12-25-26", PrintSeparator::NextZone);
  screen.setColor(14);
  screen.printItem("Lunch", PrintSeparator::EndOfLine);
  screen.setColor(7);
  screen.printItem("a\tb", PrintSeparator::EndOfLine);
  screen.printNumber(-2.5F);
  // Row 24 takes 80 'x', the wrap scrolls once, five more follow, and the line end scrolls again.
  // Everything written before ends two rows higher: the zone line from row 21 to 19, the full 'x'
  // row from 24 to 22.
  screen.printItem(std::string(85, 'x'), PrintSeparator::EndOfLine);

  std::vector<std::string> picture(25, "");
  picture[18] = "12-25-26      Lunch";
  picture[19] = "a       b";
  picture[20] = "-2.5";
  picture[21] = std::string(80, 'x');
  picture[22] = "xxxxx";
  picture[24] = "bottom row";
  for (int row = 1; row <= 25; ++row) {
    std::string expected = picture[static_cast<std::size_t>(row - 1)];
    expected.resize(80, ' ');
    EXPECT_EQ(rowText(row), expected) << "row " << row;
  }
  for (int column = 1; column <= 80; ++column) {
    // The zone blanks before "Lunch" were written before the colour changed, so only its five
    // letters in columns 15 to 19 have 0x0E.
    const std::uint8_t attribute = column >= 15 && column <= 19 ? 0x0E : 0x07;
    EXPECT_EQ(screen.cellAt(19, column).attribute, attribute) << "row 19, column " << column;
  }
  expectCursor(24, 1);
  EXPECT_EQ(screen.scrollCount(), 2U);
}

}  // namespace
// A frame compares only the screen's damage with what the terminal shows: after each step, every
// cell that differs from before must lie in its row's damaged span, and a write within one row
// damages just the columns written.
TEST_F(ScreenTest, DamageCoversEveryCellThatChanged) {
  struct Step {
    const char* name;
    void (*act)(Screen&);
    std::uint32_t atLeast;  // rows (bit 0: row 1) that must be damaged, beyond the changed ones
  };
  constexpr std::uint32_t kRow12 = 1U << 11;
  // The steps run in order on one screen, so each starts from the cells and colours left by the
  // one before. The second changes only the last digit, in column 9, yet its damage must span all
  // five columns written.
  const Step steps[] = {
      {"text on row 12",
       [](Screen& s) {
         s.moveCursor(12, 5);
         s.printItem("12:34", PrintSeparator::Stay);
       },
       kRow12},
      {"the same text again",
       [](Screen& s) {
         s.moveCursor(12, 5);
         s.printItem("12:35", PrintSeparator::Stay);
       },
       kRow12},
      {"zone blanks",
       [](Screen& s) {
         s.moveCursor(3, 2);
         s.printItem("x", PrintSeparator::NextZone);
         s.printItem("y", PrintSeparator::Stay);
       },
       0},
      {"a wrap past column 80",
       [](Screen& s) {
         s.moveCursor(7, 78);
         s.printItem("abcdef", PrintSeparator::Stay);
       },
       0},
      {"a tab to column 40",
       [](Screen& s) {
         s.moveCursor(9, 1);
         s.setColor(2, 5);
         s.tabTo(40);
       },
       0},
      {"a scroll from row 24",
       [](Screen& s) {
         s.moveCursor(24, 1);
         s.printItem("last", PrintSeparator::EndOfLine);
       },
       (1U << 24) - 1},
      {"a number on row 25",
       [](Screen& s) {
         s.moveCursor(25, 70);
         s.printNumber(42);
       },
       0},
      {"a form feed", [](Screen& s) { s.printItem("\x0c", PrintSeparator::Stay); }, 0},
      {"a glyph",
       [](Screen& s) {
         s.moveCursor(25, 80);
         s.writeGlyph(0x03);
       },
       1U << 24},
      {"a clear in other colours",
       [](Screen& s) {
         s.setColor(1, 3);
         s.clearScreen();
       },
       0},
  };
  fillRowsWithLetters();
  for (const Step& step : steps) {
    SCOPED_TRACE(step.name);
    // Damage is emptied just before the snapshot, so the spans read afterwards belong to this step
    // alone and not to the filling or earlier steps.
    screen.clearDamage();
    const platform::CellGrid before = screen.cells();
    step.act(screen);
    const platform::CellGrid after = screen.cells();
    bool anyChanged = false;
    for (std::size_t row = 0; row < before.size(); ++row) {
      const platform::ColumnSpan damage = screen.damage()[row];
      for (std::size_t column = 0; column < before[row].size(); ++column) {
        if (before[row][column] != after[row][column]) {
          anyChanged = true;
          // A span is counted from 0 and leaves out its end: `from` is the first damaged column
          // and `to` is one past the last.
          EXPECT_LE(damage.from, static_cast<int>(column)) << "row " << row + 1;
          EXPECT_GT(damage.to, static_cast<int>(column)) << "row " << row + 1;
        }
      }
      if ((step.atLeast >> row & 1U) != 0) {
        EXPECT_FALSE(damage.empty()) << "row " << row + 1;
      }
    }
    // A step that changes no cell and names no row would check nothing, so it fails.
    EXPECT_TRUE(anyChanged || step.atLeast != 0);
    if (step.atLeast == kRow12) {
      platform::Damage expected{};
      // Columns 5 to 9 become 4 up to but not including 9, at index 11 for row 12. Comparing the
      // whole array also requires every other row's span to be in its default state.
      expected[11] = {4, 9};
      EXPECT_EQ(screen.damage(), expected) << "the five columns written, no more";
    }
  }
}

}  // namespace vemra
