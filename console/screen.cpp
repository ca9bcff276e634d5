#include "console/screen.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>
#include <utility>

#include "console/failure.h"
#include "console/number_text.h"

namespace vemra {

namespace {

constexpr int kLastColumn = platform::kScreenColumns;
constexpr int kPendingWrapColumn = kLastColumn + 1;
constexpr int kBottomRow = platform::kScreenRows;
constexpr int kZoneWidth = 14;
constexpr int kTabWidth = 8;
static_assert(kLastScrollingRow == kBottomRow - 1, "the ring holds every row but the last");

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

// The codes that act instead of showing as glyphs when printed, as bits of the codes below 32.
constexpr std::uint32_t kControlCodes =
    1U << code::kBell | 1U << code::kTab | 1U << code::kLineFeed | 1U << code::kHome |
    1U << code::kFormFeed | 1U << code::kCarriageReturn | 1U << code::kCursorRight |
    1U << code::kCursorLeft | 1U << code::kCursorUp | 1U << code::kCursorDown;

constexpr bool actsAsControl(char c) {
  const auto byte = static_cast<std::uint8_t>(c);
  return byte < 32 && ((kControlCodes >> byte) & 1U) != 0;
}

void copyGlyphs(platform::Cell* cells, std::string_view glyphs, std::uint8_t attribute) {
  for (const char glyph : glyphs) {
    *cells++ = {static_cast<std::uint8_t>(glyph), attribute};
  }
}

// The cell is copied as one two-byte value, which the compiler spreads across a vector register;
// copied as a pair of bytes, it is built in memory first and the stores wait for that.
void fillCells(platform::Cell* cells, int count, platform::Cell cell) {
  static_assert(sizeof cell == sizeof(std::uint16_t));
  std::uint16_t value = 0;
  std::memcpy(&value, &cell, sizeof value);
  for (int at = 0; at < count; ++at) {
    std::memcpy(static_cast<void*>(cells + at), &value, sizeof value);
  }
}

bool belowSpace(char c) {
  return static_cast<std::uint8_t>(c) < 32;
}

std::uint8_t attributeOf(const ColourState& colours) {
  const int foreground = colours.foreground % 16;
  const int background = colours.background % 8;
  const int blink = colours.foreground >= 16 ? 0x80 : 0;
  return static_cast<std::uint8_t>(foreground | (background << 4) | blink);
}

bool inRange(std::optional<int> value, int lowest, int highest) {
  return !value || (*value >= lowest && *value <= highest);
}

void requireInRange(std::optional<int> value, int lowest, int highest) {
  if (!inRange(value, lowest, highest)) {
    throw Failure(FailureKind::IllegalFunctionCall);
  }
}

}  // namespace

// Row 25 is stored last and never moves.
std::size_t Screen::storedIndex(int row) const {
  if (row == kBottomRow) {
    return kBottomRow - 1;
  }
  const int index = firstRow_ + row - 1;
  return static_cast<std::size_t>(index < kLastScrollingRow ? index : index - kLastScrollingRow);
}

const platform::CellRow& Screen::row(int row) const {
  return rows_[storedIndex(row)];
}

platform::ScreenRows Screen::rowsInOrder() const {
  platform::ScreenRows rows{};
  for (int row = 1; row <= kBottomRow; ++row) {
    rows[row - 1] = &this->row(row);
  }
  return rows;
}

platform::CellGrid Screen::cells() const {
  platform::CellGrid grid;
  for (int row = 1; row <= kBottomRow; ++row) {
    grid[row - 1] = this->row(row);
  }
  return grid;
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
  attribute_ = attributeOf(colours_);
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

// A text that does not fit the rest of the row starts on the next one. Most texts are glyphs that
// fit the rest of the row: they go into it in one piece, which a long listing's pass needs.
void Screen::printItem(std::string_view text, PrintSeparator separator) {
  const auto size = static_cast<int>(text.size());
  if (size != 0 && column_ != 1 && size > kPendingWrapColumn - column_) {
    lineEnd();
  }
  // Some codes below 32 show as glyphs too; a text with one takes the longer way.
  if (size <= kPendingWrapColumn - column_ && std::ranges::none_of(text, belowSpace)) {
    copyGlyphs(cellsToWrite(size), text, attribute_);
    column_ += size;
  } else {
    writeText(text);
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
  writeBlanks(target - column_);
}

void Screen::printNumber(float value) {
  printItem(numberText(value) + " ", PrintSeparator::EndOfLine);
}

void Screen::writeGlyph(std::uint8_t byte) {
  if (column_ == kPendingWrapColumn) {
    lineEnd();
  }
  *cellsToWrite(1) = {byte, attribute_};
  ++column_;
}

// Runs of glyphs go into the rows a row at a time; each control code is acted on by itself.
void Screen::writeText(std::string_view text) {
  for (;;) {
    const auto glyphs =
        static_cast<std::size_t>(std::ranges::find_if(text, actsAsControl) - text.begin());
    writeGlyphRun(text.substr(0, glyphs));
    if (glyphs == text.size()) {
      return;
    }
    writeCharacter(static_cast<std::uint8_t>(text[glyphs]));
    text.remove_prefix(glyphs + 1);
  }
}

void Screen::writeGlyphRun(std::string_view glyphs) {
  while (!glyphs.empty()) {
    if (column_ == kPendingWrapColumn) {
      lineEnd();
    }
    const int fit = std::min(static_cast<int>(glyphs.size()), kPendingWrapColumn - column_);
    copyGlyphs(cellsToWrite(fit), glyphs.substr(0, static_cast<std::size_t>(fit)), attribute_);
    column_ += fit;
    glyphs.remove_prefix(static_cast<std::size_t>(fit));
  }
}

void Screen::writeBlanks(int count) {
  while (count > 0) {
    if (column_ == kPendingWrapColumn) {
      lineEnd();
    }
    const int fit = std::min(count, kPendingWrapColumn - column_);
    fillCells(cellsToWrite(fit), fit, {' ', attribute_});
    column_ += fit;
    count -= fit;
  }
}

platform::Cell* Screen::cellsToWrite(int count) {
  damage_[static_cast<std::size_t>(row_ - 1)].include({column_ - 1, column_ - 1 + count});
  return rows_[storedIndex(row_)].data() + (column_ - 1);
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
      ringBell();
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
  if (kPendingWrapColumn - column_ < columnsToZone + kZoneWidth) {
    lineEnd();
    return;
  }
  // The zone's blanks always fit the row.
  fillCells(cellsToWrite(columnsToZone), columnsToZone, {' ', attribute_});
  column_ += columnsToZone;
}

void Screen::blankRows(int firstRow, int lastRow) {
  for (int row = firstRow; row <= lastRow; ++row) {
    fillCells(rows_[storedIndex(row)].data(), platform::kScreenColumns, {' ', attribute_});
  }
  damageRows(firstRow, lastRow);
}

void Screen::damageRows(int firstRow, int lastRow) {
  std::fill(damage_.begin() + (firstRow - 1), damage_.begin() + lastRow,
            platform::ColumnSpan::wholeRow());
}

// Rows 2 to 24 move up one, by turning the ring; row 25 lies outside the scrolling area.
void Screen::scrollUp() {
  firstRow_ = (firstRow_ + 1) % kLastScrollingRow;
  damageRows(1, kLastScrollingRow);
  blankRows(kLastScrollingRow, kLastScrollingRow);
  ++scrollCount_;
}

bool printActsAsControl(char byte) {
  return actsAsControl(byte);
}

}  // namespace vemra
