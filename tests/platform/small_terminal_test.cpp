// The vemra program on a terminal too small for its screen: it shows the notice, goes on running
// and draws its screen once the terminal is large enough.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <thread>

#include "tests/platform/emulated_terminal.h"

namespace vemra::platform {
namespace {

using namespace std::chrono_literals;

class VemraOnATerminal {
 public:
  VemraOnATerminal(int rows, int columns, const std::filesystem::path& drive)
      : terminal_(rows, columns) {
    pid_ = ::fork();
    if (pid_ == 0) {
      startProgram(drive);
    }
  }
  ~VemraOnATerminal() {
    if (!ended()) {
      ::kill(pid_, SIGKILL);
      ::waitpid(pid_, nullptr, 0);
    }
  }
  VemraOnATerminal(const VemraOnATerminal&) = delete;
  VemraOnATerminal& operator=(const VemraOnATerminal&) = delete;

  EmulatedTerminal& terminal() { return terminal_; }

  // Shows the program's output for `period`, or until `text` stands at row, column.
  bool showsWithin(std::chrono::milliseconds period, int row, int column,
                   const std::u32string& text) {
    const auto end = std::chrono::steady_clock::now() + period;
    do {
      terminal_.pump();
      if (terminal_.text(row, column, static_cast<int>(text.size())) == text) {
        return true;
      }
    } while (std::chrono::steady_clock::now() < end && !ended());
    return false;
  }

  bool ended() {
    if (!status_) {
      int status = 0;
      if (::waitpid(pid_, &status, WNOHANG) == pid_) {
        status_ = status;
      }
    }
    return status_.has_value();
  }

  // The exit status, or nothing when the program did not exit by itself within the time.
  std::optional<int> exitStatus(std::chrono::milliseconds patience) {
    const auto end = std::chrono::steady_clock::now() + patience;
    while (!ended() && std::chrono::steady_clock::now() < end) {
      terminal_.pump();
    }
    if (!status_ || !WIFEXITED(*status_)) {
      return std::nullopt;
    }
    return WEXITSTATUS(*status_);
  }

 private:
  // In the child: the terminal as the controlling one, so that resizing it signals the program.
  [[noreturn]] void startProgram(const std::filesystem::path& drive) const {
    const int side = terminal_.programSide();
    ::setsid();
    ::ioctl(side, TIOCSCTTY, 0);
    ::dup2(side, STDIN_FILENO);
    ::dup2(side, STDOUT_FILENO);
    ::dup2(side, STDERR_FILENO);
    ::setenv("TERM", "xterm-256color", 1);
    ::setenv("VEMRA_DRIVE", drive.c_str(), 1);
    ::setenv("HOME", drive.c_str(), 1);
    if (::chdir(drive.c_str()) == 0) {
      ::execl(VEMRA_BINARY, VEMRA_BINARY, static_cast<char*>(nullptr));
    }
    ::_exit(127);
  }

  EmulatedTerminal terminal_;
  pid_t pid_ = -1;
  std::optional<int> status_;
};

class SmallTerminalTest : public ::testing::Test {
 protected:
  void SetUp() override { std::ofstream(drive_ / "app.txt") << "01-01-90,Dentist\r\n"; }
  void TearDown() override { std::filesystem::remove_all(drive_); }

  std::filesystem::path drive_ = [] {
    std::string pattern = (std::filesystem::temp_directory_path() / "vemra-small-XXXXXX").string();
    return std::filesystem::path(::mkdtemp(pattern.data()));
  }();
};

TEST_F(SmallTerminalTest, TheProgramWaitsOnASmallTerminalAndDrawsOnceItIsLargeEnough) {
  VemraOnATerminal vemra(24, 80, drive_);
  EXPECT_TRUE(
      vemra.showsWithin(5s, 1, 1, U"vemra needs a terminal of 80x25 or more; this one is 80x24."));
  // Long enough for the title, the tones and the record pass to have reached the closing menu.
  EXPECT_FALSE(vemra.showsWithin(2s, 25, 1, U"never shown"));
  ASSERT_FALSE(vemra.ended()) << "a small terminal ended the program";

  vemra.terminal().resize(25, 80);
  EXPECT_TRUE(vemra.showsWithin(5s, 2, 22, U"Morrowlet 2.6")) << "drawn after the resize";
  vemra.terminal().send("1");
  EXPECT_EQ(vemra.exitStatus(5s), 0);
}

}  // namespace
}  // namespace vemra::platform
