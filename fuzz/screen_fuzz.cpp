// The screen model fed arbitrary operations. The cursor stays on the screen (column 81 only as the
// pending wrap); a refused colour or cursor move changes nothing and an accepted one takes
// exactly the values given; a cleared screen is blank; every code 7 printed rings the bell once;
// a text of glyphs printed as a run gives the cells of its glyphs written one by one; and after
// every operation the screen shows the cells and cursor of the plain account of its rules.
#include <fuzzer/FuzzedDataProvider.h>

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

#include "console/failure.h"
#include "console/screen.h"
#include "fuzz/fuzz_check.h"
#include "tests/support/cell_by_cell_screen.h"

namespace {

using vemra::Screen;
using vemra::fuzz::require;
constexpr int kRows = vemra::platform::kScreenRows;
constexpr int kColumns = vemra::platform::kScreenColumns;

// Cells are read through cellAt, with rows and columns counted from 1, and the first difference
// ends the comparison. The cursor is no part of it, so printText asks sameCursor as well.
bool sameCells(const Screen& a, const Screen& b) {
  for (int row = 1; row <= kRows; ++row) {
    for (int column = 1; column <= kColumns; ++column) {
      if (!(a.cellAt(row, column) == b.cellAt(row, column))) {
        return false;
      }
    }
  }
  return true;
}

// Column 81 of one row and column 1 of the next count as different cursors, so a wrap carried out
// too early is noticed even where the cells agree.
bool sameCursor(const Screen& a, const Screen& b) {
  return a.cursorRow() == b.cursorRow() && a.cursorColumn() == b.cursorColumn();
}

bool sameColours(const vemra::ColourState& a, const vemra::ColourState& b) {
  return a.foreground == b.foreground && a.background == b.background && a.border == b.border;
}

// A bool drawn first decides whether the argument is left out. Once the input is used up the bool
// comes as false and the number as the least of its range.
std::optional<int> maybeValue(FuzzedDataProvider& input, int least, int most) {
  if (input.ConsumeBool()) {
    return std::nullopt;
  }
  return input.ConsumeIntegralInRange(least, most);
}

// Codes that act when printed instead of showing as glyphs.
bool hasControlCode(const std::string& text) {
  for (const char c : text) {
    const auto byte = static_cast<std::uint8_t>(c);
    // Every other code counts as a glyph, 0, 8, 27 and 127 among them, so texts holding those
    // still go through the glyph-by-glyph comparison in printText.
    if (byte == 7 || (byte >= 9 && byte <= 13) || (byte >= 28 && byte <= 31)) {
      return true;
    }
  }
  return false;
}

// The screen decides which values it refuses; this holds it to the rule for whichever answer it
// gives, so no list of legal colours is kept here.
void setColour(Screen& screen, FuzzedDataProvider& input) {
  const auto foreground = maybeValue(input, -2, 33);
  const auto background = maybeValue(input, -2, 17);
  const auto border = maybeValue(input, -2, 17);
  // A copy, because setColor may change the screen's own state and the checks after it need the
  // old values.
  const vemra::ColourState before = screen.colours();
  try {
    screen.setColor(foreground, background, border);
  } catch (const vemra::Failure& failure) {
    require(failure.kind() == vemra::FailureKind::IllegalFunctionCall,
            "a refused colour is an illegal function call");
    require(sameColours(screen.colours(), before), "a refused colour changes nothing");
    return;
  }
  const vemra::ColourState& after = screen.colours();
  // An argument left out keeps its old value: with foreground 7 before and only background 1
  // given, the result must be 7 on 1 with the border as it was.
  require(after.foreground == foreground.value_or(before.foreground) &&
              after.background == background.value_or(before.background) &&
              after.border == border.value_or(before.border),
          "an accepted colour takes the values given");
}

// The ranges run past both edges, rows -1 to 27 and columns -1 to 83, so refused moves come up as
// well as accepted ones.
void moveCursor(Screen& screen, FuzzedDataProvider& input) {
  const auto row = maybeValue(input, -1, kRows + 2);
  const auto column = maybeValue(input, -1, kColumns + 3);
  const int rowBefore = screen.cursorRow();
  const int columnBefore = screen.cursorColumn();
  try {
    screen.moveCursor(row, column);
  } catch (const vemra::Failure& failure) {
    require(failure.kind() == vemra::FailureKind::IllegalFunctionCall,
            "a refused cursor move is an illegal function call");
    require(screen.cursorRow() == rowBefore && screen.cursorColumn() == columnBefore,
            "a refused cursor move changes nothing");
    return;
  }
  // A column left out must stay as it was even at 81, so moving only the row may not settle a
  // pending wrap.
  require(screen.cursorRow() == row.value_or(rowBefore) &&
              screen.cursorColumn() == column.value_or(columnBefore),
          "an accepted cursor move goes where it was told");
}

// Handed back so that the caller prints the very same item on the plain account; drawing again
// from the input would give different bytes.
struct PrintedText {
  std::string text;
  vemra::PrintSeparator separator;
};

PrintedText printText(Screen& screen, FuzzedDataProvider& input, int& bellsExpected) {
  const std::string text = input.ConsumeRandomLengthString(200);
  const auto separator =
      input.PickValueInArray({vemra::PrintSeparator::Stay, vemra::PrintSeparator::NextZone,
                              vemra::PrintSeparator::EndOfLine});
  // The count runs over the whole input, since the caller compares it with the screen's total
  // after each operation.
  for (const char c : text) {
    bellsExpected += c == 7 ? 1 : 0;
  }
  // Writing glyphs has no counterpart for a control code's action or a separator, so these items
  // are checked only against the plain account.
  if (hasControlCode(text) || separator != vemra::PrintSeparator::Stay) {
    screen.printItem(text, separator);
    return {text, separator};
  }
  // Copied before printing, so that both screens start from the same cells, cursor and colours.
  Screen oneByOne = screen;
  screen.printItem(text, separator);
  // The fit check: a text that does not fit the rest of the row starts on the next one.
  const int columnsLeft = kColumns + 1 - oneByOne.cursorColumn();
  // From column 75 there are 81 - 75 = 6 columns left: six characters stay, seven move down. At
  // column 81 none are left, so any text moves; from column 1 even a text longer than a row stays.
  if (!text.empty() && oneByOne.cursorColumn() != 1 && std::ssize(text) > columnsLeft) {
    oneByOne.lineEnd();
  }
  for (const char c : text) {
    oneByOne.writeGlyph(static_cast<std::uint8_t>(c));
  }
  require(sameCells(screen, oneByOne) && sameCursor(screen, oneByOne),
          "a run of glyphs gives the cells of its glyphs written one by one");
  return {text, separator};
}

void clearScreen(Screen& screen) {
  screen.clearScreen();
  require(screen.cursorRow() == 1 && screen.cursorColumn() == 1, "a clear homes the cursor");
  // Blank means a space in the attribute in force, not in a fixed colour.
  const vemra::platform::Cell blank{' ', screen.attribute()};
  for (int row = 1; row <= kRows; ++row) {
    for (int column = 1; column <= kColumns; ++column) {
      require(screen.cellAt(row, column) == blank, "a cleared screen is blank");
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  FuzzedDataProvider input(data, size);
  int bellsExpected = 0;
  Screen screen;
  vemra::test_support::CellByCellScreen plain;

  // The choice of operation takes at least one byte each time round, so the loop ends.
  while (input.remaining_bytes() > 0) {
    switch (input.ConsumeIntegralInRange(0, 8)) {
      case 0:
        clearScreen(screen);
        plain.clearScreen();
        break;
      case 1:
        setColour(screen, input);
        // The attribute is taken over from the screen, so that cells written later can be
        // compared; setColour has already checked the colours.
        plain.attribute = screen.attribute();
        break;
      case 2:
        moveCursor(screen, input);
        // After a refused move this puts the plain cursor where it already was.
        plain.place(screen.cursorRow(), screen.cursorColumn());
        break;
      case 3: {
        const int row = input.ConsumeIntegralInRange(1, kRows);
        const int column = input.ConsumeIntegralInRange(1, kColumns + 1);
        screen.placeCursor(row, column);
        plain.place(row, column);
        break;
      }
      case 4: {
        const PrintedText printed = printText(screen, input, bellsExpected);
        plain.printItem(printed.text, printed.separator);
        break;
      }
      case 5: {
        // Any int may come, negative or far past the last column, and no failure is caught here,
        // so tabTo has to accept them all.
        const int column = input.ConsumeIntegral<int>();
        screen.tabTo(column);
        plain.tabTo(column);
        break;
      }
      case 6: {
        const auto value = input.ConsumeFloatingPoint<float>();
        screen.printNumber(value);
        plain.printNumber(value);
        break;
      }
      case 7: {
        // Code 7 may come here too, but bellsExpected stays as it is: written as a glyph, it must
        // not ring.
        const auto byte = input.ConsumeIntegral<std::uint8_t>();
        screen.writeGlyph(byte);
        plain.glyph(byte);
        break;
      }
      default:
        screen.lineEnd();
        plain.lineEnd();
        break;
    }
    require(screen.cursorRow() >= 1 && screen.cursorRow() <= kRows, "the cursor's row is 1 to 25");
    require(screen.cursorColumn() >= 1 && screen.cursorColumn() <= kColumns + 1,
            "the cursor's column is 1 to 81");
    require(screen.bellCount() == static_cast<std::uint64_t>(bellsExpected),
            "every code 7 printed rings the bell once");
    // Checked after each operation rather than at the end, so a difference is caught at the step
    // that made it, before a clear or scrolling can remove it.
    require(screen.cells() == plain.cells && screen.cursorRow() == plain.row &&
                screen.cursorColumn() == plain.column,
            "the screen shows the cells and cursor of the rules carried out cell by cell");
  }
  return 0;
}
