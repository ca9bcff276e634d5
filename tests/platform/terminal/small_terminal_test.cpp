// The vemra program on a terminal too small for its screen: it shows the notice, goes on running
// and draws its screen once the terminal is large enough.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>

#include "tests/support/child_process.h"
#include "tests/support/temp_folder.h"
#include "tests/support/watched_pty.h"

namespace vemra::platform {
namespace {

using namespace std::chrono_literals;
using test_support::ChildProcess;
using test_support::WatchedPty;

// The terminal is the program's controlling one, so that resizing it signals the program.
class VemraOnATerminal {
 public:
  VemraOnATerminal(int rows, int columns, const std::filesystem::path& drive)
      : terminal_(rows, columns), vemra_(start(drive, terminal_.programSide())) {}

  WatchedPty& terminal() { return terminal_; }

  // Shows the program's output for `period`, or until `text` stands at row, column.
  bool showsWithin(std::chrono::milliseconds period, int row, int column,
                   const std::u32string& text) {
    const auto end = std::chrono::steady_clock::now() + period;
    do {
      terminal_.pump();
      if (terminal_.screen().text(row, column, static_cast<int>(text.size())) == text) {
        return true;
      }
    } while (std::chrono::steady_clock::now() < end && !ended());
    return false;
  }

  bool ended() { return vemra_.pollEnd().has_value(); }

  // The exit status, or nothing when the program did not exit by itself within the time.
  std::optional<int> exitStatus(std::chrono::milliseconds patience) {
    const auto end = std::chrono::steady_clock::now() + patience;
    while (!ended() && std::chrono::steady_clock::now() < end) {
      terminal_.pump();
    }
    const std::optional<int> status = vemra_.pollEnd();
    if (!status || !WIFEXITED(*status)) {
      return std::nullopt;
    }
    return WEXITSTATUS(*status);
  }

 private:
  static test_support::ProgramStart start(const std::filesystem::path& drive, int terminal) {
    test_support::Environment environment = test_support::inheritedEnvironment();
    environment["TERM"] = "xterm-256color";
    environment["VEMRA_DRIVE"] = drive.string();
    environment["HOME"] = drive.string();
    return {.program = VEMRA_BINARY,
            .arguments = {},
            .workingDirectory = drive,
            .environment = environment,
            .terminal = terminal,
            .standardInput = -1,
            .standardOutput = -1,
            .standardError = -1};
  }

  WatchedPty terminal_;
  ChildProcess vemra_;
};

class SmallTerminalTest : public ::testing::Test {
 protected:
  void SetUp() override { std::ofstream(drive_ / "app.txt") << "01-01-90,Dentist\r\n"; }

  test_support::TempFolder folder_{"vemra-small"};
  const std::filesystem::path drive_ = folder_.path();
};

TEST_F(SmallTerminalTest, TheProgramWaitsOnASmallTerminalAndDrawsOnceItIsLargeEnough) {
  VemraOnATerminal vemra(23, 80, drive_);
  EXPECT_TRUE(vemra.showsWithin(5s, 1, 1,
                                U"vemra needs 80x24; this one is 80x23. Make it bigger, or press "
                                U"Ctrl-C to leave."));
  // Long enough for the title, the tones and the record pass to have reached the closing menu.
  EXPECT_FALSE(vemra.showsWithin(2s, 23, 1, U"never shown"));
  ASSERT_FALSE(vemra.ended()) << "a small terminal ended the program";

  vemra.terminal().resize(24, 80);
  EXPECT_TRUE(vemra.showsWithin(5s, 2, 22, U"Morrowlet 2.6")) << "drawn after the resize";
  vemra.terminal().send("1");
  EXPECT_EQ(vemra.exitStatus(5s), 0);
}

}  // namespace
}  // namespace vemra::platform
