#include "platform/terminal/terminal_session.h"

#include <fcntl.h>
#include <poll.h>
#include <termios.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <csignal>
#include <cstddef>
#include <cstring>
#include <optional>
#include <system_error>

namespace vemra::platform {

namespace {

// Every signal whose default action ends the process, besides the real-time ones, which are not
// constants. SIGABRT is the end of a failure that nothing caught (std::terminate).
constexpr std::array kEndingSignals = {SIGHUP,  SIGINT,    SIGQUIT, SIGILL,  SIGTRAP,   SIGABRT,
                                       SIGBUS,  SIGFPE,    SIGUSR1, SIGSEGV, SIGUSR2,   SIGALRM,
                                       SIGTERM, SIGSTKFLT, SIGXCPU, SIGXFSZ, SIGVTALRM, SIGPROF,
                                       SIGIO,   SIGPWR,    SIGSYS};

template <typename Action>
void forEachEndingSignal(Action action) {
  for (const int signal : kEndingSignals) {
    action(signal);
  }
  for (int signal = SIGRTMIN; signal <= SIGRTMAX; ++signal) {
    action(signal);
  }
}

// A fault comes back as soon as its handler returns, and an abort is the program's own: both end
// the process at once, never after a drawing.
bool endsAtOnce(int signal) {
  switch (signal) {
    case SIGILL:
    case SIGTRAP:
    case SIGABRT:
    case SIGBUS:
    case SIGFPE:
    case SIGSEGV:
    case SIGSYS:
      return true;
    default:
      return false;
  }
}

constexpr std::size_t kHandlerStackBytes = 64 * 1024;

struct SessionState {
  bool active = false;
  int terminalFd = -1;  // standard input, or standard output when only that is a terminal
  termios originalSettings{};
  termios runningSettings{};  // what the program runs with, put back when it continues
  std::array<char, ExitBytesHolder::kCapacity> exitBytes{};
  std::size_t leavingLength = 0;
  int leavingFd = -1;
  std::array<struct sigaction, NSIG> originalEnding{};  // by signal number
  stack_t originalHandlerStack{};
  struct sigaction originalWinch {};
  struct sigaction originalPipe {};
  struct sigaction originalStop {};
  struct sigaction originalContinue {};
};

// Process-wide state of the session, reached from signal handlers. It is written only while all
// signals are blocked, so that a handler never sees it half-changed.
SessionState sessionState;
// The stack the handlers run on, so that they still run when a fault comes from a stack that is
// used up.
alignas(std::max_align_t) std::array<std::byte, kHandlerStackBytes> handlerStack{};
// A pipe that a noted signal writes a byte to, so that a wait on the keyboard can wait on it too,
// end at once and tell what changed. Made once for the process, on first use; both ends close on
// exec.
std::array<int, 2> noticePipe = {-1, -1};

// Async-signal-safe: write() only. A full pipe already holds a wake-up, and the wait reads a
// continue there over any resize.
void wakeWaiters(char notice) {
  const int savedErrno = errno;
  if (noticePipe[1] >= 0) {
    [[maybe_unused]] const ssize_t written = ::write(noticePipe[1], &notice, 1);
  }
  errno = savedErrno;
}

SessionState& state() {
  return sessionState;
}

// How long a handler waits for a terminal that takes no output (one never read, or whose output
// is stopped) before it gives up its exit bytes: the signal must still end the process.
constexpr int kLeavingWriteLimit_ms = 250;

// While a drawing is under way, an ending signal is taken when it is over (the exit bytes fit
// what the terminal shows only then), and the signal is held here till then.
volatile std::sig_atomic_t drawingUnderWay = 0;
volatile std::sig_atomic_t endingSignalDuringDrawing = 0;
// The flags of the exit bytes' descriptor from before a handler made it non-blocking; -1 when
// it is as it was. The descriptor can share its flags with the shell's.
volatile std::sig_atomic_t flagsBeforeNonBlocking = -1;

// Async-signal-safe: fcntl() only. Writes to the descriptor fail rather than wait from now on.
void stopBlocking(int fd) {
  if (flagsBeforeNonBlocking >= 0) {
    return;
  }
  const int flags = ::fcntl(fd, F_GETFL);
  if (flags >= 0 && (flags & O_NONBLOCK) == 0 && ::fcntl(fd, F_SETFL, flags | O_NONBLOCK) == 0) {
    flagsBeforeNonBlocking = flags;
  }
}

void restoreBlocking(int fd) {
  if (flagsBeforeNonBlocking >= 0) {
    ::fcntl(fd, F_SETFL, static_cast<int>(flagsBeforeNonBlocking));
    flagsBeforeNonBlocking = -1;
  }
}

int millisecondsSince(const timespec& start) {
  timespec now{};
  ::clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<int>((now.tv_sec - start.tv_sec) * 1000 +
                          (now.tv_nsec - start.tv_nsec) / 1'000'000);
}

// Async-signal-safe: fcntl(), write(), poll() and clock_gettime() only. The bytes may take more
// than one write. They are written without blocking, waiting for room up to
// kLeavingWriteLimit_ms in all, and the descriptor's flags are put back after.
void writeExitBytes(const SessionState& session) {
  const int fd = session.leavingFd;
  if (fd < 0) {
    return;
  }
  stopBlocking(fd);
  timespec start{};
  ::clock_gettime(CLOCK_MONOTONIC, &start);
  std::size_t at = 0;
  while (at < session.leavingLength) {
    const ssize_t written = ::write(fd, session.exitBytes.data() + at, session.leavingLength - at);
    if (written > 0) {
      at += static_cast<std::size_t>(written);
      continue;
    }
    const int waitLeft_ms = kLeavingWriteLimit_ms - millisecondsSince(start);
    if (written == 0 || waitLeft_ms <= 0 || (errno != EINTR && errno != EAGAIN)) {
      break;
    }
    pollfd room{.fd = fd, .events = POLLOUT, .revents = 0};
    ::poll(&room, 1, waitLeft_ms);
  }
  restoreBlocking(fd);
}

// A process in the background leaves the terminal to the job in the foreground. A terminal that
// is not the controlling one has no foreground: it belongs to this program.
bool ownsTerminal(int fd) {
  const pid_t foreground = ::tcgetpgrp(fd);
  return foreground < 0 || foreground == ::getpgrp();
}

// The program takes the terminal again, if it is in the foreground, and the screen is to be
// drawn anew over whatever the terminal showed meanwhile.
void retakeTerminal(const SessionState& session) {
  if (session.terminalFd >= 0 && ownsTerminal(session.terminalFd)) {
    ::tcsetattr(session.terminalFd, TCSANOW, &session.runningSettings);
  }
  wakeWaiters(kContinuedNotice);
}

// Async-signal-safe: what writeExitBytes() calls, tcsetattr(), sigaction() and raise() only.
// SA_RESETHAND has already put the default action back, so the raised signal ends the process as
// it would have ended without the session, when the handler returns; a fault comes back then as
// well. A sanitizer's handler that was there before takes the signal instead, for its report.
void endBySignal(int signal) {
  const SessionState& session = state();
  writeExitBytes(session);
  if (session.terminalFd >= 0) {
    ::tcsetattr(session.terminalFd, TCSANOW, &session.originalSettings);
  }
  const struct sigaction& original = session.originalEnding[static_cast<std::size_t>(signal)];
  if ((original.sa_flags & SA_SIGINFO) != 0 ||
      (original.sa_handler != SIG_DFL && original.sa_handler != SIG_IGN)) {
    ::sigaction(signal, &original, nullptr);
  }
  ::raise(signal);
}

// During a drawing the signal is held for its end, and the drawing's writes stop waiting for the
// terminal, so that one that takes nothing holds back neither the drawing nor the end.
extern "C" void endOnSignal(int signal) {
  if (drawingUnderWay != 0 && !endsAtOnce(signal)) {
    endingSignalDuringDrawing = signal;
    if (state().leavingFd >= 0) {
      stopBlocking(state().leavingFd);
    }
    return;
  }
  endBySignal(signal);
}

// A stop from outside (keyboard signals are off): the terminal is handed back as it was found
// while the process is stopped. The stop itself is the default action, raised with this handler
// out of the way; the process goes on from here when it is continued.
extern "C" void stopOnSignal(int) {
  const int savedErrno = errno;
  const SessionState& session = state();
  if (session.terminalFd >= 0 && ownsTerminal(session.terminalFd)) {
    writeExitBytes(session);
    ::tcsetattr(session.terminalFd, TCSANOW, &session.originalSettings);
  }
  struct sigaction stopping {};
  stopping.sa_handler = SIG_DFL;
  struct sigaction handler {};
  ::sigaction(SIGTSTP, &stopping, &handler);
  sigset_t stopSignal;
  sigemptyset(&stopSignal);
  sigaddset(&stopSignal, SIGTSTP);
  sigset_t blocked;
  ::sigprocmask(SIG_UNBLOCK, &stopSignal, &blocked);
  ::raise(SIGTSTP);
  ::sigprocmask(SIG_SETMASK, &blocked, nullptr);
  ::sigaction(SIGTSTP, &handler, nullptr);
  // Also when the stop was discarded, as it is for a process group without a shell to continue
  // it.
  retakeTerminal(session);
  errno = savedErrno;
}

// Continued after any stop, SIGTTIN and SIGTTOU included.
extern "C" void retakeOnContinue(int) {
  const int savedErrno = errno;
  retakeTerminal(state());
  errno = savedErrno;
}

extern "C" void noteResize(int) {
  wakeWaiters(kResizedNotice);
}

// Only the input side: output processing stays as whoever draws on the terminal has set it.
termios rawFrom(termios settings) {
  settings.c_lflag &= ~static_cast<tcflag_t>(ECHO | ECHONL | ICANON | ISIG | IEXTEN);
  settings.c_iflag &= ~static_cast<tcflag_t>(IXON | IXOFF | ICRNL | INLCR | IGNCR | ISTRIP);
  settings.c_cc[VMIN] = 0;
  settings.c_cc[VTIME] = 0;
  return settings;
}

// The terminal whose settings are saved: the keyboard's, or the screen's when keys come from a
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
  if (session.terminalFd >= 0) {
    session.runningSettings = session.originalSettings;
  }
  const stack_t ownStack{
      .ss_sp = handlerStack.data(), .ss_flags = 0, .ss_size = handlerStack.size()};
  ::sigaltstack(&ownStack, &session.originalHandlerStack);
  forEachEndingSignal([&](int signal) {
    install(signal, endOnSignal, SA_RESETHAND | SA_ONSTACK,
            session.originalEnding[static_cast<std::size_t>(signal)]);
  });
  install(SIGWINCH, noteResize, SA_RESTART, session.originalWinch);
  install(SIGPIPE, SIG_IGN, 0, session.originalPipe);
  // Installed before any screen library starts, so that it leaves stops to the session.
  install(SIGTSTP, stopOnSignal, SA_RESTART, session.originalStop);
  install(SIGCONT, retakeOnContinue, SA_RESTART, session.originalContinue);
}

TerminalSession::~TerminalSession() {
  restore();
}

void TerminalSession::applyRawInput() {
  termios current{};
  if (rawInput() && ::tcgetattr(STDIN_FILENO, &current) == 0) {
    const termios raw = rawFrom(current);
    ::tcsetattr(STDIN_FILENO, TCSANOW, &raw);
  } else if (state().terminalFd >= 0 && ::tcgetattr(state().terminalFd, &current) == 0) {
    // Keys come from elsewhere: what is typed at the terminal the screen is drawn on is not
    // echoed over the screen.
    current.c_lflag &= ~static_cast<tcflag_t>(ECHO | ECHONL);
    ::tcsetattr(state().terminalFd, TCSANOW, &current);
  }
  BlockedSignals blocked;
  SessionState& session = state();
  if (session.terminalFd >= 0) {
    ::tcgetattr(session.terminalFd, &session.runningSettings);
  }
}

void TerminalSession::setExitBytes(std::string_view bytes, int fd) {
  BlockedSignals blocked;
  SessionState& session = state();
  session.leavingFd = fd;
  session.leavingLength = std::min(bytes.size(), kCapacity);
  std::memcpy(session.exitBytes.data(), bytes.data(), session.leavingLength);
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
  forEachEndingSignal([&](int signal) {
    sigaction(signal, &session.originalEnding[static_cast<std::size_t>(signal)], nullptr);
  });
  ::sigaltstack(&session.originalHandlerStack, nullptr);
  sigaction(SIGWINCH, &session.originalWinch, nullptr);
  sigaction(SIGPIPE, &session.originalPipe, nullptr);
  sigaction(SIGTSTP, &session.originalStop, nullptr);
  sigaction(SIGCONT, &session.originalContinue, nullptr);
  session.leavingLength = 0;
}

SignalsHeldForDrawing::SignalsHeldForDrawing() {
  sigset_t held;
  sigfillset(&held);
  forEachEndingSignal([&](int signal) { sigdelset(&held, signal); });
  pthread_sigmask(SIG_BLOCK, &held, &previous_);
  drawingUnderWay = 1;
}

SignalsHeldForDrawing::~SignalsHeldForDrawing() {
  drawingUnderWay = 0;
  if (const int signal = endingSignalDuringDrawing; signal != 0) {
    endBySignal(signal);
  }
  pthread_sigmask(SIG_SETMASK, &previous_, nullptr);
}

// Made when first asked for rather than with the session, so that what keeps descriptors for the
// whole run can take them first: the screen library reads the terminal's description through one
// more while it starts, and under a tight descriptor limit the pipe would have taken it.
int TerminalSession::noticeFd() {
  BlockedSignals blocked;
  if (noticePipe[0] < 0) {
    if (::pipe2(noticePipe.data(), O_CLOEXEC | O_NONBLOCK) != 0) {
      const int error = errno;
      noticePipe = {-1, -1};
      throw std::system_error(error, std::generic_category(),
                              "cannot make the pipe for signal notices");
    }
  }
  return noticePipe[0];
}

bool TerminalSession::rawInput() const {
  return state().terminalFd == STDIN_FILENO;
}

}  // namespace vemra::platform
