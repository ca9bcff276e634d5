// The 80x25 PC text screen shown on a terminal, and, when the output is no terminal or the
// terminal cannot place its cursor, written out as text. This part hands the Console's frames to
// the writer (terminal_writer.h) or to the text report.
#pragma once

#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "platform/ports.h"
#include "platform/terminal/terminal_session.h"
#include "platform/terminal/terminal_writer.h"
#include "platform/terminal/text_report.h"

namespace vemra::platform {

// On a terminal: the screen sits at the top left, every byte shown as its code page 437 glyph in
// the locale's character set (terminal_glyphs.h) and every cell in its PC colours
// (terminal_colours.h); what lies beyond it takes the border colour. A terminal of 24 rows shows
// rows 1 to 24 while row 25 shows nothing, as in every screen the run draws. A smaller terminal
// shows a notice instead until it grows, saying what size is needed and that Ctrl-C leaves
// (portable/size_notice.h). Only changed cells are sent, a frame in one write. The terminal's
// alternate screen is never used, so what the screen shows stays on the terminal after the program.
//
// With NO_COLOR set to a non-empty value, or on a terminal of fewer than 8 colours, no colour is
// set: bright colours show as bold. Blinking cells blink by the terminal's own blink attribute,
// or, where portable/blink_mode.h chooses it (no blink in the terminfo, a terminal known not to
// blink, VEMRA_BLINK=soft), the program blinks them itself: in their colours, then as blanks in
// their background colour, each for kBlinkPhase; however the program releases the terminal,
// signals included, it leaves them in their colours.
//
// The text report is the last screen that had anything on it, as text lines in the locale's
// character set (text_report.h): written at the end to an output that is no terminal, and at each
// wait for a key to a terminal that cannot place its cursor. Such a TERM is named in one line on
// standard error at the start, one without a description at the end.
class TerminalScreen final : public ScreenSink {
 public:
  using SteadyClock = std::chrono::steady_clock;
  // Half of one blink of the PC's text screen, which blinks about 1.9 times a second.
  static constexpr std::chrono::microseconds kBlinkPhase = TerminalWriter::kBlinkPhase;

  // Draws on `outputFd` when it is a terminal, else on `keyboardFd` when that is one. The text
  // report goes to `outputFd` when that is no terminal or its terminal cannot place the cursor.
  // Follows the process's locale, which it takes from the environment. Throws std::system_error
  // when no descriptor for the terminal can be had.
  explicit TerminalScreen(int outputFd, int keyboardFd = -1);
  // Releases the terminal, as release() does.
  ~TerminalScreen() override;
  TerminalScreen(const TerminalScreen&) = delete;
  TerminalScreen& operator=(const TerminalScreen&) = delete;

  // A frame of a long pass asks the terminal's size first; one flushed before a wait, or the first
  // after it, does not, as the wait learns of a change.
  void draw(const ScreenView& view) override;
  void flush(const ScreenView& view) override;
  // On a terminal that cannot place its cursor, writes the text report there.
  void waitsForKey(const ScreenView& view) override;

  // Whatever changed, the next frame repaints the whole terminal.
  void terminalChanged(bool othersUsedIt) override;
  // Whether the notice of a too small terminal stands in place of the screen.
  bool screenHidden() const override;
  // The next blink phase while the program blinks a cell that is on the screen; none otherwise.
  // A flush from then on draws it.
  std::optional<SteadyClock::time_point> nextRedraw() const override;

  // The terminal's bell, rung with the next frame drawn (in its write) or at the next flush, once
  // however often it was asked for; nothing without a terminal.
  void bell() override;

  using Ending = ScreenEnding;

  // Ends the use of the terminal with `view` on it: the screen stays as it is, the cursor is
  // shown, and the attributes, colours and the cursor's shape are put back. A blank screen is left
  // as a blank in the terminal's own colours, with the cursor where the screen has it.
  // The text report is written then, unless a wait for a key wrote it. Later calls do nothing.
  void release(const ScreenView& view, Ending ending = Ending::CursorStays);
  // The same with the screen last drawn; when there was none, the terminal is left as it was
  // found.
  void release(Ending ending = Ending::CursorStays);

  bool drawsOnTerminal() const { return writer_ != nullptr; }
  // The terminal the screen is drawn on; -1 when there is none.
  int terminalFd() const;

  // The bytes for an abrupt end, written by a signal's handler: while the program shows blinking
  // cells as blanks, what draws them in their colours first; then what resets the terminal's
  // attributes, shows its cursor and puts it on a new line below the screen.
  std::string exitBytes() const;
  // Gives `holder` the exit bytes and the terminal they go to now, and again whenever they
  // change, until the release.
  void holdExitBytesIn(ExitBytesHolder& holder);

 private:
  void drawFrame(const ScreenView& view);
  void render();
  void releaseWith(const ScreenView* last, Ending ending);
  void ringBellAsked();
  void reportTo(int fd);
  void holdExitBytes(const std::string& bytes);

  int reportFd_ = -1;  // where the text report goes; none when the terminal shows the screen
  std::string note_;   // one line for standard error at the end: why the terminal is not used
  std::unique_ptr<TerminalWriter> writer_;
  std::optional<TextReport> report_;  // kept only when there is a text report to write
  // The report goes to a terminal that cannot place its cursor: it is written at each wait for a
  // key, and at the end only when no wait wrote it.
  bool reportsEachWait_ = false;
  bool reportedAtWait_ = false;
  bool released_ = false;
  bool drawnSinceFlush_ = false;  // a frame was drawn since the last wait's
  ExitBytesHolder* exitBytesHolder_ = nullptr;
  std::string exitBytesHeld_;
  std::uint64_t exitBytesMadeWhenHeld_ = 0;  // the writer's count when they were held
};

}  // namespace vemra::platform
