// The 80x25 PC text screen shown on a terminal, and, when the output is no terminal or the
// terminal cannot place its cursor, written out as text. This part hands the Console's frames to
// the writer (terminal_writer.h) or to the text report.
#pragma once

#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "platform/portable/session_bytes.h"
#include "platform/ports.h"
#include "platform/terminal/terminal_writer.h"
#include "platform/terminal/text_report.h"

namespace vemra::platform {

// One sink for a terminal and for text, so the Console never asks which; see docs/vemra.1.in.
class TerminalScreen final : public ScreenSink {
 public:
  using SteadyClock = std::chrono::steady_clock;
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

  // Before a line on standard error after the release: when the release left the cursor after
  // the start of a line and standard error is a terminal, a line end there first, so that the
  // line starts a line of its own. Once; later calls do nothing.
  void startLineForStandardError();

  // Whether the text report could not be written at the release (a reader that had gone
  // aside), which a line on standard error then said.
  bool reportLost() const { return reportLost_; }

  bool drawsOnTerminal() const { return writer_ != nullptr; }
  // The terminal the screen is drawn on; -1 when there is none.
  int terminalFd() const;

  // Gives `holder` the bytes for an abrupt end, written by a signal's handler, and the terminal
  // they go to, now and whenever they change, until the release (TerminalWriter::handExitBytesTo).
  // Nothing without a terminal to draw on.
  void holdExitBytesIn(ExitBytesHolder& holder);

 private:
  void drawFrame(const ScreenView& view);
  void render();
  void releaseWith(const ScreenView* last, Ending ending);
  void ringBellAsked();
  void reportTo(int fd);
  void noteLostReport(int error);

  int reportFd_ = -1;  // where the text report goes; none when the terminal shows the screen
  // Lines for standard error at the end: why the terminal is not used, or not wholly.
  std::string note_;
  std::unique_ptr<TerminalWriter> writer_;
  std::optional<TextReport> report_;  // kept only when there is a text report to write
  // The report goes to a terminal that cannot place its cursor: it is written at each wait for a
  // key, and at the end only when no wait wrote it.
  bool reportsEachWait_ = false;
  bool reportedAtWait_ = false;
  bool released_ = false;
  bool cursorLeftInLine_ = false;  // by the release
  bool reportLost_ = false;
  bool drawnSinceFlush_ = false;  // a frame was drawn since the last wait's
};

}  // namespace vemra::platform
