#include "platform/terminal/terminal_session.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>
#include <sys/mman.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <array>
#include <csignal>
#include <limits>
#include <optional>
#include <string>
#include <string_view>

#include "platform/portable/session_bytes.h"

namespace vemra::platform {
namespace {

constexpr tcflag_t kRawOffLocal = ECHO | ICANON | ISIG;
constexpr tcflag_t kRawOffInput = IXON | ICRNL;

// A child process whose standard input and output are a pseudo-terminal, running a session.
class SessionChild {
 public:
  // `afterStart` runs in the child once the session has taken over; then the child writes
  // "READY" and waits to be signalled.
  enum class Group { OwnGroup, OwnSession };
  // Where the keys come from: the terminal, or elsewhere (standard input /dev/null).
  enum class Keys { FromTheTerminal, FromElsewhere };

  template <typename AfterStart>
  explicit SessionChild(AfterStart afterStart, Group group = Group::OwnGroup,
                        Keys keys = Keys::FromTheTerminal) {
    if (::openpty(&master_, &slave_, nullptr, nullptr, nullptr) != 0) {
      ADD_FAILURE() << "openpty failed";
      return;
    }
    ::tcgetattr(slave_, &original_);
    pid_ = ::fork();
    if (pid_ == 0) {
      // A process group of its own in this session can be stopped; the group of a new session
      // has no one to continue it, and stop signals are discarded.
      if (group == Group::OwnGroup) {
        ::setpgid(0, 0);
      } else {
        ::setsid();
      }
      if (keys == Keys::FromTheTerminal) {
        ::dup2(slave_, STDIN_FILENO);
      } else {
        const int nothing = ::open("/dev/null", O_RDONLY);
        ::dup2(nothing, STDIN_FILENO);
      }
      ::dup2(slave_, STDOUT_FILENO);
      const rlimit noCore{0, 0};
      ::setrlimit(RLIMIT_CORE, &noCore);
      TerminalSession session;
      session.applyRawInput();
      session.setExitBytes("LEAVING", STDOUT_FILENO);
      afterStart(session);
      const std::string ready = "READY";
      [[maybe_unused]] const ssize_t written = ::write(STDOUT_FILENO, ready.data(), ready.size());
      for (;;) {
        ::pause();
      }
    }
  }
  ~SessionChild() {
    if (pid_ > 0 && !waited_) {
      ::kill(pid_, SIGKILL);
      ::waitpid(pid_, nullptr, 0);
    }
    ::close(master_);
    ::close(slave_);
  }
  SessionChild(const SessionChild&) = delete;
  SessionChild& operator=(const SessionChild&) = delete;

  // What the child wrote, until `marker` arrived or nothing came for `quiet_ms`.
  std::string readUntil(const std::string& marker, int quiet_ms = 1000) {
    std::string bytes;
    std::array<char, 256> buffer{};
    pollfd ready{master_, POLLIN, 0};
    while (bytes.find(marker) == std::string::npos && ::poll(&ready, 1, quiet_ms) > 0) {
      const ssize_t count = ::read(master_, buffer.data(), buffer.size());
      if (count <= 0) {
        break;
      }
      bytes.append(buffer.data(), static_cast<std::size_t>(count));
    }
    return bytes;
  }

  termios settings() const {
    termios now{};
    ::tcgetattr(slave_, &now);
    return now;
  }
  const termios& original() const { return original_; }
  pid_t pid() const { return pid_; }

  // Sends `signal` and waits until the child has stopped (true), or ended.
  bool stopBy(int signal) {
    ::kill(pid_, signal);
    int status = 0;
    return ::waitpid(pid_, &status, WUNTRACED) == pid_ && WIFSTOPPED(status);
  }
  bool continueAfterStop() {
    ::kill(pid_, SIGCONT);
    int status = 0;
    return ::waitpid(pid_, &status, WCONTINUED) == pid_ && WIFCONTINUED(status);
  }
  void send(std::string_view bytes) const {
    ASSERT_EQ(::write(master_, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
  }

  // The signal that ended the child, or 0.
  int endBy(int signal) {
    ::kill(pid_, signal);
    return end();
  }
  int end() {
    int status = 0;
    ::waitpid(pid_, &status, 0);
    waited_ = true;
    return WIFSIGNALED(status) ? WTERMSIG(status) : 0;
  }

 private:
  int master_ = -1;
  int slave_ = -1;
  termios original_{};
  pid_t pid_ = -1;
  bool waited_ = false;
};

TEST(TerminalSession, TakesOverStandardInputInRawMode) {
  SessionChild child([](TerminalSession&) {});
  ASSERT_NE(child.readUntil("READY").find("READY"), std::string::npos);
  const termios raw = child.settings();
  EXPECT_EQ(raw.c_lflag & kRawOffLocal, 0U);
  EXPECT_EQ(raw.c_iflag & kRawOffInput, 0U);
  EXPECT_EQ(raw.c_cc[VMIN], 0);
  EXPECT_EQ(raw.c_oflag, child.original().c_oflag);
}

// Keys from elsewhere and the screen on the terminal: what is typed there is not echoed over the
// screen, and the terminal echoes again at the end.
TEST(TerminalSession, ATerminalThatOnlyShowsTheScreenDoesNotEcho) {
  SessionChild child([](TerminalSession&) {}, SessionChild::Group::OwnGroup,
                     SessionChild::Keys::FromElsewhere);
  ASSERT_NE(child.readUntil("READY").find("READY"), std::string::npos);
  EXPECT_EQ(child.settings().c_lflag & (ECHO | ECHONL), 0U);
  EXPECT_EQ(child.settings().c_lflag & ICANON, child.original().c_lflag & ICANON);
  EXPECT_EQ(child.endBy(SIGTERM), SIGTERM);
  EXPECT_EQ(child.settings().c_lflag, child.original().c_lflag);
}

TEST(TerminalSession, EndingSignalsRestoreTheTerminalAndEndTheProcess) {
  for (const int signal : {SIGTERM, SIGHUP, SIGINT, SIGQUIT, SIGABRT}) {
    SCOPED_TRACE(testing::Message() << "signal " << signal);
    SessionChild child([](TerminalSession&) {});
    ASSERT_NE(child.readUntil("READY").find("READY"), std::string::npos);
    EXPECT_EQ(child.endBy(signal), signal);
    EXPECT_NE(child.readUntil("LEAVING").find("LEAVING"), std::string::npos);
    EXPECT_EQ(child.settings().c_lflag, child.original().c_lflag);
    EXPECT_EQ(child.settings().c_iflag, child.original().c_iflag);
  }
}

// A fault of the program's own: its handler runs on a stack of the session's, and the process
// ends by the fault, at once even while a drawing holds the other signals back. The sanitizer
// runtime reports the fault after the handler, and ends the process itself.
void overflowTheStack(int depth) {
  std::array<volatile char, 4096> frame{};
  frame[0] = static_cast<char>(depth);
  if (depth < std::numeric_limits<int>::max()) {
    overflowTheStack(depth + 1);
  }
  frame[1] = frame[0];
}

void writeToAProtectedPage() {
  void* const page = ::mmap(nullptr, 4096, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  *static_cast<volatile int*>(page) = 1;
}

TEST(TerminalSession, AFaultRestoresTheTerminalAndEndsTheProcess) {
  struct Fault {
    const char* name;
    void (*fault)();
  };
  for (const Fault& fault : {Fault{"the stack used up", [] { overflowTheStack(0); }},
                             Fault{"a fault while drawing", [] {
                                     const SignalsHeldForDrawing drawing;
                                     writeToAProtectedPage();
                                   }}}) {
    SCOPED_TRACE(fault.name);
    SessionChild child([&](TerminalSession&) { fault.fault(); });
    EXPECT_NE(child.readUntil("LEAVING").find("LEAVING"), std::string::npos);
#ifndef __SANITIZE_ADDRESS__
    EXPECT_EQ(child.end(), SIGSEGV);
#else
    child.end();
#endif
    EXPECT_EQ(child.settings().c_lflag, child.original().c_lflag);
  }
}

// Waits in the child, as the program waits for keys, for the return from a stop; then writes
// back the next bytes typed, which raw mode hands over as they are.
void echoTypedAfterContinue(TerminalSession&) {
  const int notices = TerminalSession::noticeFd();
  const std::string ready = "READY";
  [[maybe_unused]] ssize_t written = ::write(STDOUT_FILENO, ready.data(), ready.size());
  for (char notice = 0; notice != kContinuedNotice;) {
    if (::read(notices, &notice, 1) != 1) {
      ::usleep(1000);
    }
  }
  const std::string continued = "CONTINUED";
  written = ::write(STDOUT_FILENO, continued.data(), continued.size());
  std::array<char, 16> typed{};
  ssize_t count = 0;
  while ((count = ::read(STDIN_FILENO, typed.data(), typed.size())) <= 0) {
    ::usleep(1000);
  }
  const std::string answer = "TYPED:" + std::string(typed.data(), count) + ";";
  written = ::write(STDOUT_FILENO, answer.data(), answer.size());
}

TEST(TerminalSession, AStopHandsTheTerminalBackUntilTheProcessContinues) {
  SessionChild child(echoTypedAfterContinue);
  ASSERT_NE(child.readUntil("READY").find("READY"), std::string::npos);
  ASSERT_TRUE(child.stopBy(SIGTSTP));
  EXPECT_NE(child.readUntil("LEAVING").find("LEAVING"), std::string::npos);
  EXPECT_EQ(child.settings().c_lflag, child.original().c_lflag);
  EXPECT_EQ(child.settings().c_iflag, child.original().c_iflag);

  ASSERT_TRUE(child.continueAfterStop());
  ASSERT_NE(child.readUntil("CONTINUED").find("CONTINUED"), std::string::npos);
  // Ctrl+C comes through as a key: the terminal is raw again and sends no signal.
  child.send("\x03");
  EXPECT_NE(child.readUntil(";").find("TYPED:\x03;"), std::string::npos);
  EXPECT_EQ(child.settings().c_lflag & kRawOffLocal, 0U);
  EXPECT_EQ(child.settings().c_iflag & kRawOffInput, 0U);
}

TEST(TerminalSession, AStopThatIsDiscardedLeavesTheTerminalRaw) {
  SessionChild child(echoTypedAfterContinue, SessionChild::Group::OwnSession);
  ASSERT_NE(child.readUntil("READY").find("READY"), std::string::npos);
  ::kill(child.pid(), SIGTSTP);
  ASSERT_NE(child.readUntil("CONTINUED").find("CONTINUED"), std::string::npos);
  child.send("\x03");
  EXPECT_NE(child.readUntil(";").find("TYPED:\x03;"), std::string::npos);
  EXPECT_EQ(child.settings().c_lflag & kRawOffLocal, 0U);
}

TEST(TerminalSession, RestorePutsTheTerminalAndTheSignalsBack) {
  SessionChild child([](TerminalSession& session) {
    session.restore();
    session.restore();
  });
  ASSERT_NE(child.readUntil("READY").find("READY"), std::string::npos);
  EXPECT_EQ(child.settings().c_lflag, child.original().c_lflag);
  // SIGTERM has its default action again: no exit bytes are written.
  EXPECT_EQ(child.endBy(SIGTERM), SIGTERM);
  EXPECT_EQ(child.readUntil("LEAVING", 100), "");
}

// A noted signal makes the notice descriptor readable, so that a wait on the keyboard ends, with
// a byte that says which change it was; once read empty the descriptor is quiet again.
TEST(TerminalSession, ResizeAndContinueWakeTheNoticeDescriptorWithTheirBytes) {
  SessionChild child([](TerminalSession&) {
    const auto readable = [] {
      pollfd notice{TerminalSession::noticeFd(), POLLIN, 0};
      return ::poll(&notice, 1, 0) == 1;
    };
    std::string answer = readable() ? "early;" : "";
    for (const int signal : {SIGWINCH, SIGCONT, SIGWINCH}) {
      ::raise(signal);
      answer += readable() ? "woken:" : "asleep:";
      std::array<char, 64> notices{};
      const ssize_t count = ::read(TerminalSession::noticeFd(), notices.data(), notices.size());
      answer += std::string(notices.data(), static_cast<std::size_t>(std::max<ssize_t>(count, 0)));
      answer += readable() ? ",woken;" : ",asleep;";
    }
    answer += "END";
    [[maybe_unused]] const ssize_t written = ::write(STDOUT_FILENO, answer.data(), answer.size());
  });
  EXPECT_NE(child.readUntil("END").find("woken:w,asleep;woken:c,asleep;woken:w,asleep;END"),
            std::string::npos);
}

}  // namespace
}  // namespace vemra::platform
