// The screen's writing rules carried out the plain way: one cell at a time, scrolling by copying
// rows, every blank written. The screen model takes shortcuts (a ring of rows, runs of cells
// written at once, blanks not written again where they already stand); driven with the same
// operations, it must show the same cells and cursor as this account of the rules.
#pragma once

#include <algorithm>
#include <cstdint>
#include <string>
#include <string_view>

#include "console/number_text.h"
#include "console/screen.h"
#include "platform/ports.h"

namespace vemra::test_support {

// Keeps a grid of cells, a cursor and a current attribute, and applies the writing rules to them
// directly. Printed text goes byte by byte through character(), which acts on a control code or
// hands the byte to glyph(); wrapping and scrolling both happen in lineEnd(). Rows and columns
// count from 1, so array indexes subtract 1.
class CellByCellScreen {
 public:
  platform::CellGrid cells = blankGrid(0x07);
  int row = 1;
  int column = 1;  // 1 to 81
  std::uint8_t attribute = 0x07;
  int rings = 0;

  void clearScreen() {
    cells = blankGrid(attribute);
    row = 1;
    column = 1;
  }

  void place(int toRow, int toColumn) {
    row = toRow;
    column = toColumn;
  }

  void printItem(std::string_view text, PrintSeparator separator) {
    // An item too long for the rest of the row starts on the next one, unless the cursor is in
    // column 1. At column 75 six cells are left: 6 characters stay, 7 move down.
    if (!text.empty() && column != 1 && std::ssize(text) > kColumns + 1 - column) {
      lineEnd();
    }
    for (const char byte : text) {
      character(static_cast<std::uint8_t>(byte));
    }
    if (separator == PrintSeparator::EndOfLine) {
      lineEnd();
    } else if (separator == PrintSeparator::NextZone) {
      const int toZone = 14 - (column - 1) % 14;
      // The cursor moves on only if a whole zone fits after the blanks: from column 43, 14 blanks
      // lead to 57, but at 57 only 24 cells are left, fewer than 28, so the line ends.
      if (kColumns + 1 - column < toZone + 14) {
        lineEnd();
      } else {
        for (int blank = 0; blank < toZone; ++blank) {
          glyph(' ');
        }
      }
    }
  }

  void tabTo(int target) {
    // Targets wrap round the row width: 81 becomes 1 and 100 becomes 20.
    target = target <= 1 ? 1 : (target - 1) % kColumns + 1;
    if (column > target) {
      lineEnd();
    }
    while (column < target) {
      glyph(' ');
    }
  }

  void printNumber(float value) { printItem(numberText(value) + " ", PrintSeparator::EndOfLine); }

  void glyph(std::uint8_t byte) {
    // The wrap waits for the next glyph, so a full row followed by a line end moves down once, not
    // twice.
    if (column == kColumns + 1) {
      lineEnd();
    }
    cells[static_cast<std::size_t>(row - 1)][static_cast<std::size_t>(column - 1)] = {byte,
                                                                                      attribute};
    ++column;
  }

  void lineEnd() {
    column = 1;
    // A cursor below the scrolling rows also scrolls them, and lands on the last of them.
    if (row >= kLastScrollingRow) {
      std::copy(cells.begin() + 1, cells.begin() + kLastScrollingRow, cells.begin());
      cells[kLastScrollingRow - 1] = blankRow(attribute);
      row = kLastScrollingRow;
    } else {
      ++row;
    }
  }

 private:
  static constexpr int kColumns = platform::kScreenColumns;

  static platform::CellRow blankRow(std::uint8_t attribute) {
    platform::CellRow blanks;
    blanks.fill({' ', attribute});
    return blanks;
  }

  static platform::CellGrid blankGrid(std::uint8_t attribute) {
    platform::CellGrid grid;
    grid.fill(blankRow(attribute));
    return grid;
  }

  void character(std::uint8_t byte) {
    switch (byte) {
      case 7:
        ++rings;
        break;
      case 9:
        // At least one blank is written, even on a tab stop: column 9 goes to 17.
        do {
          glyph(' ');
        } while ((column - 1) % 8 != 0);
        break;
      case 10:
      // Each code ends the line by itself, so 13 followed by 10 moves down twice.
      case 13:
        lineEnd();
        break;
      case 11:
        place(1, 1);
        break;
      case 12:
        // Rows below the scrolling ones keep their cells, unlike in clearScreen().
        std::fill(cells.begin(), cells.begin() + kLastScrollingRow, blankRow(attribute));
        place(1, 1);
        break;
      case 28:
        if (column < kColumns) {
          ++column;
        } else if (row < kLastScrollingRow) {
          place(row + 1, 1);
        }
        break;
      case 29:
        if (column > 1) {
          --column;
        } else if (row > 1) {
          place(row - 1, kColumns);
        }
        break;
      case 30:
        row = std::max(1, row - 1);
        break;
      case 31:
        if (row < kLastScrollingRow) {
          ++row;
        }
        break;
      default:
        glyph(byte);
        break;
    }
  }
};

}  // namespace vemra::test_support
