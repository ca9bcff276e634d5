// The terminal taken over for the run: raw keyboard input on standard input, and the terminal put
// back on every way out, signals included.
#pragma once

#include <csignal>
#include <cstddef>
#include <optional>
#include <string_view>

#include "platform/portable/session_bytes.h"

namespace vemra::platform {

// Every signal waits while the object lives, and comes after: for what a handler must not see
// half done.
class BlockedSignals {
 public:
  BlockedSignals() {
    sigset_t all;
    sigfillset(&all);
    pthread_sigmask(SIG_BLOCK, &all, &previous_);
  }
  ~BlockedSignals() { pthread_sigmask(SIG_SETMASK, &previous_, nullptr); }
  BlockedSignals(const BlockedSignals&) = delete;
  BlockedSignals& operator=(const BlockedSignals&) = delete;

 private:
  sigset_t previous_{};
};

// While the object lives, the screen is drawn: every signal waits, and one that ends the program
// is taken when the object goes, once the exit bytes fit what was drawn. Such a signal also
// makes the rest of the drawing's writes fail rather than wait, so that a terminal that takes
// nothing cannot hold the end back. Only for the thread that draws.
class SignalsHeldForDrawing {
 public:
  SignalsHeldForDrawing();
  ~SignalsHeldForDrawing();
  SignalsHeldForDrawing(const SignalsHeldForDrawing&) = delete;
  SignalsHeldForDrawing& operator=(const SignalsHeldForDrawing&) = delete;

 private:
  sigset_t previous_{};
};

// While a session lives, every signal whose default action ends the process puts the terminal
// back and then ends the process as it would have; the faults among them are handled on a stack
// of the session's own, so that a stack used up does not keep the terminal from being put back.
// SIGTSTP puts the terminal back for as long as the process is stopped, and SIGCONT takes it
// again; SIGWINCH and SIGCONT are noted for the wait on the keyboard; SIGPIPE is ignored. From
// applyRawInput() on, standard input (when it is a terminal) is in raw mode: no echo, no line
// editing, no signals from Ctrl+C, Ctrl+Z or Ctrl+\, no flow control, no CR-to-LF translation, and
// reads that return at once; when only standard output is a terminal, it does not echo.
//
// Only one session may exist at a time: signal handlers can only reach process-wide state, so the
// saved terminal settings and the exit bytes live in one static record.
class TerminalSession final : public ExitBytesHolder {
 public:
  TerminalSession();
  ~TerminalSession();
  TerminalSession(const TerminalSession&) = delete;
  TerminalSession& operator=(const TerminalSession&) = delete;

  // Puts standard input into raw mode, over settings that a screen library changed since the
  // session began, and saves the terminal's settings as they are then, for the return from a
  // stop. Called once the terminal's description is loaded: a failure while it loads leaves the
  // terminal as it was.
  void applyRawInput();

  // The bytes written to `fd`, the terminal the screen is drawn on, when a signal ends or stops
  // the process: what resets the terminal's attributes and shows its cursor again. Longer texts
  // than kCapacity are cut.
  void setExitBytes(std::string_view bytes, int fd) override;

  // Puts the terminal's settings (standard input's, or standard output's when only that is a
  // terminal) and the signal dispositions back as they were. Safe to call more than once.
  void restore();

  // Readable after a change of the terminal's size or a return from a stop, until read empty: for
  // the wait on the keyboard to wait on as well, a byte for each change (kResizedNotice,
  // kContinuedNotice). Made on the first call, before the screen is first drawn, which asks the
  // terminal's size; std::system_error when no pipe can be made. Non-blocking.
  static int noticeFd();

  // Whether standard input is a terminal that the session put into raw mode.
  bool rawInput() const;
};

}  // namespace vemra::platform
