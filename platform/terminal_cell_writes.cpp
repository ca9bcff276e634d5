/*
 * Builds one string of terminal bytes that draws the changed spans of a grid and then puts the
 * cursor and attributes back; it writes nothing itself. The capabilities are read at construction,
 * so curses must have loaded the terminal's description by then. The bytes for the latest cursor
 * move and for each attribute are kept between calls.
 */
#include "platform/terminal_cell_writes.h"

#include <curses.h>

#include <cstddef>
#include <cwchar>

#include "platform/terminal_description.h"

namespace vemra::platform {

TerminalCellWrites::TerminalCellWrites(const Palette& palette, const TerminalGlyphs& glyphs,
                                       bool softBlink)
    : palette_(palette),
      glyphs_(glyphs),
      softBlink_(softBlink),
      saveCursor_(capability("sc")),
      restoreCursor_(capability("rc")),
      moveCursor_(capability("cup")),
      resetAttributes_(capability("sgr0")),
      bold_(capability("bold")),
      blink_(capability("blink")),
      reverse_(capability("rev")),
      setForeground_(capability("setaf")),
      setBackground_(capability("setab")),
      originalColours_(capability("op")) {
  constexpr int kAttributesUsed = 4 | 8 | 32;  // reverse, blink, bold in `ncv`'s bits
  const int noColourVideo = tigetnum("ncv");
  // The blink and original-colours strings may be missing, as an empty one adds nothing. A
  // positive `xmc` means that attribute changes take up cells, which would shift the text; a
  // negative `ncv` means no attribute conflicts with colours.
  possible_ = !saveCursor_.empty() && !restoreCursor_.empty() && !moveCursor_.empty() &&
              !resetAttributes_.empty() && !bold_.empty() && !reverse_.empty() &&
              !setForeground_.empty() && !setBackground_.empty() && tigetnum("xmc") <= 0 &&
              (noColourVideo < 0 || (noColourVideo & kAttributesUsed) == 0);
}

bool TerminalCellWrites::writable(const Cell& cell) const {
  // A cell blinked by software looks different from phase to phase, and bytesFor knows no phase.
  if (softBlink_ && (cell.attribute & 0x80) != 0) {
    return false;
  }
  const TerminalGlyph glyph = glyphs_.of(cell.glyph);
  // A blank cell is written as a space, so its glyph does not matter. Others must be one column
  // wide, since the cursor is placed only at the start of a span.
  return palette_.style(cell.attribute).blank ||
         (!glyph.lineDrawing && ::wcwidth(glyph.character) == 1 && inLocale(glyph.character));
}

std::string TerminalCellWrites::bytesFor(const CellGrid& cells, const RowSpans& spans) {
  std::string bytes = saveCursor_;
  for (int row = 0; row < kScreenRows; ++row) {
    const ColumnSpan span = spans[static_cast<std::size_t>(row)];
    if (span.empty()) {
      continue;
    }
    bytes += cursorMoveTo(row, span.from);
    // No attribute byte equals -1, so the first cell of each span sends its attribute in full.
    int attribute = -1;
    for (int column = span.from; column < span.to; ++column) {
      const Cell& cell = cells[static_cast<std::size_t>(row)][static_cast<std::size_t>(column)];
      if (cell.attribute != attribute) {
        attribute = cell.attribute;
        bytes += attributeBytes(cell.attribute);
      }
      const bool blank = palette_.style(cell.attribute).blank;
      appendInLocale(bytes, blank ? L' ' : glyphs_.of(cell.glyph).character);
    }
  }
  // Also reset here, colours included, for a terminal whose restoring leaves the attributes as
  // they are.
  return bytes + resetAttributes_ + originalColours_ + restoreCursor_;
}

const std::string& TerminalCellWrites::cursorMoveTo(int row, int column) {
  // Only the latest move is kept, so the returned reference holds its text just until a call for
  // another position.
  if (lastMove_.first != std::pair{row, column}) {
    const char* move = tiparm(moveCursor_.c_str(), row, column);
    lastMove_ = {{row, column}, move != nullptr ? move : ""};
  }
  return lastMove_.second;
}

// What sets a cell's attribute, from whatever the terminal's attributes were.
const std::string& TerminalCellWrites::attributeBytes(std::uint8_t attribute) {
  // An empty entry means not built yet. Once built it stays, so the palette's style and the colour
  // pair are looked up just the first time.
  std::string& bytes = attributeBytes_[attribute];
  if (bytes.empty()) {
    const CellStyle style = palette_.style(attribute);
    bytes = resetAttributes_;
    if ((style.attributes & A_BOLD) != 0) {
      bytes += bold_;
    }
    if ((style.attributes & A_BLINK) != 0) {
      bytes += blink_;
    }
    if ((style.attributes & A_REVERSE) != 0) {
      bytes += reverse_;
    }
    short foreground = 0;
    short background = 0;
    // Pair 0 sends no colours and keeps those the reset left. Each tiparm result is appended
    // before the next call, which may reuse its buffer.
    if (style.pair != 0 && pair_content(style.pair, &foreground, &background) == OK) {
      bytes += tiparm(setForeground_.c_str(), foreground);
      bytes += tiparm(setBackground_.c_str(), background);
    }
  }
  return bytes;
}

}  // namespace vemra::platform
