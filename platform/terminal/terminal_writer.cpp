#include "platform/terminal/terminal_writer.h"

#include <sys/ioctl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <string>
#include <string_view>
#include <vector>

#include "platform/portable/size_notice.h"
#include "platform/terminal/text_report.h"

namespace vemra::platform {

namespace {

bool blinks(const Cell& cell) {
  return (cell.attribute & 0x80) != 0;
}

bool isBlankRow(const CellRow& cells) {
  return std::ranges::all_of(cells, isBlank);
}

// Row 25 shows nothing: only blanks in the background of the cells above them, and no cursor.
bool bottomRowShowsNothing(const ScreenView& view) {
  constexpr std::uint8_t kBackground = 0x70;
  const CellRow& bottom = view.row(kScreenRows - 1);
  const CellRow& above = view.row(kScreenRows - 2);
  const bool cursorThere = view.cursorMark != CursorMark::Hidden && view.cursorRow == kScreenRows;
  return !cursorThere && std::ranges::equal(bottom, above, [](const Cell& cell, const Cell& over) {
    return isBlank(cell) && (cell.attribute & kBackground) == (over.attribute & kBackground);
  });
}

// The byte the terminal draws a line-drawing key with, from its `acsc` pairs.
char lineDrawingByte(std::string_view pairs, char key) {
  for (std::size_t i = 0; i + 1 < pairs.size(); i += 2) {
    if (pairs[i] == key) {
      return pairs[i + 1];
    }
  }
  return key;
}

ColourDepth depthOf(const TerminalDescription& description, bool colours) {
  const TerminalStrings& strings = description.strings();
  if (!colours || strings.setForeground.empty() || strings.setBackground.empty()) {
    return ColourDepth::None;
  }
  return colourDepthOf(description.traits().colours, description.traits().colourPairs);
}

// The column the cursor shows in: 81, the pending move to the next row, shows on the last.
int shownColumn(int cursorColumn) {
  return std::min(cursorColumn, kScreenColumns) - 1;
}

}  // namespace

bool writeAll(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t written = ::write(fd, bytes.data(), bytes.size());
    if (written < 0 && errno == EINTR) {
      continue;
    }
    if (written <= 0) {
      return false;
    }
    bytes.remove_prefix(static_cast<std::size_t>(written));
  }
  return true;
}

TerminalWriter::TerminalWriter(int fd, std::unique_ptr<TerminalDescription> description,
                               WriterOptions options)
    : fd_(fd),
      description_(std::move(description)),
      softBlink_(options.softBlink),
      colours_(depthOf(*description_, options.colours), !options.softBlink),
      pen_(*description_) {
  // The line-drawing set only where the terminal can be switched to it.
  const TerminalStrings& strings = description_->strings();
  makeGlyphBytes(TerminalGlyphs(strings.enterLineDrawing.empty() ? "" : strings.lineDrawingSet));
  resetBytes_ = composeResetBytes();
}

TerminalWriter::~TerminalWriter() {
  ::close(fd_);
}

void TerminalWriter::makeGlyphBytes(const TerminalGlyphs& glyphs) {
  const std::string_view pairs = description_->strings().lineDrawingSet;
  for (int byte = 0; byte < 256; ++byte) {
    const TerminalGlyph glyph = glyphs.of(static_cast<std::uint8_t>(byte));
    std::string& bytes = glyphBytes_[static_cast<std::size_t>(byte)];
    lineDrawing_[static_cast<std::size_t>(byte)] = glyph.lineDrawing;
    if (glyph.lineDrawing) {
      bytes = lineDrawingByte(pairs, static_cast<char>(glyph.character));
    } else if (!appendInLocale(bytes, glyph.character)) {
      bytes = "?";
    }
  }
}

bool TerminalWriter::blinkPhaseOn() {
  return (SteadyClock::now().time_since_epoch() / kBlinkPhase) % 2 == 0;
}

// Asked of the terminal at the first frame and after the wait was told of a change; the
// description's size stands in only when the terminal cannot say.
std::pair<int, int> TerminalWriter::terminalSize() const {
  winsize size{};
  if (::ioctl(fd_, TIOCGWINSZ, &size) == 0 && size.ws_row > 0 && size.ws_col > 0) {
    return {size.ws_row, size.ws_col};
  }
  const TerminalTraits& traits = description_->traits();
  return {traits.describedLines > 0 ? traits.describedLines : kScreenRows,
          traits.describedColumns > 0 ? traits.describedColumns : kScreenColumns};
}

// Every change repaints the whole terminal, also one that kept its size: a window change is how a
// user asks for a repaint after another program wrote over the screen.
void TerminalWriter::terminalChanged() {
  sizeKnown_ = false;
  forgetShown();
}

// A terminal of 24 rows shows rows 1 to 24 alone while row 25 shows nothing. Every screen the run
// draws keeps it so: row 25 lies outside the scrolling area, and is only ever blanked with the
// rest. A screen that shows something there needs all 25 rows and gets the notice asking for
// them, rather than rows 2 to 25: that would hide the title row and put every row and the cursor
// one row above where the program put them.
int TerminalWriter::rowsNeededFor(const ScreenView& view) const {
  return lines_ < kScreenRows && bottomRowShowsNothing(view) ? kScreenRows - 1 : kScreenRows;
}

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

std::optional<TerminalWriter::SteadyClock::time_point> TerminalWriter::nextBlinkAt() const {
  if (!blinksShownCells()) {
    return std::nullopt;
  }
  const auto phases = SteadyClock::now().time_since_epoch() / kBlinkPhase;
  return SteadyClock::time_point(
      std::chrono::duration_cast<SteadyClock::duration>((phases + 1) * kBlinkPhase));
}

void TerminalWriter::compose(const ScreenView& view) {
  out_.clear();
  if (!started_) {
    description_->append(out_, description_->strings().enableLineDrawing);
    started_ = true;
  }
  drawn_ = true;
  adoptTerminalSize();
  const int rowsNeeded = rowsNeededFor(view);
  if (fits(rowsNeeded)) {
    composeScreen(view, blinkPhaseOn());
    composeCursor(state_);
    leaveBelowRow(shownRows() - 1);
  } else {
    composeNotice(rowsNeeded);
    copyDamage(view);
  }
}

void TerminalWriter::sendFrame() {
  send();
  const bool blanksShown = blinksShownCells() && !blinkOnShown_;
  std::string blinkOnBytes = blanksShown ? bytesShowingBlinkOn() : std::string();
  if (blinkOnBytes != blinkOnBytes_) {
    blinkOnBytes_ = std::move(blinkOnBytes);
    noteExitBytesChanged();
  }
  handExitBytes();
}

ScreenView TerminalWriter::lastDrawn(const ScreenRows& rows) const {
  static constexpr Damage kNone{};
  return {rows, state_.cursorRow, state_.cursorColumn, state_.cursorMark, state_.border, kNone};
}

void TerminalWriter::forgetShown() {
  known_ = false;
  markShown_.reset();
  noticeShown_ = false;
  pen_.forget();
}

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

void TerminalWriter::ringBellAsked() {
  if (bellAsked_) {
    out_.clear();
    send();
  }
}

void TerminalWriter::adoptTerminalSize() {
  if (sizeKnown_) {
    return;
  }
  sizeKnown_ = true;
  const std::pair<int, int> size = terminalSize();
  if (size != std::pair{lines_, columns_}) {
    std::tie(lines_, columns_) = size;
    known_ = false;
    noticeShown_ = false;
  }
}

// Every cell blank in the terminal's own colours: the pen is reset first.
void TerminalWriter::clearTerminal() {
  pen_.reset(out_);
  description_->append(out_, description_->strings().clearScreen);
  pen_.loseCursor();
}

// In the terminal's own colours, like the rest of the terminal, from the top left.
void TerminalWriter::composeNotice(int rowsNeeded) {
  if (!noticeShown_ || noticeRowsNeeded_ != rowsNeeded) {
    const std::vector<std::string> lines =
        sizeNoticeLines({rowsNeeded, kScreenColumns}, {lines_, columns_});
    clearTerminal();
    for (std::size_t row = 0; row < lines.size(); ++row) {
      for (std::size_t column = 0; column < lines[row].size(); ++column) {
        const ShownCell cell{static_cast<std::uint8_t>(lines[row][column]), TerminalStyle{}};
        drawCell(static_cast<int>(row), static_cast<int>(column), cell, cell);
      }
    }
    composeMark(CursorMark::Hidden);
    markShown_.reset();
    noticeShown_ = true;
    noticeRowsNeeded_ = rowsNeeded;
    noticeLines_ = static_cast<int>(lines.size());
    leaveBelowRow(std::max(noticeLines_, 1) - 1);
  }
  known_ = false;
}

// At the end of a glance the notice would wait for a size that no one is there to give: the
// screen's text takes its place, each line wrapped by the terminal, the cursor on the line below.
void TerminalWriter::composeScreenAsText(const ScreenView& last, int rowsNeeded) {
  clearTerminal();
  out_ += screenTextWithLineEnds(last, "\r\n");
  pen_.loseCursor();
  textForNotice_ = "shown as text: the screen needs " + std::to_string(kScreenColumns) + "x" +
                   std::to_string(rowsNeeded) + ", this terminal is " + std::to_string(columns_) +
                   "x" + std::to_string(lines_);
}

// While the notice stands, the damage of the screen it hides is copied for the drawing after it.
void TerminalWriter::copyDamage(const ScreenView& view) {
  for (int row = 0; row < kScreenRows; ++row) {
    copySpan(row, view.row(row), view.damage[static_cast<std::size_t>(row)]);
  }
  state_ = {view.cursorRow, view.cursorColumn, view.cursorMark, view.border};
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

void TerminalWriter::composeEnding(const ScreenView& last, ScreenEnding ending) {
  cursorLeftInLine_ = false;
  if (std::ranges::all_of(last.rows, [](const CellRow* row) { return isBlankRow(*row); })) {
    clearTerminal();
    const int column = std::min(shownColumn(last.cursorColumn), columns_ - 1);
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
  const auto used = std::ranges::find_if_not(last.rows.rbegin(), last.rows.rend(),
                                             [](const CellRow* row) { return isBlankRow(*row); });
  pen_.moveTo(out_, static_cast<int>(last.rows.rend() - used) - 1, 0);
  out_ += "\r\n";
  description_->append(out_, description_->strings().clearBelow);
  pen_.loseCursor();
}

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

void TerminalWriter::leaveBelowRow(int row) {
  if (row != exitRow_) {
    exitRow_ = row;
    resetBytes_ = composeResetBytes();
    noteExitBytesChanged();
  }
}

std::string TerminalWriter::exitBytes() const {
  const bool fits = blinkOnBytes_.size() + resetBytes_.size() <= ExitBytesHolder::kCapacity;
  return fits ? blinkOnBytes_ + resetBytes_ : resetBytes_;
}

void TerminalWriter::handExitBytesTo(ExitBytesHolder& holder) {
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

// A write cut off leaves neither the cursor nor what the terminal shows known.
void TerminalWriter::send() {
  if (bellAsked_) {
    description_->append(out_, description_->strings().audibleBell);
    bellAsked_ = false;
  }
  if (!out_.empty() && !writeAll(fd_, out_)) {
    known_ = false;
    pen_.forget();
  }
}

}  // namespace vemra::platform
