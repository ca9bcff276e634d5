// What the tests of the screen on particular terminals share: a PC screen to hand over, and a
// fixture that draws it on a pseudo-terminal read back through libvterm, for the terminal type
// (TERM, and TERMINFO for a description compiled in the test) and the locale a test chooses.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/ports.h"
#include "platform/terminal/terminal_screen.h"
#include "tests/support/temp_folder.h"
#include "tests/support/terminal_description.h"
#include "tests/support/watched_pty.h"

namespace vemra::platform {

// The cells and cursor of a PC screen, every row named as changed in each view.
struct ScreenToShow {
  CellGrid cells{};
  int cursorRow = 1;
  int cursorColumn = 1;
  CursorMark mark = CursorMark::Hidden;
  mutable ScreenRows rows{};

  // From `row`, `column` on (from 1).
  void write(int row, int column, std::string_view bytes, std::uint8_t attribute) {
    CellRow& cellRow = cells[static_cast<std::size_t>(row - 1)];
    for (const char byte : bytes) {
      cellRow[static_cast<std::size_t>(column++ - 1)] = {static_cast<std::uint8_t>(byte),
                                                         attribute};
    }
  }
  ScreenView view() const {
    for (std::size_t row = 0; row < rows.size(); ++row) {
      rows[row] = &cells[row];
    }
    return {rows, cursorRow, cursorColumn, mark, 0};
  }
};

// xterm-256color in a UTF-8 locale unless a test chooses otherwise before drawnOn().
class ScreenOnTerminalTest : public ::testing::Test {
 protected:
  struct Drawn {
    test_support::WatchedPty& terminal;
    TerminalScreen& screen;
  };

  void SetUp() override {
    ::setenv("TERM", "xterm-256color", 1);
    ::setenv("LC_ALL", "C.UTF-8", 1);
    ::unsetenv("TERMINFO");
    ::unsetenv("VEMRA_BLINK");
    ::unsetenv("NO_COLOR");
  }
  void TearDown() override {
    screen_.reset();
    ::unsetenv("TERMINFO");
    ::setenv("TERM", "xterm-256color", 1);
  }

  // The terminal type `source` (terminfo source naming `name`) describes, compiled with tic.
  void describeAs(const std::string& name, const std::string& source) {
    useDescription(test_support::compiled(folder_.path(), name, source));
  }
  // xterm-256color without the capabilities named.
  void describeAsXtermWithout(const std::vector<std::string>& capabilities) {
    useDescription(test_support::xtermWithout(folder_.path(), "vemra-test", capabilities));
  }

  // A screen on a new terminal of `rows` by `columns` for the environment as it is now; the screen
  // made before is released first.
  Drawn drawnOn(int rows = 25, int columns = 80) {
    screen_.reset();
    terminal_.emplace(rows, columns);
    screen_.emplace(terminal_->programSide());
    screen_->holdExitBytesIn(exitBytes_);
    return {*terminal_, *screen_};
  }

  // What a signal's handler would write now: the bytes the screen last handed on.
  const std::string& exitBytes() const { return exitBytes_.bytes; }

  // Bytes on the terminal as another program would write them: a shell after this one.
  void writeAsTheShell(std::string_view bytes) {
    ASSERT_EQ(::write(terminal_->programSide(), bytes.data(), bytes.size()),
              static_cast<ssize_t>(bytes.size()));
    terminal_->pump();
  }

 private:
  void useDescription(const test_support::BuiltDescription& built) {
    for (const auto& [name, value] : built.environment()) {
      ::setenv(name.c_str(), value.c_str(), 1);
    }
  }

  struct HeldExitBytes final : ExitBytesHolder {
    void setExitBytes(std::string_view given, int) override { bytes = given; }
    std::string bytes;
  };

  test_support::TempFolder folder_{"vemra-terminfo"};
  HeldExitBytes exitBytes_;
  std::optional<test_support::WatchedPty> terminal_;  // outlives the screen drawn on it
  std::optional<TerminalScreen> screen_;
};

}  // namespace vemra::platform
