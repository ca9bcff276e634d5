// A program running on a pseudo-terminal, read back through libvterm in this process: the screen,
// plus what only this emulator can give: the raw bytes, the terminal modes, the alternate screen
// and the cursor's shape.
#pragma once

#include <termios.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "tests/support/child_process.h"
#include "tests/support/program_on_terminal.h"
#include "tests/support/watched_pty.h"

namespace vemra::test_support {

class ProgramOnPty final : public ProgramOnTerminal {
 public:
  explicit ProgramOnPty(const LaunchOptions& options);
  ~ProgramOnPty() override;
  ProgramOnPty(const ProgramOnPty&) = delete;
  ProgramOnPty& operator=(const ProgramOnPty&) = delete;

  void send(std::string_view bytes) override { terminal_.send(bytes); }
  // Writes bytes to the screen as another program on the same terminal would: a shell while the
  // program is stopped.
  void writeAsAnotherProgram(std::string_view bytes);
  // Holds back everything the program writes from now on, as a terminal that reads nothing: the
  // program's writes to it block.
  void suspendOutput();
  void resize(int rows, int columns) override;
  bool waitUntil(const std::function<bool()>& holds,
                 std::chrono::milliseconds timeout = kPatience) override;
  void pumpFor(std::chrono::milliseconds period) override;
  const ScreenReadout& screen() const override { return terminal_.screen(); }

  const std::string& rawOutput() const { return terminal_.everything(); }
  bool altScreen() const { return terminal_.screen().altScreen(); }
  bool cursorVisible() const override { return terminal_.screen().cursorVisible(); }
  // As VTERM_PROP_CURSORSHAPE: 1 block (also the terminal's own, after a reset), 2 underline.
  int cursorShape() const { return terminal_.screen().cursorShape(); }
  // The modes of the terminal the program runs on, as the program left them.
  termios terminalModes() const { return terminal_.pty().modes(); }

  // Closes the terminal's master side, as a terminal window closing would.
  void hangUp() { terminal_.pty().hangUp(); }
  void signal(int signalNumber) override { child_->signal(signalNumber); }
  std::optional<ProcessEnd> waitForExit(std::chrono::milliseconds timeout = kPatience) override;
  bool running() const override { return !end_.has_value(); }
  pid_t pid() const override { return child_->pid(); }

 private:
  // Waits for output or the end of the process until the deadline, and takes in what came.
  void pump(std::chrono::steady_clock::time_point deadline);
  void reapChild();

  WatchedPty terminal_;
  std::optional<ChildProcess> child_;
  bool usesFakeClock_ = false;
  std::optional<ProcessEnd> end_;
};

}  // namespace vemra::test_support
