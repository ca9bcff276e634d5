// The PC colours on terminals of 16 colours (xterm-256color) and of 8 (xterm), where bright
// foregrounds are bold; bold is turned off only by resetting every attribute, which also selects
// the normal character set.
#include <gtest/gtest.h>
#include <vterm.h>

#include <cstdint>
#include <vector>

#include "tests/platform/terminal/screen_on_terminal.h"

namespace vemra::platform {
namespace {

using PcColoursTest = ScreenOnTerminalTest;

int indexOf(const VTermColor& colour) {
  return VTERM_COLOR_IS_INDEXED(&colour) ? colour.indexed.idx : -1;
}

// One cell in each attribute, side by side on row 5; they show in the terminal's colour indices.
TEST_F(PcColoursTest, CellsShowInTheirPcColours) {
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

// On 8 colours in the C locale, lines are drawn in the terminal's line-drawing set. A line in
// yellow that goes on in green, or in blinking cyan that goes on in steady cyan, is reset on the
// way, and the reset selects the normal set: the line-drawing set is selected again.
TEST_F(PcColoursTest, OnEightColoursALineGoesOnInTheLineDrawingSetAfterTheAttributesAreReset) {
  ::setenv("TERM", "xterm", 1);
  ::setenv("LC_ALL", "C", 1);
  auto [terminal, screen] = drawnOn();
  ScreenToShow pc;
  pc.write(3, 10, "\xda\xc4\xc4", 0x0E);
  pc.write(3, 13, "\xc4\xbf", 0x02);
  pc.write(4, 10, "\xb3", 0x8B);
  pc.write(4, 11, "\xb3", 0x0B);
  screen.flush(pc.view());
  terminal.pump();
  EXPECT_EQ(terminal.screen().textAt(3, 10, 5), "┌───┐");
  EXPECT_EQ(terminal.screen().textAt(4, 10, 2), "││");
  EXPECT_TRUE(terminal.screen().cell(3, 12).bold);
  EXPECT_FALSE(terminal.screen().cell(3, 13).bold);
}

}  // namespace
}  // namespace vemra::platform
