// The one writer of the PC screen to a terminal, over its terminfo description. It keeps the only
// copy of what the terminal shows: the 80x25 cells last drawn, and the border colour around them.
// Each frame compares the screen's damage with that copy and sends what differs (a cursor move, the
// attributes that differ, the characters) in one buffer and one write, so that neither memory nor
// output grows with the terminal's size. It never enters the alternate screen and never sets a
// scroll region, so that what it drew stays on the terminal after the program and the whole
// terminal scrolls again.
#pragma once

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "platform/portable/session_bytes.h"
#include "platform/ports.h"
#include "platform/terminal/terminal_colours.h"
#include "platform/terminal/terminal_description.h"
#include "platform/terminal/terminal_glyphs.h"
#include "platform/terminal/terminal_pen.h"

namespace vemra::platform {

// Writes every byte to `fd`, again after an interruption; false when a write fails.
bool writeAll(int fd, std::string_view bytes);

// What the terminal shows besides the cells.
struct ScreenState {
  int cursorRow = 1;
  int cursorColumn = 1;
  CursorMark cursorMark = CursorMark::Hidden;
  std::uint8_t border = 0;
};

// Where the cursor is left when the program releases the terminal.
enum class ScreenEnding {
  CursorStays,        // where the screen puts it
  CursorBelowScreen,  // at the start of the line below the last row with anything on it
};

struct WriterOptions {
  bool colours = true;     // false: no colour is ever set
  bool softBlink = false;  // the program blinks cells itself, not the terminal's blink attribute
};

class TerminalWriter {
 public:
  using SteadyClock = std::chrono::steady_clock;
  // Half of one blink of the PC's text screen, which blinks about 1.9 times a second.
  static constexpr std::chrono::microseconds kBlinkPhase{266'667};

  // Writes to `fd`, which it owns and closes, for the terminal `description` describes.
  TerminalWriter(int fd, std::unique_ptr<TerminalDescription> description, WriterOptions options);
  ~TerminalWriter();
  TerminalWriter(const TerminalWriter&) = delete;
  TerminalWriter& operator=(const TerminalWriter&) = delete;

  int fd() const { return fd_; }
  // The wait learnt that the terminal changed (a new size, or the return from a stop, or a window
  // change that kept the size): the next frame asks its size, and draws everything.
  void terminalChanged();
  // The next frame asks the terminal's size, which may have changed with no wait to learn of it.
  void askSizeAgain() { sizeKnown_ = false; }
  bool noticeShown() const { return noticeShown_; }

  // The next blink phase while the program blinks cells that are shown.
  std::optional<SteadyClock::time_point> nextBlinkAt() const;
  // One frame: the view's damage, or the whole screen when what the terminal shows is not known,
  // or the notice of a too small terminal, made ready for sendFrame(). A terminal of 24 rows
  // shows rows 1 to 24 of the screen while row 25 shows nothing.
  void compose(const ScreenView& view);
  // Whether the frame composed, or a bell asked for, has bytes to send.
  bool framePending() const { return !out_.empty() || bellAsked_; }
  // The frame in one write.
  void sendFrame();
  // The terminal was used by others: nothing it shows is known, and its cursor is visible, as the
  // exit bytes left it.
  void forgetShown();
  // Leaves the terminal with the cursor shown, the attributes, colours and the cursor's shape and
  // colour reset. A screen with nothing on it is erased in the terminal's own colours and the
  // cursor put where the screen has it; any other stays, blinking cells shown in their colours.
  // The notice of a too small terminal stays, with the cursor on the line below it. Without a
  // view, the screen last drawn; when none was, the terminal is left as it was found.
  void finish(const ScreenView* last, ScreenEnding ending);
  // Whether finish() left the cursor after the start of a line, as after text typed on the
  // screen's last line: a line written next would run on from there.
  bool cursorLeftInLine() const { return cursorLeftInLine_; }
  // When finish() ended a glance (ScreenEnding::CursorBelowScreen) on a terminal too small, it
  // wrote the screen as text in place of the notice; this line for standard error then says the
  // size the terminal has and the size the screen needs. Empty otherwise.
  const std::string& textForNotice() const { return textForNotice_; }
  // The bell is sent at the end of the next frame's write; ringBellAsked() sends it alone when
  // no frame came.
  void askBell() { bellAsked_ = true; }
  void ringBellAsked();

  // Hands `holder` the exit bytes, at once and again after each frame's write that changed
  // them, and at the finish those that only reset the terminal; the holder keeps them for an
  // abrupt end. They are the blinking cells shown in their colours (while the program shows
  // them as blanks), then the attributes and the cursor reset, the cursor shown and put on a new
  // line below the screen, or below the notice while that stands.
  void handExitBytesTo(ExitBytesHolder& holder);

 private:
  // A cell as the terminal shows it: a code page 437 glyph in a style.
  struct ShownCell {
    std::uint8_t glyph = ' ';
    TerminalStyle style;
    bool operator==(const ShownCell&) const = default;
  };

  // terminal_writer.cpp: the writer's course.
  static bool blinkPhaseOn();
  void makeGlyphBytes(const TerminalGlyphs& glyphs);
  void clearTerminal();
  void send();

  // writer_size_notice.cpp: the terminal's size, and the notice while the screen does not fit.
  std::pair<int, int> terminalSize() const;
  void adoptTerminalSize();
  int rowsNeededFor(const ScreenView& view) const;
  bool fits(int rowsNeeded) const { return lines_ >= rowsNeeded && columns_ >= kScreenColumns; }
  // The rows of the screen drawn while it fits.
  int shownRows() const { return std::min(lines_, kScreenRows); }
  void composeNotice(int rowsNeeded);
  void composeScreenAsText(const ScreenView& last, int rowsNeeded);
  void copyDamage(const ScreenView& view);

  // writer_differences.cpp: a frame's differences, the border and the cursor.
  static bool blinks(const Cell& cell) { return (cell.attribute & 0x80) != 0; }
  // The column the cursor shows in: 81, the pending move to the next row, shows on the last.
  static int shownColumn(int cursorColumn) { return std::min(cursorColumn, kScreenColumns) - 1; }
  bool blinksShownCells() const { return softBlink_ && blinkingRows_ != 0 && !noticeShown_; }
  bool blinksIn(int row) const { return (blinkingRows_ >> row & 1U) != 0; }
  bool erasesInColour() const;
  void noteBlinking(int row, bool blinking);
  ShownCell cellFor(const Cell& cell, bool blinkOn) const;
  // What the terminal shows at a cell of the screen.
  ShownCell shownAt(int row, int column) const;
  void composeScreen(const ScreenView& view, bool blinkOn);
  void drawSpan(int row, const CellRow& cells, ColumnSpan span, bool blinkOn, bool cleared);
  void copySpan(int row, const CellRow& cells, ColumnSpan span);
  int erasableEnd(const CellRow& cells, int from, bool blinkOn) const;
  void composeBorder(std::uint8_t border);
  void composeCursor(const ScreenState& screen);
  void composeMark(CursorMark mark);
  void drawCell(int row, int column, const ShownCell& cell, const ShownCell& before);
  void bridgeTo(int row, int column, const CellRow& cells, bool blinkOn);
  void drawLastCell(int row, int column, const ShownCell& cell, const ShownCell& before);
  void put(std::string& out, TerminalPen& pen, const ShownCell& cell) const;

  // writer_exit_bytes.cpp: the finish, and the exit bytes.
  ScreenView lastDrawn(const ScreenRows& rows) const;
  void composeEnding(const ScreenView& last, ScreenEnding ending);
  void composeCursorReset();
  std::string composeResetBytes() const;
  void leaveBelowRow(int row);
  void noteExitBytesChanged() { exitBytesChanged_ = true; }
  std::string exitBytes() const;
  void handExitBytes();
  std::string bytesShowingBlinkOn() const;

  int fd_;
  std::unique_ptr<TerminalDescription> description_;
  bool softBlink_;
  PcColours colours_;
  TerminalPen pen_;
  std::array<std::string, 256> glyphBytes_;  // by code page 437 byte, in the terminal's set
  std::array<bool, 256> lineDrawing_{};      // which glyphs are drawn in the line-drawing set
  bool sizeKnown_ = false;                   // false: the next frame asks the terminal's size
  int lines_ = 0;
  int columns_ = 0;
  // The screen last drawn; while the notice stands, the screen it hides.
  CellGrid cells_{};
  ScreenState state_;   // its cursor and border
  bool drawn_ = false;  // whether a frame was drawn at all
  // Whether the terminal shows `cells_` and `state_`: when not, the next frame draws everything.
  bool known_ = false;
  std::optional<CursorMark> markShown_;
  bool started_ = false;
  bool bellAsked_ = false;
  bool noticeShown_ = false;
  bool cursorLeftInLine_ = false;
  std::string textForNotice_;
  int noticeRowsNeeded_ = 0;  // the rows the notice shown asks for
  int noticeLines_ = 0;
  int exitRow_ = kScreenRows - 1;  // the row the reset bytes end below (from 0)
  bool blinkOnShown_ = true;
  std::uint32_t blinkingRows_ = 0;  // where the program blinks: a bit for each shown row that does
  std::string out_;                 // the bytes of one frame
  std::string blinkOnBytes_;        // while blinking cells show as blanks: what draws them
  std::string resetBytes_;
  ExitBytesHolder* exitBytesHolder_ = nullptr;
  bool exitBytesChanged_ = false;  // since they were last handed to the holder
};

}  // namespace vemra::platform
