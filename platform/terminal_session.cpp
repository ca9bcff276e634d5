#include "platform/terminal_session.h"

#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <csignal>
#include <cstring>

namespace vemra::platform {

namespace {

constexpr std::array kEndingSignals = {SIGTERM, SIGHUP, SIGINT, SIGQUIT};
constexpr std::size_t kMaxLeavingBytes = 128;

struct SessionState {
  bool active = false;
  int terminalFd = -1;  // standard input, or standard output when only that is a terminal
  termios originalSettings{};
  std::array<char, kMaxLeavingBytes> leavingBytes{};
  std::size_t leavingLength = 0;
  std::array<struct sigaction, kEndingSignals.size()> originalEnding{};
  struct sigaction originalWinch {};
  struct sigaction originalPipe {};
};

// Process-wide state of the session, reached from signal handlers. It is written only while all
// signals are blocked, so that a handler never sees it half-changed.
SessionState sessionState;
volatile std::sig_atomic_t resizeNoticed = 0;

SessionState& state() {
  return sessionState;
}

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

// Async-signal-safe: write(), tcsetattr() and raise() only. SA_RESETHAND has already put the
// default action back, so the raised signal ends the process once this handler returns.
extern "C" void endOnSignal(int signal) {
  const SessionState& session = state();
  if (session.leavingLength > 0) {
    [[maybe_unused]] const ssize_t written =
        ::write(STDOUT_FILENO, session.leavingBytes.data(), session.leavingLength);
  }
  if (session.terminalFd >= 0) {
    ::tcsetattr(session.terminalFd, TCSANOW, &session.originalSettings);
  }
  ::raise(signal);
}

extern "C" void noteResize(int) {
  resizeNoticed = 1;
}

// Only the input side: output processing stays as whoever draws on the terminal has set it.
termios rawFrom(termios settings) {
  settings.c_lflag &= ~static_cast<tcflag_t>(ECHO | ECHONL | ICANON | ISIG | IEXTEN);
  settings.c_iflag &= ~static_cast<tcflag_t>(IXON | IXOFF | ICRNL | INLCR | IGNCR | ISTRIP);
  settings.c_cc[VMIN] = 0;
  settings.c_cc[VTIME] = 0;
  return settings;
}

// The terminal whose settings are kept: the keyboard's, or the screen's when keys come from a
// file, since a screen library changes the settings of the terminal it draws on.
int terminalDescriptor() {
  if (::isatty(STDIN_FILENO) == 1) {
    return STDIN_FILENO;
  }
  return ::isatty(STDOUT_FILENO) == 1 ? STDOUT_FILENO : -1;
}

void install(int signal, void (*handler)(int), int flags, struct sigaction& original) {
  struct sigaction action {};
  action.sa_handler = handler;
  action.sa_flags = flags;
  sigfillset(&action.sa_mask);
  sigaction(signal, &action, &original);
}

}  // namespace

TerminalSession::TerminalSession() {
  BlockedSignals blocked;
  SessionState& session = state();
  session.active = true;
  session.terminalFd = terminalDescriptor();
  if (session.terminalFd >= 0 && ::tcgetattr(session.terminalFd, &session.originalSettings) != 0) {
    session.terminalFd = -1;
  }
  applyRawInput();
  for (std::size_t i = 0; i < kEndingSignals.size(); ++i) {
    install(kEndingSignals[i], endOnSignal, SA_RESETHAND, session.originalEnding[i]);
  }
  install(SIGWINCH, noteResize, SA_RESTART, session.originalWinch);
  install(SIGPIPE, SIG_IGN, 0, session.originalPipe);
}

TerminalSession::~TerminalSession() {
  restore();
}

void TerminalSession::applyRawInput() {
  termios current{};
  if (rawInput() && ::tcgetattr(STDIN_FILENO, &current) == 0) {
    const termios raw = rawFrom(current);
    ::tcsetattr(STDIN_FILENO, TCSANOW, &raw);
  }
}

void TerminalSession::setLeavingBytes(std::string_view bytes) {
  BlockedSignals blocked;
  SessionState& session = state();
  session.leavingLength = std::min(bytes.size(), kMaxLeavingBytes);
  std::memcpy(session.leavingBytes.data(), bytes.data(), session.leavingLength);
}

void TerminalSession::restore() {
  BlockedSignals blocked;
  SessionState& session = state();
  if (!session.active) {
    return;
  }
  session.active = false;
  if (session.terminalFd >= 0) {
    ::tcsetattr(session.terminalFd, TCSANOW, &session.originalSettings);
    session.terminalFd = -1;
  }
  for (std::size_t i = 0; i < kEndingSignals.size(); ++i) {
    sigaction(kEndingSignals[i], &session.originalEnding[i], nullptr);
  }
  sigaction(SIGWINCH, &session.originalWinch, nullptr);
  sigaction(SIGPIPE, &session.originalPipe, nullptr);
  session.leavingLength = 0;
}

bool TerminalSession::takeResizeNotice() {
  const bool noticed = resizeNoticed != 0;
  resizeNoticed = 0;
  return noticed;
}

bool TerminalSession::rawInput() const {
  return state().terminalFd == STDIN_FILENO;
}

}  // namespace vemra::platform
