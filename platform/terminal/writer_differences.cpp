// The writer's frame: the damaged cells that differ from what the terminal shows, as few bytes as
// draw them (blanks to a row's end erased, short runs bridged, the last cell kept from
// scrolling), the border around the screen, the cursor and its mark, and the program's own blink.
#include <algorithm>

#include "platform/terminal/terminal_writer.h"

namespace vemra::platform {

void TerminalWriter::noteBlinking(int row, bool blinking) {
  const std::uint32_t bit = 1U << row;
  blinkingRows_ = blinking ? blinkingRows_ | bit : blinkingRows_ & ~bit;
}

TerminalWriter::ShownCell TerminalWriter::cellFor(const Cell& cell, bool blinkOn) const {
  const bool blank = softBlink_ && !blinkOn && blinks(cell);
  return {blank ? static_cast<std::uint8_t>(' ') : cell.glyph, colours_.of(cell.attribute)};
}

TerminalWriter::ShownCell TerminalWriter::shownAt(int row, int column) const {
  return cellFor(cells_[static_cast<std::size_t>(row)][static_cast<std::size_t>(column)],
                 blinkOnShown_);
}

bool TerminalWriter::erasesInColour() const {
  return description_->traits().erasesInColour && !description_->strings().clearToLineEnd.empty();
}

// The damaged cells that differ from what the terminal shows, or every cell when that is not
// known; and where the program blinks, the rows with blinking cells when the blink phase changed.
// `blinkOn` shows blinking cells in their colours, else as blanks.
void TerminalWriter::composeScreen(const ScreenView& view, bool blinkOn) {
  noticeShown_ = false;
  const bool everything = !known_;
  if (everything) {
    clearTerminal();
  }
  const bool phaseChanged = softBlink_ && blinkOn != blinkOnShown_;
  if (everything) {
    blinkingRows_ &= (1U << shownRows()) - 1;
  }
  for (int row = 0; row < kScreenRows; ++row) {
    const CellRow& cells = view.row(row);
    if (row >= shownRows()) {
      copySpan(row, cells, view.damage[static_cast<std::size_t>(row)]);
      continue;
    }
    ColumnSpan span =
        everything ? ColumnSpan::wholeRow() : view.damage[static_cast<std::size_t>(row)];
    if (softBlink_ && !span.empty()) {
      noteBlinking(row, std::ranges::any_of(cells, blinks));
    }
    if (phaseChanged && blinksIn(row)) {
      span = ColumnSpan::wholeRow();
    }
    drawSpan(row, cells, span, blinkOn, everything);
  }
  if (everything || state_.border != view.border) {
    composeBorder(view.border);
  }
  state_ = {view.cursorRow, view.cursorColumn, view.cursorMark, view.border};
  known_ = true;
  blinkOnShown_ = blinkOn;
}

// The cells of a row's span that differ from what the terminal shows (after a clear, a blank in
// its own colours); blanks that run to the row's end in one style, erased. The span then is what
// the terminal shows.
void TerminalWriter::drawSpan(int row, const CellRow& cells, ColumnSpan span, bool blinkOn,
                              bool cleared) {
  const auto wanted = [&](int column) {
    return cellFor(cells[static_cast<std::size_t>(column)], blinkOn);
  };
  const auto differs = [&](int column) {
    return (cleared ? ShownCell{} : shownAt(row, column)) != wanted(column);
  };
  ColumnSpan change = span;
  while (!change.empty() && !differs(change.from)) {
    ++change.from;
  }
  while (!change.empty() && !differs(change.to - 1)) {
    --change.to;
  }
  const int blanksFrom =
      change.to == kScreenColumns ? erasableEnd(cells, change.from, blinkOn) : change.to;
  for (int column = change.from; column < blanksFrom; ++column) {
    if (differs(column)) {
      bridgeTo(row, column, cells, blinkOn);
      drawCell(row, column, wanted(column), column > 0 ? wanted(column - 1) : ShownCell{});
    }
  }
  if (blanksFrom < change.to) {
    bridgeTo(row, blanksFrom, cells, blinkOn);
    pen_.moveTo(out_, row, blanksFrom);
    pen_.setStyle(out_, wanted(blanksFrom).style);
    description_->append(out_, description_->strings().clearToLineEnd);
  }
  copySpan(row, cells, span);
}

void TerminalWriter::copySpan(int row, const CellRow& cells, ColumnSpan span) {
  CellRow& drawn = cells_[static_cast<std::size_t>(row)];
  if (!span.empty() && &cells != &drawn) {
    std::copy(cells.begin() + span.from, cells.begin() + span.to, drawn.begin() + span.from);
  }
}

// Where the row's last run of blanks in one plain style begins, when erasing to the end of the
// line paints them (the terminal erases in the colours in force and the screen reaches its right
// edge) and the run is long enough to be worth it; else the row's end.
int TerminalWriter::erasableEnd(const CellRow& cells, int from, bool blinkOn) const {
  constexpr int kShortestErased = 6;
  if (!erasesInColour() || columns_ != kScreenColumns) {
    return kScreenColumns;
  }
  const auto erasable = [&](int column, const TerminalStyle& style) {
    const ShownCell cell = cellFor(cells[static_cast<std::size_t>(column)], blinkOn);
    return glyphBytes_[cell.glyph] == " " && !lineDrawing_[cell.glyph] && cell.style == style;
  };
  const TerminalStyle style = cellFor(cells[kScreenColumns - 1], blinkOn).style;
  if (style.bold || style.blink || style.reverse) {
    return kScreenColumns;
  }
  int start = kScreenColumns;
  while (start > from && erasable(start - 1, style)) {
    --start;
  }
  return kScreenColumns - start >= kShortestErased ? start : kScreenColumns;
}

// Beside and below the screen, the border colour; after a clear, a border in the terminal's own
// colours is there already. Blanks are written as far as an ordinary terminal reaches: they show
// on every terminal and in what a multiplexer copies from its pane. Beyond that the rest of a huge
// terminal is erased in the border colour, so that the output does not grow with its size.
void TerminalWriter::composeBorder(std::uint8_t border) {
  constexpr int kWrittenRows = 100;
  constexpr int kWrittenColumns = 300;
  const ShownCell blank{' ', colours_.border(border)};
  if (!known_ && blank.style == TerminalStyle{}) {
    return;
  }
  const int rows = std::min(lines_, kWrittenRows);
  const int columns = std::min(columns_, kWrittenColumns);
  for (int row = 0; row < rows; ++row) {
    for (int column = row < kScreenRows ? kScreenColumns : 0; column < columns; ++column) {
      drawCell(row, column, blank, blank);
    }
  }
  if (!erasesInColour()) {
    return;
  }
  for (int row = 0; row < rows && columns < columns_; ++row) {
    pen_.moveTo(out_, row, columns);
    pen_.setStyle(out_, blank.style);
    description_->append(out_, description_->strings().clearToLineEnd);
  }
  if (rows < lines_ && !description_->strings().clearBelow.empty()) {
    pen_.moveTo(out_, rows, 0);
    pen_.setStyle(out_, blank.style);
    description_->append(out_, description_->strings().clearBelow);
  }
}

void TerminalWriter::composeCursor(const ScreenState& screen) {
  if (markShown_ != screen.cursorMark) {
    composeMark(screen.cursorMark);
  }
  if (screen.cursorMark != CursorMark::Hidden) {
    pen_.moveTo(out_, screen.cursorRow - 1, shownColumn(screen.cursorColumn));
  }
}

// Underline and block: the normal and the very visible cursor, and where the terminal can set
// the cursor's shape, a blinking underline or block as on the PC.
void TerminalWriter::composeMark(CursorMark mark) {
  constexpr int kBlinkingBlock = 1;
  constexpr int kBlinkingUnderline = 3;
  const TerminalStrings& strings = description_->strings();
  markShown_ = mark;
  if (mark == CursorMark::Hidden) {
    description_->append(out_, strings.hideCursor);
    return;
  }
  const bool block = mark == CursorMark::Block;
  description_->append(
      out_, block && !strings.visibleCursor.empty() ? strings.visibleCursor : strings.normalCursor);
  if (!strings.setCursorShape.empty()) {
    description_->append(out_, strings.setCursorShape, block ? kBlinkingBlock : kBlinkingUnderline);
  }
}

// The terminal's last cell wraps at once on some terminals: it takes a way of its own.
void TerminalWriter::drawCell(int row, int column, const ShownCell& cell, const ShownCell& before) {
  const TerminalTraits& traits = description_->traits();
  if (row == lines_ - 1 && column == columns_ - 1 && traits.autoMargins && !traits.lateWrap) {
    drawLastCell(row, column, cell, before);
  } else {
    pen_.moveTo(out_, row, column);
    put(out_, pen_, cell);
  }
}

// A few unchanged cells between the cursor and the next changed one are written again as they
// are: fewer bytes than a cursor move, and a word's letters stay together.
void TerminalWriter::bridgeTo(int row, int column, const CellRow& cells, bool blinkOn) {
  constexpr int kLongestBridge = 4;
  const auto cursor = pen_.cursor();
  if (!cursor || cursor->first != row || cursor->second >= column ||
      column - cursor->second > kLongestBridge) {
    return;
  }
  for (int between = cursor->second; between < column; ++between) {
    put(out_, pen_, cellFor(cells[static_cast<std::size_t>(between)], blinkOn));
  }
}

// The terminal's last cell, on a terminal that moves the cursor on at once after the last column
// and so would scroll: the character goes into the cell before it, which is then inserted again
// in front of it; without insertion, the cell is erased in its colours.
void TerminalWriter::drawLastCell(int row, int column, const ShownCell& cell,
                                  const ShownCell& before) {
  const TerminalStrings& strings = description_->strings();
  const bool insertMode = !strings.enterInsert.empty() && !strings.exitInsert.empty();
  const bool insertBlank = !strings.insertCharacter.empty() || !strings.insertCharacters.empty();
  if (column > 0 && (insertMode || insertBlank)) {
    pen_.moveTo(out_, row, column - 1);
    put(out_, pen_, cell);
    pen_.moveTo(out_, row, column - 1);
    if (insertMode) {
      description_->append(out_, strings.enterInsert);
      put(out_, pen_, before);
      description_->append(out_, strings.exitInsert);
    } else {
      if (!strings.insertCharacter.empty()) {
        description_->append(out_, strings.insertCharacter);
      } else {
        description_->append(out_, strings.insertCharacters, 1);
      }
      put(out_, pen_, before);
    }
  } else {
    pen_.moveTo(out_, row, column);
    pen_.setStyle(out_, cell.style);
    if (description_->traits().erasesInColour) {
      description_->append(out_, strings.clearToLineEnd);
    }
  }
  pen_.loseCursor();
}

void TerminalWriter::put(std::string& out, TerminalPen& pen, const ShownCell& cell) const {
  pen.setStyle(out, cell.style);
  pen.setLineDrawing(out, lineDrawing_[cell.glyph]);
  out += glyphBytes_[cell.glyph];
  pen.wroteCharacter(columns_);
}

}  // namespace vemra::platform
