#include "console/screen.h"

#include <algorithm>
#include <utility>

#include "console/failure.h"
#include "console/number_text.h"

namespace vemra {

namespace {

constexpr int kLastColumn = platform::kScreenColumns;
constexpr int kPendingWrapColumn = kLastColumn + 1;
constexpr int kLastScrollingRow = 24;
constexpr int kBottomRow = platform::kScreenRows;
constexpr int kZoneWidth = 14;
constexpr int kTabWidth = 8;

namespace code {
constexpr std::uint8_t kBell = 7;
constexpr std::uint8_t kTab = 9;
constexpr std::uint8_t kLineFeed = 10;
constexpr std::uint8_t kHome = 11;
constexpr std::uint8_t kFormFeed = 12;
constexpr std::uint8_t kCarriageReturn = 13;
constexpr std::uint8_t kCursorRight = 28;
constexpr std::uint8_t kCursorLeft = 29;
constexpr std::uint8_t kCursorUp = 30;
constexpr std::uint8_t kCursorDown = 31;
}  // namespace code

bool inRange(std::optional<int> value, int lowest, int highest) {
  return !value || (*value >= lowest && *value <= highest);
}

void requireInRange(std::optional<int> value, int lowest, int highest) {
  if (!inRange(value, lowest, highest)) {
    throw Failure(FailureKind::IllegalFunctionCall);
  }
}

}  // namespace

Screen::Screen(std::function<void()> ringBell) : ringBell_(std::move(ringBell)) {}

std::uint8_t Screen::attribute() const {
  const int foreground = colours_.foreground % 16;
  const int background = colours_.background % 8;
  const int blink = colours_.foreground >= 16 ? 0x80 : 0;
  return static_cast<std::uint8_t>(foreground | (background << 4) | blink);
}

void Screen::clearScreen() {
  blankRows(1, kBottomRow);
  row_ = 1;
  column_ = 1;
}

void Screen::setColor(std::optional<int> foreground, std::optional<int> background,
                      std::optional<int> border) {
  if (!foreground && !background && !border) {
    throw Failure(FailureKind::IllegalFunctionCall);
  }
  requireInRange(foreground, 0, 31);
  requireInRange(background, 0, 15);
  requireInRange(border, 0, 15);
  colours_.foreground = foreground.value_or(colours_.foreground);
  colours_.background = background.value_or(colours_.background);
  colours_.border = border.value_or(colours_.border);
}

void Screen::moveCursor(std::optional<int> row, std::optional<int> column) {
  requireInRange(row, 1, kBottomRow);
  requireInRange(column, 1, kLastColumn);
  row_ = row.value_or(row_);
  column_ = column.value_or(column_);
}

void Screen::placeCursor(int row, int column) {
  row_ = row;
  column_ = column;
}

void Screen::printItem(std::string_view text, PrintSeparator separator) {
  const int columnsLeft = kPendingWrapColumn - column_;
  if (!text.empty() && column_ != 1 && std::ssize(text) > columnsLeft) {
    lineEnd();
  }
  for (char character : text) {
    writeCharacter(static_cast<std::uint8_t>(character));
  }
  switch (separator) {
    case PrintSeparator::Stay:
      break;
    case PrintSeparator::EndOfLine:
      lineEnd();
      break;
    case PrintSeparator::NextZone:
      advanceToNextZone();
      break;
  }
}

void Screen::tabTo(int column) {
  const int target = column <= 1 ? 1 : (column - 1) % kLastColumn + 1;
  if (column_ > target) {
    lineEnd();
  }
  while (column_ < target) {
    writeGlyph(' ');
  }
}

void Screen::printNumber(float value) {
  printItem(numberText(value) + " ", PrintSeparator::EndOfLine);
}

void Screen::writeGlyph(std::uint8_t byte) {
  if (column_ == kPendingWrapColumn) {
    lineEnd();
  }
  cells_[row_ - 1][column_ - 1] = {byte, attribute()};
  ++column_;
}

void Screen::lineEnd() {
  column_ = 1;
  if (row_ >= kLastScrollingRow) {
    scrollUp();
    row_ = kLastScrollingRow;
  } else {
    ++row_;
  }
}

void Screen::writeCharacter(std::uint8_t byte) {
  switch (byte) {
    case code::kBell:
      ringBell_();
      break;
    case code::kTab:
      writeTab();
      break;
    case code::kLineFeed:
    case code::kCarriageReturn:
      lineEnd();
      break;
    case code::kHome:
      row_ = 1;
      column_ = 1;
      break;
    case code::kFormFeed:
      blankRows(1, kLastScrollingRow);
      row_ = 1;
      column_ = 1;
      break;
    case code::kCursorRight:
      cursorRight();
      break;
    case code::kCursorLeft:
      cursorLeft();
      break;
    case code::kCursorUp:
      row_ = std::max(1, row_ - 1);
      break;
    case code::kCursorDown:
      if (row_ < kLastScrollingRow) {
        ++row_;
      }
      break;
    default:
      writeGlyph(byte);
      break;
  }
}

// Blanks up to the next tab column (9, 17, ..., 81); always at least one.
void Screen::writeTab() {
  do {
    writeGlyph(' ');
  } while ((column_ - 1) % kTabWidth != 0);
}

// Column 81 counts as the end of the row, like column 80.
void Screen::cursorRight() {
  if (column_ < kLastColumn) {
    ++column_;
  } else if (row_ < kLastScrollingRow) {
    ++row_;
    column_ = 1;
  }
}

void Screen::cursorLeft() {
  if (column_ > 1) {
    --column_;
  } else if (row_ > 1) {
    --row_;
    column_ = kLastColumn;
  }
}

// Moves to the next zone start when a whole zone still fits after it, otherwise to a new row.
void Screen::advanceToNextZone() {
  const int columnsToZone = kZoneWidth - (column_ - 1) % kZoneWidth;
  const int columnsLeft = kPendingWrapColumn - column_;
  if (columnsLeft < columnsToZone + kZoneWidth) {
    lineEnd();
    return;
  }
  for (int i = 0; i < columnsToZone; ++i) {
    writeGlyph(' ');
  }
}

void Screen::blankRows(int firstRow, int lastRow) {
  const platform::Cell blank{' ', attribute()};
  for (int row = firstRow; row <= lastRow; ++row) {
    cells_[row - 1].fill(blank);
  }
}

// Rows 2 to 24 move up one; row 25 lies outside the scrolling area.
void Screen::scrollUp() {
  std::move(cells_.begin() + 1, cells_.begin() + kLastScrollingRow, cells_.begin());
  blankRows(kLastScrollingRow, kLastScrollingRow);
  ++scrollCount_;
}

}  // namespace vemra
