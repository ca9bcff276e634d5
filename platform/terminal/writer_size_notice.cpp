// The writer and the terminal's size: the size asked of the terminal, whether the screen fits it
// (on 24 rows, rows 1 to 24 alone while row 25 shows nothing), the notice of a terminal too small
// while it does not, and the screen as text in its place at the end of a glance.
#include <sys/ioctl.h>

#include <algorithm>
#include <string>
#include <vector>

#include "platform/portable/size_notice.h"
#include "platform/terminal/terminal_writer.h"
#include "platform/terminal/text_report.h"

namespace vemra::platform {

namespace {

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

}  // namespace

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

// A terminal of 24 rows shows rows 1 to 24 alone while row 25 shows nothing. Every screen the run
// draws keeps it so: row 25 lies outside the scrolling area, and is only ever blanked with the
// rest. A screen that shows something there needs all 25 rows and gets the notice asking for
// them, rather than rows 2 to 25: that would hide the title row and put every row and the cursor
// one row above where the program put them.
int TerminalWriter::rowsNeededFor(const ScreenView& view) const {
  return lines_ < kScreenRows && bottomRowShowsNothing(view) ? kScreenRows - 1 : kScreenRows;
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

}  // namespace vemra::platform
