// The PC colours on a terminal: on 16 colours (xterm-256color) and on 8 (xterm), where bright
// foregrounds are bold; black backgrounds painted, not left to the terminal's default.
#include <gtest/gtest.h>
#include <vterm.h>

#include <cstdint>
#include <utility>
#include <vector>

#include "tests/platform/terminal/screen_on_terminal.h"

namespace vemra::platform {
namespace {

using TerminalColoursTest = ScreenOnTerminalTest;

int indexOf(const VTermColor& colour) {
  return VTERM_COLOR_IS_INDEXED(&colour) ? colour.indexed.idx : -1;
}

// One cell in each attribute, side by side on row 5; they show in the terminal's colour indices.
TEST_F(TerminalColoursTest, CellsShowInTheirPcColours) {
  struct Shown {
    std::uint8_t attribute;
    int foreground;  // the terminal's colour index
    int background;
    bool bold;
    bool blink;
  };
  struct Case {
    const char* terminalType;
    std::vector<Shown> cells;
  };
  // PC colour 1 is blue (terminal 4), 4 is red (terminal 1), 6 brown (terminal 3). With 8
  // colours a bright foreground is bold: dark grey (8) is bold black.
  const Case cases[] = {
      {"xterm-256color",
       {{0x07, 7, 0, false, false},
        {0x01, 4, 0, false, false},
        {0x04, 1, 0, false, false},
        {0x06, 3, 0, false, false},
        {0x0E, 11, 0, false, false},
        {0x1F, 15, 4, false, false},
        {0x4A, 10, 1, false, false},
        {0x70, 0, 7, false, false},
        {0x08, 8, 0, false, false},
        {0x8B, 14, 0, false, true},
        {0x9D, 13, 4, false, true}}},
      {"xterm",
       {{0x07, 7, 0, false, false},
        {0x01, 4, 0, false, false},
        {0x04, 1, 0, false, false},
        {0x06, 3, 0, false, false},
        {0x08, 0, 0, true, false},
        {0x0E, 3, 0, true, false},
        {0x1F, 7, 4, true, false},
        {0x4A, 2, 1, true, false},
        {0x70, 0, 7, false, false},
        {0x78, 0, 7, true, false},
        {0x8B, 6, 0, true, true},
        {0x9D, 5, 4, true, true}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.terminalType);
    ::setenv("TERM", c.terminalType, 1);
    auto [terminal, screen] = drawnOn();
    ScreenToShow pc;
    int column = 1;
    for (const Shown& shown : c.cells) {
      pc.write(5, column++, "X", shown.attribute);
    }
    screen.flush(pc.view());
    terminal.pump();
    column = 1;
    for (const Shown& shown : c.cells) {
      const VTermScreenCell cell = terminal.screen().rawCell(5, column++);
      SCOPED_TRACE(testing::Message() << "attribute " << std::hex << int{shown.attribute});
      EXPECT_EQ(indexOf(cell.fg), shown.foreground);
      EXPECT_EQ(indexOf(cell.bg), shown.background);
      EXPECT_EQ(cell.attrs.bold != 0, shown.bold);
      EXPECT_EQ(cell.attrs.blink != 0, shown.blink);
    }
  }
}

TEST_F(TerminalColoursTest, BlackBackgroundsArePaintedNotLeftToTheDefault) {
  auto [terminal, screen] = drawnOn();
  ScreenToShow pc;
  screen.flush(pc.view());
  terminal.pump();
  for (const auto& [row, column] : {std::pair{1, 1}, {13, 40}, {25, 80}}) {
    const VTermScreenCell cell = terminal.screen().rawCell(row, column);
    EXPECT_FALSE(VTERM_COLOR_IS_DEFAULT_BG(&cell.bg)) << row << "," << column;
    EXPECT_EQ(indexOf(cell.bg), 0) << row << "," << column;
  }
}

}  // namespace
}  // namespace vemra::platform
