// What the writer leaves on the terminal: the finish, and the exit bytes it hands to the holder for
// an abrupt end (the blinking cells in their colours, then the reset, below the screen or notice).
#include <algorithm>
#include <string>

#include "platform/terminal/terminal_writer.h"

namespace vemra::platform {

namespace {

bool isBlankRow(const CellRow& cells) {
  return std::ranges::all_of(cells, isBlank);
}

}  // namespace

// With neither a last screen nor an earlier drawing, nothing is written, but the holder has by
// then been handed exit bytes without the blinking cells, which must not be painted over the
// ending.
void TerminalWriter::finish(const ScreenView* last, ScreenEnding ending) {
  blinkOnBytes_.clear();
  noteExitBytesChanged();
  handExitBytes();
  if (!last && !drawn_) {
    return;
  }
  const ScreenRows rows = rowsOf(cells_);
  out_.clear();
  adoptTerminalSize();
  composeEnding(last ? *last : lastDrawn(rows), ending);
  composeCursorReset();
  send();
}

ScreenView TerminalWriter::lastDrawn(const ScreenRows& rows) const {
  // Static, so that a view referring to it stays valid after the return.
  static constexpr Damage kNone{};
  return {rows, state_.cursorRow, state_.cursorColumn, state_.cursorMark, state_.border, kNone};
}

void TerminalWriter::composeEnding(const ScreenView& last, ScreenEnding ending) {
  // Stays false on the paths that end with a line feed; the two that leave the cursor in place set
  // it when the column is past 0.
  cursorLeftInLine_ = false;
  if (std::ranges::all_of(last.rows, [](const CellRow* row) { return isBlankRow(*row); })) {
    clearTerminal();
    const int column = std::min(shownColumn(last.cursorColumn), columns_ - 1);
    // Screen rows count from 1 and the pen's from 0: a cursor on row 25 of a 24-line terminal goes
    // to pen row 23.
    pen_.moveTo(out_, std::min(last.cursorRow, lines_) - 1, column);
    cursorLeftInLine_ = column > 0;
    return;
  }
  const int rowsNeeded = rowsNeededFor(last);
  if (!fits(rowsNeeded) && ending == ScreenEnding::CursorBelowScreen) {
    composeScreenAsText(last, rowsNeeded);
    return;
  }
  if (!fits(rowsNeeded)) {
    composeNotice(rowsNeeded);
    pen_.reset(out_);
    // composeNotice() set exitRow_ to the notice's last line, so the line feed lands just below
    // it. That feed bypasses the pen, whose idea of the cursor must then be dropped.
    pen_.moveTo(out_, exitRow_, 0);
    out_ += "\r\n";
    pen_.loseCursor();
    return;
  }
  composeScreen(last, true);
  pen_.reset(out_);
  if (ending == ScreenEnding::CursorStays) {
    pen_.moveTo(out_, std::min(last.cursorRow, shownRows()) - 1, shownColumn(last.cursorColumn));
    cursorLeftInLine_ = shownColumn(last.cursorColumn) > 0;
    return;
  }
  // The search from the bottom finds a used row, since a blank screen returned above. With row 10
  // the last used of 25, it skips 15 rows, rend() - used is 10, and the cursor goes to pen row 9.
  const auto used = std::ranges::find_if_not(last.rows.rbegin(), last.rows.rend(),
                                             [](const CellRow* row) { return isBlankRow(*row); });
  pen_.moveTo(out_, static_cast<int>(last.rows.rend() - used) - 1, 0);
  out_ += "\r\n";
  description_->append(out_, description_->strings().clearBelow);
  pen_.loseCursor();
}

// Must follow composeEnding(), where the notice may have hidden the cursor.
void TerminalWriter::composeCursorReset() {
  const TerminalStrings& strings = description_->strings();
  description_->append(out_, strings.resetCursorShape);
  description_->append(out_, strings.resetCursorColour);
  description_->append(out_, strings.normalCursor);
}

// Also the reset of the cursor's shape, for a signal while a line is read with an underline.
std::string TerminalWriter::composeResetBytes() const {
  const TerminalStrings& strings = description_->strings();
  std::string bytes;
  description_->append(bytes, strings.resetAttributes);
  description_->append(bytes, strings.originalColours);
  if (std::ranges::any_of(lineDrawing_, [](bool drawn) { return drawn; })) {
    description_->append(bytes, strings.exitLineDrawing);
  }
  description_->append(bytes, strings.resetCursorShape);
  description_->append(bytes, strings.resetCursorColour);
  description_->append(bytes, strings.normalCursor);
  description_->appendMove(bytes, exitRow_, 0);
  return bytes + "\r\n";
}

// The reset bytes contain the move to exitRow_, so they are composed again when it changes; the
// holder gets them at the next handExitBytes().
void TerminalWriter::leaveBelowRow(int row) {
  if (row != exitRow_) {
    exitRow_ = row;
    resetBytes_ = composeResetBytes();
    noteExitBytesChanged();
  }
}

std::string TerminalWriter::exitBytes() const {
  // The blinking cells go in whole or not at all: a cut could split an escape sequence, and the
  // reset matters more.
  const bool fits = blinkOnBytes_.size() + resetBytes_.size() <= ExitBytesHolder::kCapacity;
  return fits ? blinkOnBytes_ + resetBytes_ : resetBytes_;
}

void TerminalWriter::handExitBytesTo(ExitBytesHolder& holder) {
  // Only the pointer is kept, so the holder must live as long as this writer hands bytes to it.
  exitBytesHolder_ = &holder;
  noteExitBytesChanged();
  handExitBytes();
}

// After a frame's write, while the signals wait: the bytes fit what the terminal shows.
void TerminalWriter::handExitBytes() {
  if (exitBytesHolder_ != nullptr && exitBytesChanged_) {
    exitBytesHolder_->setExitBytes(exitBytes(), fd_);
    exitBytesChanged_ = false;
  }
}

// From whatever the terminal's cursor and attributes are when they are sent.
std::string TerminalWriter::bytesShowingBlinkOn() const {
  std::string bytes;
  TerminalPen pen(*description_);
  pen.forget();
  // On such a terminal, writing the last cell of the bottom line scrolls the screen, so that cell
  // is left out. With 25 lines and 80 columns it is row 24, column 79; with 100 columns no cell
  // drawn here is the last.
  const bool lastCellWraps = description_->traits().autoMargins && !description_->traits().lateWrap;
  for (int row = 0; row < shownRows(); ++row) {
    if (!blinksIn(row)) {
      continue;
    }
    const CellRow& cells = cells_[static_cast<std::size_t>(row)];
    for (int column = 0; column < kScreenColumns; ++column) {
      const Cell& cell = cells[static_cast<std::size_t>(column)];
      const bool lastCell = row == lines_ - 1 && column == columns_ - 1;
      if (blinks(cell) && !(lastCell && lastCellWraps)) {
        pen.moveTo(bytes, row, column);
        put(bytes, pen, cellFor(cell, true));
      }
    }
  }
  return bytes;
}

}  // namespace vemra::platform
