// The screen model fed arbitrary operations, each checked against what the screen should then
// show. From the cells and cursor before an operation the checks work out the picture after it
// for glyphs and blanks written at the cursor (the fit check, the wrap at column 80 and the scroll
// of rows 1 to 24 below row 24 included), line ends, zones, tabs, numbers, clears, the cursor and
// colour settings and each control code printed alone; a text of glyphs and control codes mixed
// must keep the cursor on the screen and ring the bell once for each code 7. After every operation
// each cell that changed lies in its row's damage, and a scroll damages rows 1 to 24 whole.
#include <fuzzer/FuzzedDataProvider.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

#include "console/failure.h"
#include "console/number_text.h"
#include "console/screen.h"
#include "fuzz/fuzz_check.h"

namespace {

using vemra::PrintSeparator;
using vemra::Screen;
using vemra::fuzz::require;
using vemra::platform::Cell;
using vemra::platform::CellGrid;
constexpr int kRows = vemra::platform::kScreenRows;
constexpr int kColumns = vemra::platform::kScreenColumns;
constexpr int kLastScrollingRow = vemra::kLastScrollingRow;

// What the screen should show: its cells and where its cursor stands.
struct Picture {
  CellGrid cells;
  int row;
  int column;
  std::uint8_t attribute;

  static Picture of(const Screen& screen) {
    return {screen.cells(), screen.cursorRow(), screen.cursorColumn(), screen.attribute()};
  }

  Cell& at(int atRow, int atColumn) {
    return cells[static_cast<std::size_t>(atRow - 1)][static_cast<std::size_t>(atColumn - 1)];
  }

  // Column 1 of the next row; below row 23, rows 2 to 24 move up one and row 24 is blanked.
  void lineEnd() {
    column = 1;
    if (row < kLastScrollingRow) {
      ++row;
      return;
    }
    std::copy(cells.begin() + 1, cells.begin() + kLastScrollingRow, cells.begin());
    cells[kLastScrollingRow - 1].fill({' ', attribute});
    row = kLastScrollingRow;
  }

  void glyph(char byte) {
    if (column == kColumns + 1) {
      lineEnd();
    }
    at(row, column) = {static_cast<std::uint8_t>(byte), attribute};
    ++column;
  }

  // A text of glyphs: on the next row when it does not fit the rest of this one.
  void glyphText(const std::string& text) {
    if (!text.empty() && column != 1 && std::ssize(text) > kColumns + 1 - column) {
      lineEnd();
    }
    for (const char byte : text) {
      glyph(byte);
    }
  }

  void blanksTo(int target) {
    while (column < target) {
      glyph(' ');
    }
  }

  bool shownBy(const Screen& screen) const {
    return screen.cells() == cells && screen.cursorRow() == row && screen.cursorColumn() == column;
  }
};

// A bool drawn first decides whether the argument is left out. Once the input is used up the bool
// comes as false and the number as the least of its range.
std::optional<int> maybeValue(FuzzedDataProvider& input, int least, int most) {
  if (input.ConsumeBool()) {
    return std::nullopt;
  }
  return input.ConsumeIntegralInRange(least, most);
}

void setColour(Screen& screen, FuzzedDataProvider& input) {
  const auto foreground = maybeValue(input, -2, 33);
  const auto background = maybeValue(input, -2, 17);
  const auto border = maybeValue(input, -2, 17);
  const vemra::ColourState before = screen.colours();
  try {
    screen.setColor(foreground, background, border);
  } catch (const vemra::Failure& failure) {
    require(failure.kind() == vemra::FailureKind::IllegalFunctionCall,
            "a refused colour is an illegal function call");
    const vemra::ColourState& after = screen.colours();
    require(after.foreground == before.foreground && after.background == before.background &&
                after.border == before.border,
            "a refused colour changes nothing");
    return;
  }
  const vemra::ColourState& after = screen.colours();
  require(after.foreground == foreground.value_or(before.foreground) &&
              after.background == background.value_or(before.background) &&
              after.border == border.value_or(before.border),
          "an accepted colour takes the values given");
  const int blink = after.foreground >= 16 ? 0x80 : 0;
  require(screen.attribute() == (after.foreground % 16 | (after.background % 8) << 4 | blink),
          "the attribute is foreground mod 16, background mod 8 and the blink from 16 on");
}

void moveCursor(Screen& screen, FuzzedDataProvider& input, Picture& expected) {
  const auto row = maybeValue(input, -1, kRows + 2);
  const auto column = maybeValue(input, -1, kColumns + 3);
  try {
    screen.moveCursor(row, column);
  } catch (const vemra::Failure& failure) {
    require(failure.kind() == vemra::FailureKind::IllegalFunctionCall,
            "a refused cursor move is an illegal function call");
    return;
  }
  expected.row = row.value_or(expected.row);
  expected.column = column.value_or(expected.column);
}

bool actsAsControl(char c) {
  const auto byte = static_cast<std::uint8_t>(c);
  return byte == 7 || (byte >= 9 && byte <= 13) || (byte >= 28 && byte <= 31);
}

void separatorAfter(PrintSeparator separator, Picture& expected) {
  if (separator == PrintSeparator::EndOfLine) {
    expected.lineEnd();
  } else if (separator == PrintSeparator::NextZone) {
    // The next zone start, when a whole zone of 14 still fits after it.
    const int toZone = 14 - (expected.column - 1) % 14;
    if (kColumns + 1 - expected.column < toZone + 14) {
      expected.lineEnd();
    } else {
      expected.blanksTo(expected.column + toZone);
    }
  }
}

// A control code printed alone: the fit check moves on from column 81 first.
void controlCodeAlone(char code, Picture& expected, std::uint64_t& bells) {
  if (expected.column == kColumns + 1) {
    expected.lineEnd();
  }
  switch (code) {
    case 7:
      ++bells;
      break;
    case 9:
      do {
        expected.glyph(' ');
      } while ((expected.column - 1) % 8 != 0);
      break;
    case 12:
      for (int row = 1; row <= kLastScrollingRow; ++row) {
        expected.cells[static_cast<std::size_t>(row - 1)].fill({' ', expected.attribute});
      }
      [[fallthrough]];
    case 11:
      expected.row = 1;
      expected.column = 1;
      break;
    case 28:
      if (expected.column < kColumns) {
        ++expected.column;
      } else if (expected.row < kLastScrollingRow) {
        expected.row += 1;
        expected.column = 1;
      }
      break;
    case 29:
      if (expected.column > 1) {
        --expected.column;
      } else if (expected.row > 1) {
        expected.row -= 1;
        expected.column = kColumns;
      }
      break;
    case 30:
      expected.row = std::max(1, expected.row - 1);
      break;
    case 31:
      if (expected.row < kLastScrollingRow) {
        ++expected.row;
      }
      break;
    default:  // 10 and 13
      expected.lineEnd();
      break;
  }
}

PrintSeparator anySeparator(FuzzedDataProvider& input) {
  return input.PickValueInArray(
      {PrintSeparator::Stay, PrintSeparator::NextZone, PrintSeparator::EndOfLine});
}

// Every cell that differs from `before` lies in its row's damage; a scroll damages rows 1 to 24.
void requireDamageCovers(const Screen& screen, const CellGrid& before, bool scrolled) {
  const CellGrid after = screen.cells();
  for (std::size_t row = 0; row < after.size(); ++row) {
    const vemra::platform::ColumnSpan span = screen.damage()[row];
    for (std::size_t column = 0; column < after[row].size(); ++column) {
      if (after[row][column] != before[row][column]) {
        require(span.from <= static_cast<int>(column) && static_cast<int>(column) < span.to,
                "every changed cell lies in its row's damage");
      }
    }
    if (scrolled && row < kLastScrollingRow) {
      require(span == vemra::platform::ColumnSpan::wholeRow(), "a scroll damages rows 1 to 24");
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  FuzzedDataProvider input(data, size);
  std::uint64_t bells = 0;
  Screen screen;
  Picture expected = Picture::of(screen);

  while (input.remaining_bytes() > 0) {
    screen.clearDamage();
    const CellGrid before = screen.cells();
    const std::uint64_t scrollsBefore = screen.scrollCount();
    bool exact = true;
    switch (input.ConsumeIntegralInRange(0, 10)) {
      case 0:
        screen.clearScreen();
        for (vemra::platform::CellRow& row : expected.cells) {
          row.fill({' ', expected.attribute});
        }
        expected.row = 1;
        expected.column = 1;
        break;
      case 1:
        setColour(screen, input);
        expected.attribute = screen.attribute();
        break;
      case 2:
        moveCursor(screen, input, expected);
        break;
      case 3:
        expected.row = input.ConsumeIntegralInRange(1, kRows);
        expected.column = input.ConsumeIntegralInRange(1, kColumns + 1);
        screen.placeCursor(expected.row, expected.column);
        break;
      case 4: {
        std::string text = input.ConsumeRandomLengthString(200);
        std::erase_if(text, actsAsControl);
        const PrintSeparator separator = anySeparator(input);
        screen.printItem(text, separator);
        expected.glyphText(text);
        separatorAfter(separator, expected);
        break;
      }
      case 5: {
        const int column = input.ConsumeIntegral<int>();
        screen.tabTo(column);
        const int target = column <= 1 ? 1 : (column - 1) % kColumns + 1;
        if (expected.column > target) {
          expected.lineEnd();
        }
        expected.blanksTo(target);
        break;
      }
      case 6: {
        const auto value = input.ConsumeFloatingPoint<float>();
        screen.printNumber(value);
        expected.glyphText(vemra::numberText(value) + " ");
        expected.lineEnd();
        break;
      }
      case 7: {
        const auto byte = input.ConsumeIntegral<char>();
        screen.writeGlyph(static_cast<std::uint8_t>(byte));
        expected.glyph(byte);
        break;
      }
      case 8:
        screen.lineEnd();
        expected.lineEnd();
        break;
      case 9: {
        const char code = input.PickValueInArray({7, 9, 10, 11, 12, 13, 28, 29, 30, 31});
        screen.printItem(std::string(1, code), PrintSeparator::Stay);
        controlCodeAlone(code, expected, bells);
        break;
      }
      default: {
        const std::string text = input.ConsumeRandomLengthString(200);
        bells += static_cast<std::uint64_t>(std::ranges::count(text, '\a'));
        screen.printItem(text, anySeparator(input));
        exact = false;
        break;
      }
    }
    require(screen.cursorRow() >= 1 && screen.cursorRow() <= kRows, "the cursor's row is 1 to 25");
    require(screen.cursorColumn() >= 1 && screen.cursorColumn() <= kColumns + 1,
            "the cursor's column is 1 to 81");
    require(screen.bellCount() == bells, "every code 7 printed rings the bell once");
    require(!exact || expected.shownBy(screen), "the screen shows what the operation wrote");
    requireDamageCovers(screen, before, screen.scrollCount() != scrollsBefore);
    if (!exact) {
      expected = Picture::of(screen);
    }
  }
  return 0;
}
