/*
 * Edits one line of input in place on the screen model, key by key, until ENTER, Ctrl+C or the end
 * of input. A loop waits for a key, lets a handler change the text and redraw from the first
 * changed character, and shows the screen again only if the handler reports a change. The text and
 * the list of screen cells it occupies run in parallel; redrawing brings them back to equal length
 * after each edit. Because writing at the end of the line can scroll the screen, remembered
 * positions are corrected by the screen's scroll count before they are used again.
 */
#include "console/line_reader.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

#include "console/failure.h"
#include "platform/portable/pc_keys.h"

namespace vemra {

namespace {

constexpr std::size_t kLongestLine = 255;
constexpr std::string_view kBreakText = "*Break*";

namespace code {
constexpr char kCtrlC = 3;
constexpr char kBackspace = 8;
constexpr char kEnter = 13;
constexpr char kLineFeed = 10;  // ends a line read from a pipe, where lines end with LF
constexpr char kEscape = 27;
constexpr unsigned char kFirstPrintable = 32;
}  // namespace code

// Column 81 is a pending wrap: the next glyph written there first causes a line end.
struct Position {
  int row;
  int column;  // 1 to 81
};

bool isFunctionKey(std::uint8_t scanCode) {
  namespace scan = platform::scan;
  return (scanCode >= scan::kF1 && scanCode <= scan::kF10) || scanCode == scan::kF11 ||
         scanCode == scan::kF12;
}

// The line being edited and where each of its characters stands on the screen. Positions follow
// the scrolling of rows 1 to 24; row 25 never moves. A line of 255 characters spans at most five
// rows, so no position is pushed off the top.
class LineEditor {
 public:
  LineEditor(Screen& screen, LineReaderPorts& ports)
      : screen_(screen),
        ports_(ports),
        start_{screen.cursorRow(), screen.cursorColumn()},
        seenScrolls_(screen.scrollCount()) {}

  std::optional<std::string> run() {
    bool changed = true;
    for (;;) {
      if (changed) {
        placeScreenCursor(editingPosition());
        ports_.show(insertMode_ ? platform::CursorMark::Block : platform::CursorMark::Underline);
      }
      const platform::KeyEvent event = ports_.waitForKey();
      // The cursor mark is hidden before the throw, as it is on ENTER and Ctrl+C.
      if (event.kind == platform::KeyEventKind::InputEnded) {
        ports_.show(platform::CursorMark::Hidden);
        throw Failure(FailureKind::InputPastEndOfFile);
      }
      if (event.kind != platform::KeyEventKind::Key || event.text.empty()) {
        changed = false;
        continue;
      }
      if (event.text == std::string_view(&code::kEnter, 1) ||
          event.text == std::string_view(&code::kLineFeed, 1)) {
        return finish();
      }
      if (event.text == std::string_view(&code::kCtrlC, 1)) {
        writeBreak();
        return std::nullopt;
      }
      changed = handleKey(event.text);
    }
  }

 private:
  // Gives whether the screen or the cursor mark changed.
  bool handleKey(const std::string& text) {
    // An extended key arrives as two bytes, a zero and then the scan code.
    if (text.size() == 2 && text[0] == '\0') {
      return handleExtendedKey(static_cast<std::uint8_t>(text[1]));
    }
    if (text.size() != 1) {
      return false;
    }
    switch (text[0]) {
      case code::kBackspace:
        return deleteBeforeCursor();
      case code::kEscape:
        return eraseLine();
      default:
        // Without the cast, codes from 128 up would be negative where char is signed, and would be
        // refused as control codes.
        if (static_cast<unsigned char>(text[0]) < code::kFirstPrintable) {
          return false;
        }
        return typeCharacter(text[0]);
    }
  }

  bool handleExtendedKey(std::uint8_t scanCode) {
    namespace scan = platform::scan;
    switch (scanCode) {
      case scan::kLeft:
        // At index 0 the target equals the cursor, so moveTo() reports no change; subtracting
        // there would wrap the unsigned index.
        return moveTo(cursor_ == 0 ? 0 : cursor_ - 1);
      case scan::kRight:
        return moveTo(std::min(cursor_ + 1, line_.size()));
      case scan::kHome:
        return moveTo(0);
      case scan::kEnd:
        return moveTo(line_.size());
      case scan::kInsert:
        insertMode_ = !insertMode_;
        return true;
      case scan::kDelete:
        return deleteAtCursor();
      default:
        // Returning false is enough even after a bell, since waitForKey() sounds it without a
        // show().
        if (!isFunctionKey(scanCode)) {
          screen_.ringBell();
        }
        return false;
    }
  }

  bool moveTo(std::size_t index) {
    const bool moved = index != cursor_;
    cursor_ = index;
    return moved;
  }

  bool typeCharacter(char character) {
    // Overwriting keeps the length, so it still works in a full line of 255 characters, where an
    // insertion only rings the bell.
    const bool overwrites = !insertMode_ && cursor_ < line_.size();
    if (overwrites) {
      line_[cursor_] = character;
    } else if (line_.size() >= kLongestLine) {
      screen_.ringBell();
      return false;
    } else {
      line_.insert(line_.begin() + static_cast<std::ptrdiff_t>(cursor_), character);
    }
    // Redrawing starts at the old cursor index. Inserting "b" into "ac" at index 1 writes "b" over
    // the cell of "c", then appends "c" in a new cell.
    redrawFrom(cursor_);
    ++cursor_;
    return true;
  }

  bool deleteBeforeCursor() {
    if (cursor_ == 0) {
      return false;
    }
    --cursor_;
    line_.erase(cursor_, 1);
    redrawFrom(cursor_);
    return true;
  }

  bool deleteAtCursor() {
    if (cursor_ == line_.size()) {
      return false;
    }
    line_.erase(cursor_, 1);
    redrawFrom(cursor_);
    return true;
  }

  bool eraseLine() {
    const bool hadText = !line_.empty();
    line_.clear();
    cursor_ = 0;
    redrawFrom(0);
    return hadText;
  }

  std::string finish() {
    placeScreenCursor(editingPosition());
    screen_.lineEnd();
    ports_.show(platform::CursorMark::Hidden);
    return line_;
  }

  void writeBreak() {
    // The text starts after the last character, wherever the cursor is, so it overwrites none of
    // the line.
    placeScreenCursor(endPosition());
    for (char character : kBreakText) {
      screen_.writeGlyph(static_cast<std::uint8_t>(character));
    }
    ports_.show(platform::CursorMark::Hidden);
  }

  // Shows the line from `first` on, over the cells it had, then blanks what is left of a longer
  // line shown before.
  void redrawFrom(std::size_t first) {
    for (std::size_t index = first; index < line_.size(); ++index) {
      showCharacter(index);
    }
    // Deleting "a" from "abc" leaves two characters and three cells: "bc" fills the first two, the
    // third is blanked, and only then is its position dropped.
    for (std::size_t index = line_.size(); index < cells_.size(); ++index) {
      placeScreenCursor(cells_[index]);
      screen_.writeGlyph(' ');
    }
    if (cells_.size() > line_.size()) {
      cells_.resize(line_.size());
    }
  }

  void showCharacter(std::size_t index) {
    const auto glyph = static_cast<std::uint8_t>(line_[index]);
    if (index < cells_.size()) {
      placeScreenCursor(cells_[index]);
      screen_.writeGlyph(glyph);
      return;
    }
    placeScreenCursor(endPosition());
    screen_.writeGlyph(glyph);
    // Earlier cells must be shifted before the new one is added, whose position is read after the
    // scroll. With the last cell at row 24, column 80, the next glyph scrolls once: the old cell
    // becomes row 23 and the new one is row 24, column 1.
    followScrolling();
    cells_.push_back({screen_.cursorRow(), screen_.cursorColumn() - 1});
  }

  void followScrolling() {
    const std::uint64_t scrolls = screen_.scrollCount() - seenScrolls_;
    seenScrolls_ = screen_.scrollCount();
    if (scrolls == 0) {
      return;
    }
    const auto shift = [scrolls](Position& position) {
      if (position.row <= kLastScrollingRow) {
        position.row -= static_cast<int>(scrolls);
      }
    };
    // The start matters again once the line is erased, so it has to follow the scrolling too.
    shift(start_);
    for (Position& cell : cells_) {
      shift(cell);
    }
  }

  // Where the cursor stands after the last character shown (column 81 after column 80).
  Position endPosition() const {
    if (cells_.empty()) {
      return start_;
    }
    return {cells_.back().row, cells_.back().column + 1};
  }

  Position editingPosition() const {
    return cursor_ < cells_.size() ? cells_[cursor_] : endPosition();
  }

  void placeScreenCursor(Position position) { screen_.placeCursor(position.row, position.column); }

  Screen& screen_;
  LineReaderPorts& ports_;
  Position start_;
  std::uint64_t seenScrolls_;
  std::string line_;
  std::vector<Position> cells_;
  // Index into line_, from 0 to its size; at the size, typing appends.
  std::size_t cursor_ = 0;
  bool insertMode_ = false;
};

}  // namespace

std::optional<std::string> readLine(Screen& screen, LineReaderPorts& ports) {
  return LineEditor(screen, ports).run();
}

}  // namespace vemra
