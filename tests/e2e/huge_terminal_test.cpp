// The program on terminals far larger than its screen: what it keeps and what it writes stay those
// of an 80x25 terminal, read as bytes, with no emulator, which could not hold such a terminal; and
// on one of 320x110 the border's colour as far as its last cell.
#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <string>

#include "tests/e2e/vemra_session.h"
#include "tests/support/child_process.h"
#include "tests/support/pty_pair.h"

namespace vemra::test_support {
namespace {

struct RunFigures {
  std::size_t bytesToMenu = 0;
  long peakKilobytes = 0;  // VmHWM at the menu
};

long peakResidentKilobytes(pid_t pid) {
  std::ifstream status("/proc/" + std::to_string(pid) + "/status");
  for (std::string line; std::getline(status, line);) {
    if (line.rfind("VmHWM:", 0) == 0) {
      return std::stol(line.substr(6));
    }
  }
  return -1;
}

class EndToEndHugeTerminal : public VemraTest {
 protected:
  // Runs to the closing menu on a terminal of that size, then leaves by key 1.
  RunFigures runOn(int rows, int columns) const {
    PtyPair pty(rows, columns);
    ProgramStart start;
    start.program = VEMRA_BINARY;
    start.workingDirectory = workspace.currentDirectory();
    start.environment = launchEnvironment(options());
    start.terminal = pty.programSide();
    ChildProcess program(start);
    pty.closeProgramSide();
    std::string output;
    const auto deadline = steady_clock::now() + 20s;
    while (output.find(kMenuText) == std::string::npos && steady_clock::now() < deadline) {
      pty.waitForOutput(100);
      pty.readAvailable(output);
    }
    EXPECT_NE(output.find(kMenuText), std::string::npos) << "no menu on " << rows << "x" << columns;
    RunFigures figures{output.size(), peakResidentKilobytes(program.pid())};
    pty.send("1");
    EXPECT_EQ(ProcessEnd::fromWaitStatus(program.waitForEnd()), ProcessEnd::exited(0));
    return figures;
  }
};

TEST_F(EndToEndHugeTerminal, KeepsAndWritesNoMoreThanOnAnOrdinaryTerminal) {
  workspace.writeAppointments({"05-15-90,Dentist", "05-16-90,Meeting"});
  // As far as the border is written blank by blank; beyond it, it is erased.
  const RunFigures ordinary = runOn(100, 300);
  for (const auto& [rows, columns] : {std::pair{10000, 10000}, std::pair{65535, 65535}}) {
    SCOPED_TRACE(std::to_string(rows) + "x" + std::to_string(columns));
    const RunFigures huge = runOn(rows, columns);
    // Beyond that, the border is erased a row at a time and once below.
    EXPECT_LT(huge.bytesToMenu, ordinary.bytesToMenu + 2048);
    EXPECT_LT(huge.peakKilobytes, ordinary.peakKilobytes + 1024);
  }
}

// Past the 300 columns and 100 rows that the border is written to blank by blank, it is erased:
// those cells show the border's black as well, not the terminal's own background. On libvterm
// alone: what tmux copies from its pane leaves out the erased cells at a row's end.
TEST_F(EndToEndHugeTerminal, TheBorderReachesTheFarCells) {
  constexpr int kRows = 110;
  constexpr int kColumns = 320;
  workspace.writeAppointments({"05-15-90,Dentist"});
  LaunchOptions large = options();
  large.rows = kRows;
  large.columns = kColumns;
  auto terminal = launch(large);
  ASSERT_TRUE(waitForMenu(*terminal)) << terminal->screenDump();
  const struct {
    int row;
    int column;
  } farCells[] = {{1, 81},  {1, 300}, {1, 301},     {50, kColumns},
                  {100, 1}, {101, 1}, {kRows, 150}, {kRows, kColumns}};
  for (const auto& [row, column] : farCells) {
    const ScreenCell cell = terminal->cell(row, column);
    EXPECT_TRUE(!cell.defaultBackground && cell.background == 0)
        << "row " << row << ", column " << column << ": background " << cell.background
        << (cell.defaultBackground ? ", the terminal's own" : "");
  }
  EXPECT_TRUE(showsInColour(*terminal, 22, 11, kMenuText, kGreen));
}

}  // namespace
}  // namespace vemra::test_support
