// A few cells of the PC screen written straight to the terminal in one write, past ncurses: for
// the clock's digits at an idle wait, where ncurses' update costs far more than the cells.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <utility>

#include "platform/curses_palette.h"
#include "platform/ports.h"
#include "platform/terminal_glyphs.h"
#include "platform/terminal_screen_changes.h"

namespace vemra::platform {

class TerminalCellWrites {
 public:
  // For the terminal description in force, with cells styled by `palette` and sent as `glyphs`,
  // which must outlive this; `softBlink` when the program blinks cells itself.
  TerminalCellWrites(const Palette& palette, const TerminalGlyphs& glyphs, bool softBlink);

  // Whether the terminal can take such writes: it saves, restores and places the cursor, can be
  // told each attribute the palette uses, and shows them all together with colours.
  bool possible() const { return possible_; }
  // Glyphs of the line-drawing set, wide characters, characters the locale lacks and cells the
  // program blinks itself are left to ncurses.
  bool writable(const Cell& cell) const;
  // Between saving the cursor and restoring it, so that what ncurses knows of the cursor still
  // holds: the cells of each span in their attributes, then the attributes and colours reset,
  // which is where ncurses leaves them after an update.
  std::string bytesFor(const CellGrid& cells, const RowSpans& spans);

 private:
  const std::string& cursorMoveTo(int row, int column);
  const std::string& attributeBytes(std::uint8_t attribute);

  const Palette& palette_;
  const TerminalGlyphs& glyphs_;
  bool softBlink_;
  std::string saveCursor_;
  std::string restoreCursor_;
  std::string moveCursor_;
  std::string resetAttributes_;
  std::string bold_;
  std::string blink_;
  std::string reverse_;
  std::string setForeground_;
  std::string setBackground_;
  std::string originalColours_;
  bool possible_ = false;
  // The last move is kept: the clock's digits change at the same place every second.
  std::pair<std::pair<int, int>, std::string> lastMove_{{-1, -1}, {}};  // row and column, bytes
  std::array<std::string, 256> attributeBytes_;  // by PC attribute, made when first needed
};

}  // namespace vemra::platform
