// The 80x25 PC text screen shown on a terminal with ncursesw, or, when the output is no terminal,
// kept and written out as text at the end.
#pragma once

#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "platform/ports.h"

namespace vemra::platform {

// On a terminal: the screen sits at the top left, every byte shown as its code page 437 glyph and
// every cell in its PC colours (black backgrounds painted, not left to the terminal's default);
// what lies beyond it takes the border colour. A terminal smaller than 80x25 shows a one-line
// notice instead until it grows. Only changed cells are sent. The terminal's alternate screen is
// never used, so what the screen shows stays on the terminal after the program.
//
// Without a terminal nothing is drawn; release() writes the last screen as UTF-8 text lines.
class TerminalScreen final : public ScreenSink, public TerminalBell {
 public:
  static constexpr std::chrono::milliseconds kFrame{20};

  // Draws on `outputFd` when it is a terminal. Sets the process's character type locale to
  // UTF-8, which the glyphs need.
  explicit TerminalScreen(int outputFd);
  // Releases the terminal, as release() does.
  ~TerminalScreen() override;
  TerminalScreen(const TerminalScreen&) = delete;
  TerminalScreen& operator=(const TerminalScreen&) = delete;

  // Draws at once when a frame's time has passed since the last drawing, else at the next call.
  void changed(const ScreenView& view) override;
  void flush(const ScreenView& view) override;

  // Redraws the whole screen when the terminal's size changed since the last drawing.
  void redrawIfResized();
  // Redraws the whole screen and the cursor mark, whatever the terminal shows now: for the
  // return from a stop, during which others used the terminal.
  void repaint();

  // The terminal's bell; nothing without a terminal.
  void bell() override;

  // Ends the use of the terminal with `view` on it: the screen stays as it is, the cursor is
  // shown where the view puts it, and the attributes and terminal modes are put back. Without a
  // terminal, writes the view's rows as text, without trailing blanks and trailing empty rows.
  // Later calls do nothing.
  void release(const ScreenView& view);
  // The same with the screen last passed to changed() or flush(); when there was none, the
  // terminal is left as it was found.
  void release();

  bool drawsOnTerminal() const { return curses_ != nullptr; }

  // The bytes that reset the terminal's attributes, show its cursor and put it on a new line
  // below the screen, for an abrupt end.
  std::string leavingBytes() const;

 private:
  struct Snapshot {
    CellGrid cells{};
    int cursorRow = 1;
    int cursorColumn = 1;
    CursorMark cursorMark = CursorMark::Hidden;
    std::uint8_t border = 0;
    bool operator==(const Snapshot&) const = default;
  };
  class Curses;

  static Snapshot snapshotOf(const ScreenView& view);
  static std::chrono::nanoseconds frameClockNow();
  void take(const ScreenView& view);
  void render();
  void writeText(const Snapshot& screen) const;

  int outputFd_;
  std::unique_ptr<Curses> curses_;
  std::optional<Snapshot> latest_;
  std::chrono::nanoseconds lastFrame_{};
  static constexpr int kChangesPerClockLook = 32;
  int changesUnlooked_ = 0;
  bool released_ = false;
};

}  // namespace vemra::platform
