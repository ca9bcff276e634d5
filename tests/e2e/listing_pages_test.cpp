// A listing of three pages: the first, a continuation page, and a third part after the space bar
// that scrolls the screen past its 24th row; one note holds a tab. After each page the screen is
// held cell by cell against the whole screen drawn afresh (a window change repaints it over what
// another program wrote), so that a cell drawn from a change missed (a scroll, a clear, a copy)
// shows; and a window of 80x24 shows rows 1 to 24 of each page as one of 80x25 does.
#include <gtest/gtest.h>
#include <signal.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "tests/e2e/vemra_session.h"

namespace vemra::test_support {
namespace {

// Ten records a page, each listed: today's, tomorrow's with a tab in its note, and later ones
// numbered by their place in the file.
std::vector<std::string> threePages() {
  std::vector<std::string> lines = {"05-15-90,Dentist", "05-16-90,Call\tthe bank"};
  for (int record = 3; record <= 50; ++record) {
    lines.push_back("05-20-90,Meeting " + std::to_string(record));
  }
  return lines;
}

bool showsThePrompt(const ProgramOnTerminal& terminal) {
  return terminal.textAt(24, 15, static_cast<int>(kPagingPrompt.size())) == kPagingPrompt &&
         terminal.textAt(4, 52, 7) == "Time = ";
}

bool waitForPrompt(ProgramOnTerminal& terminal) {
  return terminal.waitUntil([&] { return showsThePrompt(terminal); });
}

class EndToEndListingPages : public VemraTest {
 protected:
  // The same run at 80x25 and at 80x24.
  void launchBoth() {
    LaunchOptions launchOptions = options();
    whole_ = launch(launchOptions);
    launchOptions.rows = 24;
    view_ = launch(launchOptions);
  }

  bool bothReach(const std::function<bool(ProgramOnTerminal&)>& stage) {
    return stage(*whole_) && stage(*view_);
  }
  void sendBoth(std::string_view keys) {
    whole_->send(keys);
    view_->send(keys);
  }

  // What each shows is what it shows when the whole screen is drawn again over a terminal another
  // program wrote over; and rows 1 to 24 are the same on both.
  void expectEachDrawnAsAfresh(const std::string& page) {
    SCOPED_TRACE(page);
    for (ProgramOnPty* terminal : {whole_.get(), view_.get()}) {
      terminal->pumpFor(100ms);
      const std::vector<ScreenCell> drawn = cellsOf(*terminal);
      const std::string dump = terminal->screenDump();
      terminal->writeAsAnotherProgram("\x1b[H\x1b[2J\x1b[44mWritten over by another program");
      terminal->signal(SIGWINCH);
      EXPECT_TRUE(terminal->waitUntil([&] { return showsAgain(*terminal, drawn); }))
          << "as drawn page by page, at " << terminal->rows() << " rows:\n"
          << dump << "drawn afresh:\n"
          << terminal->screenDump();
    }
    for (int row = 1; row <= 24; ++row) {
      for (int column = 1; column <= 80; ++column) {
        if (!isClockCell(row, column) &&
            !looksTheSame(view_->cell(row, column), whole_->cell(row, column))) {
          ADD_FAILURE() << "row " << row << ", column " << column << " differs; at 80x24:\n"
                        << view_->screenDump() << "at 80x25:\n"
                        << whole_->screenDump();
          return;
        }
      }
    }
  }

  std::unique_ptr<ProgramOnPty> whole_;
  std::unique_ptr<ProgramOnPty> view_;
};

TEST_F(EndToEndListingPages, EachPageIsDrawnAsTheWholeScreenDrawnAfresh) {
  workspace.writeAppointments(threePages());
  launchBoth();
  ASSERT_TRUE(bothReach(waitForPrompt)) << whole_->screenDump();
  // The tab moves the note on to column 41, the next of every eighth.
  EXPECT_TRUE(showsInColour(*whole_, 10, 29, "Call        the bank", kYellow))
      << whole_->screenDump();
  EXPECT_TRUE(showsInColour(*whole_, 18, 29, "Meeting 10", kGreen));
  expectEachDrawnAsAfresh("the first page");

  sendBoth("x");
  ASSERT_TRUE(bothReach([](ProgramOnTerminal& terminal) {
    return terminal.waitUntil([&] {
      return terminal.textAt(4, 32, 12) == " Appointment" && terminal.rowText(2).empty() &&
             showsThePrompt(terminal);
    });
  })) << whole_->screenDump();
  EXPECT_TRUE(showsInColour(*whole_, 6, 29, "Meeting 11", kGreen)) << whole_->screenDump();
  EXPECT_TRUE(showsInColour(*whole_, 15, 29, "Meeting 20", kGreen));
  expectEachDrawnAsAfresh("the continuation page");

  sendBoth(" ");
  ASSERT_TRUE(bothReach(waitForMenu)) << whole_->screenDump();
  // The last line stands on row 23, the menu's two lines over the two before it.
  EXPECT_TRUE(showsInColour(*whole_, 23, 29, "Meeting 50", kGreen)) << whole_->screenDump();
  EXPECT_TRUE(showsInColour(*whole_, 1, 29, "Meeting 28", kGreen));
  expectEachDrawnAsAfresh("the part that scrolled");

  sendBoth("1");
  EXPECT_EQ(whole_->waitForExit(), ProcessEnd::exited(0));
  EXPECT_EQ(view_->waitForExit(), ProcessEnd::exited(0));
}

}  // namespace
}  // namespace vemra::test_support
