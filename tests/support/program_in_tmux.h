// A program running in a detached tmux session of the terminal's exact size, with a tmux server
// of its own: keys sent with send-keys, the screen read with capture-pane. A second emulator
// beside libvterm, so that a fault one of them forgives shows on the other.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "tests/support/program_on_terminal.h"
#include "tests/support/temp_folder.h"
#include "tests/support/tmux_capture.h"

namespace vemra::test_support {

class ProgramInTmux final : public ProgramOnTerminal {
 public:
  // Takes the program, its arguments, working directory, environment, clock and the terminal's
  // size; the program's standard streams are always the terminal.
  explicit ProgramInTmux(const LaunchOptions& options);
  // Ends the program and the tmux server.
  ~ProgramInTmux() override;
  ProgramInTmux(const ProgramInTmux&) = delete;
  ProgramInTmux& operator=(const ProgramInTmux&) = delete;

  void send(std::string_view bytes) override;
  void resize(int rows, int columns) override;
  bool waitUntil(const std::function<bool()>& holds,
                 std::chrono::milliseconds timeout = kPatience) override;
  void pumpFor(std::chrono::milliseconds period) override;
  std::optional<ProcessEnd> waitForExit(std::chrono::milliseconds timeout = kPatience) override;
  bool running() const override { return !end_.has_value(); }
  void signal(int signalNumber) override;
  pid_t pid() const override { return pid_; }
  bool cursorVisible() const override { return cursorVisible_; }
  const ScreenReadout& screen() const override { return screen_; }

 private:
  // Runs one tmux command line against this test's server and returns what it printed.
  std::string tmux(const std::vector<std::string>& arguments) const;
  // The pane's screen as capture-pane prints it, then a line of its size and cursor.
  std::string capture() const;
  // Reads the pane again: its screen, its cursor and whether the program has ended.
  void refresh();

  TempFolder folder_{"vemra-tmux"};
  CapturedScreen screen_;
  pid_t pid_ = -1;
  bool cursorVisible_ = true;
  bool usesFakeClock_ = false;
  std::optional<ProcessEnd> end_;
};

}  // namespace vemra::test_support
