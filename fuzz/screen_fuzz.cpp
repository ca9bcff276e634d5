// The screen model fed arbitrary operations. The cursor stays on the screen (column 81 only as the
// pending wrap); a refused colour or cursor move changes nothing and an accepted one takes
// exactly the values given; a cleared screen is blank; every code 7 printed rings the bell once;
// and a text of glyphs printed as a run gives the cells of its glyphs written one by one.
#include <fuzzer/FuzzedDataProvider.h>

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

#include "console/failure.h"
#include "console/screen.h"
#include "fuzz/fuzz_check.h"

namespace {

using vemra::Screen;
using vemra::fuzz::require;
constexpr int kRows = vemra::platform::kScreenRows;
constexpr int kColumns = vemra::platform::kScreenColumns;

class CountingBell : public vemra::ScreenBell {
 public:
  void ring() override { ++rings; }
  int rings = 0;
};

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

bool sameCursor(const Screen& a, const Screen& b) {
  return a.cursorRow() == b.cursorRow() && a.cursorColumn() == b.cursorColumn();
}

bool sameColours(const vemra::ColourState& a, const vemra::ColourState& b) {
  return a.foreground == b.foreground && a.background == b.background && a.border == b.border;
}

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
    if (byte == 7 || (byte >= 9 && byte <= 13) || (byte >= 28 && byte <= 31)) {
      return true;
    }
  }
  return false;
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
    require(sameColours(screen.colours(), before), "a refused colour changes nothing");
    return;
  }
  const vemra::ColourState& after = screen.colours();
  require(after.foreground == foreground.value_or(before.foreground) &&
              after.background == background.value_or(before.background) &&
              after.border == border.value_or(before.border),
          "an accepted colour takes the values given");
}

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
  require(screen.cursorRow() == row.value_or(rowBefore) &&
              screen.cursorColumn() == column.value_or(columnBefore),
          "an accepted cursor move goes where it was told");
}

void printText(Screen& screen, FuzzedDataProvider& input, int& bellsExpected) {
  const std::string text = input.ConsumeRandomLengthString(200);
  const auto separator =
      input.PickValueInArray({vemra::PrintSeparator::Stay, vemra::PrintSeparator::NextZone,
                              vemra::PrintSeparator::EndOfLine});
  for (const char c : text) {
    bellsExpected += c == 7 ? 1 : 0;
  }
  if (hasControlCode(text) || separator != vemra::PrintSeparator::Stay) {
    screen.printItem(text, separator);
    return;
  }
  Screen oneByOne = screen;
  screen.printItem(text, separator);
  // The fit check: a text that does not fit the rest of the row starts on the next one.
  const int columnsLeft = kColumns + 1 - oneByOne.cursorColumn();
  if (!text.empty() && oneByOne.cursorColumn() != 1 && std::ssize(text) > columnsLeft) {
    oneByOne.lineEnd();
  }
  for (const char c : text) {
    oneByOne.writeGlyph(static_cast<std::uint8_t>(c));
  }
  require(sameCells(screen, oneByOne) && sameCursor(screen, oneByOne),
          "a run of glyphs gives the cells of its glyphs written one by one");
}

void clearScreen(Screen& screen) {
  screen.clearScreen();
  require(screen.cursorRow() == 1 && screen.cursorColumn() == 1, "a clear homes the cursor");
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
  CountingBell bell;
  int bellsExpected = 0;
  Screen screen(bell);

  while (input.remaining_bytes() > 0) {
    switch (input.ConsumeIntegralInRange(0, 8)) {
      case 0:
        clearScreen(screen);
        break;
      case 1:
        setColour(screen, input);
        break;
      case 2:
        moveCursor(screen, input);
        break;
      case 3: {
        const int row = input.ConsumeIntegralInRange(1, kRows);
        screen.placeCursor(row, input.ConsumeIntegralInRange(1, kColumns + 1));
        break;
      }
      case 4:
        printText(screen, input, bellsExpected);
        break;
      case 5:
        screen.tabTo(input.ConsumeIntegral<int>());
        break;
      case 6:
        screen.printNumber(input.ConsumeFloatingPoint<float>());
        break;
      case 7:
        screen.writeGlyph(input.ConsumeIntegral<std::uint8_t>());
        break;
      default:
        screen.lineEnd();
        break;
    }
    require(screen.cursorRow() >= 1 && screen.cursorRow() <= kRows, "the cursor's row is 1 to 25");
    require(screen.cursorColumn() >= 1 && screen.cursorColumn() <= kColumns + 1,
            "the cursor's column is 1 to 81");
    require(bell.rings == bellsExpected, "every code 7 printed rings the bell once");
  }
  return 0;
}
