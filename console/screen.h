// The 80x25 PC text screen as plain data, with the rules by which text is written on it: the
// cursor and its pending wrap in column 81, zones, tab columns, line ends and scrolling of rows
// 1 to 24, and the colour state that gives every written cell its attribute.
//
// Rows 1 to 24 are stored as a ring: a scroll moves where row 1 is stored and blanks one row, so
// that a listing, which scrolls once a record, moves no cells.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

#include "platform/ports.h"

namespace vemra {

// Rows 1 to 24 scroll; row 25 below them never moves.
inline constexpr int kLastScrollingRow = 24;

enum class PrintSeparator { Stay, NextZone, EndOfLine };

struct ColourState {
  int foreground = 7;  // 0 to 31; 16 and above blink
  int background = 0;  // 0 to 15; 8 and above show as 0 to 7
  int border = 0;      // 0 to 15
};

// Whether a byte, printed, acts as a control code (the bell, a tab, a line end, a cursor move...)
// instead of showing its glyph.
bool printActsAsControl(char byte);

class Screen {
 public:
  // A copy of the cells in screen order.
  platform::CellGrid cells() const;
  // Row 1 to 25.
  const platform::CellRow& row(int row) const;
  const platform::Cell& cellAt(int row, int column) const { return this->row(row)[column - 1]; }
  // The rows in screen order: what a ScreenView carries.
  platform::ScreenRows rowsInOrder() const;
  int cursorRow() const { return row_; }
  int cursorColumn() const { return column_; }  // 1 to 81
  const ColourState& colours() const { return colours_; }
  // The attribute that a cell written now gets from the colour state.
  std::uint8_t attribute() const { return attribute_; }
  // Whether setColor() with these values would leave every setting as it is (and not fail).
  bool keepsColours(std::optional<int> foreground, std::optional<int> background,
                    std::optional<int> border) const {
    return (foreground || background || border) &&
           foreground.value_or(colours_.foreground) == colours_.foreground &&
           background.value_or(colours_.background) == colours_.background &&
           border.value_or(colours_.border) == colours_.border;
  }
  // How many times the scrolling area has scrolled since the screen was made.
  std::uint64_t scrollCount() const { return scrollCount_; }
  // How many bells were rung since the screen was made: by a printed code 7, or ringBell().
  std::uint64_t bellCount() const { return bellCount_; }
  // What was written, scrolled or cleared since clearDamage(), row by row in screen order.
  const platform::Damage& damage() const { return damage_; }
  void clearDamage() { damage_ = {}; }

  // Rows 1 to 25 blank in the current attribute; cursor to row 1, column 1.
  void clearScreen();
  // Each value left out keeps its setting. Throws IllegalFunctionCall when all are left out or
  // one is out of range (foreground 0-31, background and border 0-15); nothing changes then.
  void setColor(std::optional<int> foreground, std::optional<int> background = std::nullopt,
                std::optional<int> border = std::nullopt);
  // Row 1-25, column 1-80; a value left out keeps the cursor's. Throws IllegalFunctionCall when
  // out of range; nothing changes then.
  void moveCursor(std::optional<int> row, std::optional<int> column);
  // Puts the cursor back where it stood earlier: row 1-25, column 1-81, the pending wrap of column
  // 81 included. Unchecked; for editors that keep track of positions they saw.
  void placeCursor(int row, int column);
  // Writes the text with the fit check, the character rules and the control codes, then the
  // separator.
  void printItem(std::string_view text, PrintSeparator separator);
  // Blanks up to the column, on a new row when the cursor stands past it.
  void tabTo(int column);
  // The number text of the value and one blank, then a line end.
  void printNumber(float value);

  // Writes one byte as its glyph at the cursor (a pending wrap first), whatever its code.
  void writeGlyph(std::uint8_t byte);
  // Column 1 of the next row; on rows 24 and 25 the scrolling area scrolls instead.
  void lineEnd();
  // Rings the bell as a printed code 7 does: nothing is written, the bell is counted, and whoever
  // shows the screen sounds it.
  void ringBell() { ++bellCount_; }

 private:
  // The bytes of a printed text from the cursor on: glyphs and control codes.
  void writeText(std::string_view text);
  void writeCharacter(std::uint8_t byte);
  // Bytes that all show as glyphs, wrapping at column 80 as single glyphs do.
  void writeGlyphRun(std::string_view glyphs);
  // Blanks in the current attribute, wrapping as glyphs do.
  void writeBlanks(int count);
  void writeTab();
  void cursorRight();
  void cursorLeft();
  void advanceToNextZone();
  void blankRows(int firstRow, int lastRow);
  // Screen rows `firstRow` to `lastRow` (1 to 25) were cleared or moved.
  void damageRows(int firstRow, int lastRow);
  void scrollUp();
  // The `count` cells from the cursor on, about to be written; none of them past column 80.
  platform::Cell* cellsToWrite(int count);
  // Where screen row 1 to 25 is stored.
  std::size_t storedIndex(int row) const;

  platform::CellGrid rows_{};
  int firstRow_ = 0;  // where screen row 1 is stored
  int row_ = 1;
  int column_ = 1;
  ColourState colours_{};
  std::uint8_t attribute_ = 0x07;  // of colours_
  std::uint64_t scrollCount_ = 0;
  std::uint64_t bellCount_ = 0;
  platform::Damage damage_ = platform::kWholeScreen;
};

}  // namespace vemra
