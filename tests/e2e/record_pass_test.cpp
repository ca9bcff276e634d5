// The record pass as the screen shows it: listing lines, the count beside the title, the paging
// prompt with its clock, continuation pages and the space bar, and a missing appointment file.
#include <gtest/gtest.h>

#include <fstream>
#include <vector>

#include "tests/e2e/vemra_session.h"

namespace vemra::test_support {
namespace {

using EndToEndRecordPass = VemraScreenTest;

// Text in one colour from a column on; every other cell of the row is expected blank.
struct Span {
  // Counts from 1, as screen columns do; expectWholeRow subtracts 1 before indexing its string.
  int column;
  std::string text;
  int foreground;
  bool blink = false;
};

// Checks the spans first and marks their cells with '#' in an 80-character map of the row, then
// expects a blank in each column still unmarked. Stray text between or after the spans therefore
// fails too, and an empty list of spans demands a wholly blank row.
void expectWholeRow(const ProgramOnTerminal& terminal, int row, const std::vector<Span>& spans) {
  SCOPED_TRACE("row " + std::to_string(row));
  std::string blanks(ProgramOnPty::kColumns, ' ');
  for (const Span& span : spans) {
    EXPECT_TRUE(showsInColour(terminal, row, span.column, span.text, span.foreground, span.blink));
    // The width is the size of the decoded text, not of its UTF-8 bytes, so a character of several
    // bytes does not mark too many cells. "Dentist" at column 29 marks indexes 28 to 34, which are
    // columns 29 to 35.
    blanks.replace(static_cast<std::size_t>(span.column - 1), fromUtf8(span.text).size(),
                   fromUtf8(span.text).size(), '#');
  }
  for (int column = 1; column <= ProgramOnPty::kColumns; ++column) {
    if (blanks[static_cast<std::size_t>(column - 1)] == ' ') {
      EXPECT_TRUE(showsInColour(terminal, row, column, " ", 0)) << "column " << column;
    }
  }
}

// The number doubles as the day of April, so count must stay at 30 or below for the dates to be
// real ones.
std::vector<std::string> unlistedRecords(int count) {
  // April records are never listed in May.
  std::vector<std::string> lines;
  for (int i = 1; i <= count; ++i) {
    // The day is padded to two digits: 3 gives "04-03-90,Past 3" and 10 gives "04-10-90,Past 10".
    lines.push_back("04-" + std::string(i < 10 ? "0" : "") + std::to_string(i) + "-90,Past " +
                    std::to_string(i));
  }
  return lines;
}

// Takes the first list by value, so it can be extended and returned without touching the caller's.
std::vector<std::string> joined(std::vector<std::string> first,
                                const std::vector<std::string>& second) {
  first.insert(first.end(), second.begin(), second.end());
  return first;
}

TEST_P(EndToEndRecordPass, WorkedPageListsTodayTomorrowAndLaterInTheirForms) {
  workspace.writeAppointments({"05-15-90,Dentist", "05-16-90,Call the bank", "05-20-90,Meeting",
                               "04-30-90,Tax return", "06-01-90,Holiday"});
  auto terminal = launchOnEmulator();
  ASSERT_TRUE(waitForMenu(*terminal)) << terminal->screenDump();

  expectWholeRow(
      *terminal, 9,
      {{12, "*", kBrightWhite}, {15, "05-15-90", kLightCyan, true}, {29, "Dentist", kLightCyan}});
  expectWholeRow(*terminal, 10,
                 {{12, "+", kYellow}, {15, "05-16-90", kYellow}, {29, "Call the bank", kYellow}});
  expectWholeRow(*terminal, 11, {{15, "05-20-90", kGreen}, {29, "Meeting", kGreen}});
  expectWholeRow(*terminal, 12, {{15, "06-01-90", kGreen}, {29, "Holiday", kGreen}});
  // The April record stands fourth in the file but takes no row: the June one follows on row 12
  // and this row stays blank.
  expectWholeRow(*terminal, 13, {});
  EXPECT_TRUE(showsInColour(*terminal, 4, 32, "APPOINTMENTS", kLightCyan));
  // The count is of records read, not of lines listed: five here, with four on the screen.
  EXPECT_TRUE(showsInColour(*terminal, 4, 44, " =  5 ", kGreen));
  EXPECT_EQ(terminal->rowText(24), "") << "five records bring no paging prompt";
}

TEST_P(EndToEndRecordPass, NewYearsEveMarksTheFirstOfJanuaryInBlinkingMagenta) {
  workspace.writeAppointments({"12-31-90,Party", "01-01-91,New year", "12-30-90,Gone"});
  // Tomorrow lies in another month and another year, so finding it needs both to carry over. At
  // 20:00 there are four hours left before the date itself would change.
  auto terminal = launchOnEmulator(sys_days{1990y / December / 31} + 20h);
  ASSERT_TRUE(waitForMenu(*terminal)) << terminal->screenDump();
  expectWholeRow(
      *terminal, 9,
      {{12, "*", kBrightWhite}, {15, "12-31-90", kLightCyan, true}, {29, "Party", kLightCyan}});
  // Only the marker and the date blink in magenta; the text keeps the green of later appointments.
  expectWholeRow(*terminal, 10,
                 {{12, "+", kLightMagenta, true},
                  {15, "01-01-91", kLightMagenta, true},
                  {29, "New year", kGreen}});
  expectWholeRow(*terminal, 11, {});
  EXPECT_TRUE(showsInColour(*terminal, 4, 44, " =  3 ", kGreen));
}

TEST_P(EndToEndRecordPass, EmptyFileCountsZeroAndListsNothing) {
  // A file without records still leads to the menu with a count of zero, unlike a missing file,
  // which brings up the missing data screen.
  workspace.writeAppointments({});
  auto terminal = launchOnEmulator();
  ASSERT_TRUE(waitForMenu(*terminal)) << terminal->screenDump();
  EXPECT_TRUE(showsInColour(*terminal, 4, 32, "APPOINTMENTS", kLightCyan));
  EXPECT_TRUE(showsInColour(*terminal, 4, 44, " =  0 ", kGreen));
  for (int row = 7; row <= 19; ++row) {
    EXPECT_EQ(terminal->rowText(row), "") << "row " << row << "\n" << terminal->screenDump();
  }
}

TEST_P(EndToEndRecordPass, TenUnlistedRecordsBringThePromptWithARunningClock) {
  // None of the ten is listed, so the prompt must come from the number of records read, not from
  // the rows filled.
  workspace.writeAppointments(unlistedRecords(10));
  auto terminal = launchOnEmulator();
  ASSERT_TRUE(waitForText(*terminal, 24, 15, kPagingPrompt)) << terminal->screenDump();
  EXPECT_TRUE(showsInColour(*terminal, 24, 15, kPagingPrompt, kGreen));
  // Output arrives in pieces, so the prompt may be on the screen before the clock; the reading
  // below needs both.
  ASSERT_TRUE(waitForText(*terminal, 4, 52, "Time = ")) << terminal->screenDump();
  EXPECT_TRUE(showsInColour(*terminal, 4, 44, " =  10 ", kGreen));
  EXPECT_TRUE(showsInColour(*terminal, 4, 52, "Time = ", kLightCyan));
  // "Time = " takes columns 52 to 58, so the eight characters of the time start at 59.
  const std::string firstTime = terminal->textAt(4, 59, 8);
  EXPECT_TRUE(isTimeInMinute(firstTime, "09:00")) << firstTime;
  EXPECT_TRUE(showsInColour(*terminal, 4, 59, firstTime, kLightCyan));
  for (int row = 9; row <= 20; ++row) {
    EXPECT_EQ(terminal->rowText(row), "") << "row " << row << "\n" << terminal->screenDump();
  }
  EXPECT_TRUE(terminal->waitUntil([&] { return terminal->textAt(4, 59, 8) != firstTime; }))
      << "the clock stands still at " << firstTime;

  // Any key but the space bar: a continuation page, which stays empty; the count of its records
  // overwrites the end of its heading in the colour the prompt left.
  terminal->send("x");
  ASSERT_TRUE(terminal->waitUntil([&] {
    // The heading fills columns 32 to 43 and the count goes on from 44. The empty row 2 shows that
    // the first page's banner has gone.
    return terminal->rowText(2).empty() && terminal->textAt(4, 32, 17) == " Appointment =  0";
  })) << terminal->screenDump();
  ASSERT_TRUE(waitForMenu(*terminal)) << terminal->screenDump();
  EXPECT_TRUE(showsInColour(*terminal, 4, 32, " Appointment =  0 ", kLightCyan));
  // With the menu up the date line starts with two blanks, which puts "Today" in column 11; at a
  // continuation page's paging prompt it stands in column 9.
  EXPECT_TRUE(showsInColour(*terminal, 4, 9, "  Today is 05-15-1990", kLightCyan));
  for (int row : {1, 2, 3, 5, 6, 7, 8, 9, 10, 19, 24}) {
    EXPECT_EQ(terminal->rowText(row), "") << "row " << row << "\n" << terminal->screenDump();
  }
}

TEST_P(EndToEndRecordPass, ContinuationPageHasItsHeadingAndListsFromColumnFive) {
  // Twenty records make two full pages of ten: the first all unlisted, the second with three
  // listed and seven not. Nothing is left for the third page.
  workspace.writeAppointments(joined(
      joined(unlistedRecords(10), {"05-15-90,Dentist", "05-16-90,Call the bank", "05-20-90,Meet"}),
      unlistedRecords(7)));
  auto terminal = launchOnEmulator();
  ASSERT_TRUE(waitForText(*terminal, 24, 15, kPagingPrompt)) << terminal->screenDump();
  terminal->send("\r");

  // The second prompt stands on the continuation page, over its heading.
  ASSERT_TRUE(terminal->waitUntil([&] {
    // The first page's prompt and clock stand at these same places, so only the date heading tells
    // that the second page has come.
    return terminal->textAt(4, 9, 19) == "Today is 05-15-1990" &&
           terminal->textAt(24, 15, 23) == kPagingPrompt && terminal->textAt(4, 52, 7) == "Time = ";
  })) << terminal->screenDump();
  EXPECT_TRUE(showsInColour(*terminal, 4, 9, "Today is 05-15-1990", kLightCyan));
  EXPECT_TRUE(showsInColour(*terminal, 4, 32, " Appointment", kLightCyan));
  EXPECT_TRUE(showsInColour(*terminal, 4, 44, " =  10 ", kGreen));
  EXPECT_TRUE(showsInColour(*terminal, 4, 52, "Time = ", kLightCyan));
  for (int row : {1, 2, 3, 5}) {
    EXPECT_EQ(terminal->rowText(row), "") << "row " << row << "\n" << terminal->screenDump();
  }
  // A continuation page lists from row 6, where the first page starts at row 9.
  expectWholeRow(
      *terminal, 6,
      {{12, "*", kBrightWhite}, {15, "05-15-90", kLightCyan, true}, {29, "Dentist", kLightCyan}});
  expectWholeRow(*terminal, 7,
                 {{12, "+", kYellow}, {15, "05-16-90", kYellow}, {29, "Call the bank", kYellow}});
  expectWholeRow(*terminal, 8, {{15, "05-20-90", kGreen}, {29, "Meet", kGreen}});

  terminal->send("n");
  ASSERT_TRUE(waitForMenu(*terminal)) << terminal->screenDump();
  EXPECT_TRUE(terminal->waitUntil([&] {
    // Counting starts again on each new page, so the third shows 0 although twenty records were
    // read.
    return terminal->textAt(4, 32, 17) == " Appointment =  0";
  })) << terminal->screenDump();
  // The second page had "Dentist" on this row; a blank shows that the new page cleared it.
  EXPECT_EQ(terminal->rowText(6), "") << terminal->screenDump();
}

TEST_P(EndToEndRecordPass, SpaceBarGoesOnWithoutANewPageAndCountsEveryRecord) {
  // The 25 records pass the tenth and the twentieth, yet a single key is sent: after the space bar
  // the menu must come without a second prompt.
  workspace.writeAppointments(
      joined(joined(unlistedRecords(10), {"05-20-90,Meeting"}), unlistedRecords(14)));
  auto terminal = launchOnEmulator();
  ASSERT_TRUE(waitForText(*terminal, 24, 15, kPagingPrompt)) << terminal->screenDump();
  terminal->send(" ");
  ASSERT_TRUE(waitForMenu(*terminal)) << terminal->screenDump();

  EXPECT_TRUE(showsInColour(*terminal, 4, 32, "APPOINTMENTS", kLightCyan));
  EXPECT_TRUE(showsInColour(*terminal, 4, 44, " =  25 ", kGreen));
  // The next line went to row 5, over the rule line; the rest of the page stayed.
  EXPECT_EQ(columns(*terminal, 5, 1, 14), std::string(14, ' ')) << terminal->screenDump();
  // Date, six blanks and text take 21 cells, columns 15 to 35, so the rule line shows again from
  // column 36.
  EXPECT_TRUE(showsInColour(*terminal, 5, 15, "05-20-90      Meeting", kGreen));
  EXPECT_EQ(columns(*terminal, 5, 36, 70), std::string(35, '-')) << terminal->screenDump();
  EXPECT_TRUE(showsInColour(*terminal, 2, 22, kBanner, kLightCyan));
  EXPECT_TRUE(showsInColour(*terminal, 6, 13, "(+)Bold yellow = Tomorrow...", kYellow));
  // No new page was drawn, so the answered prompt is still there.
  EXPECT_TRUE(showsInColour(*terminal, 24, 15, kPagingPrompt, kGreen));
}

TEST_P(EndToEndRecordPass, MissingAppointmentFileShowsTheTitleThenTheMissingDataScreen) {
  // Only the current directory holds one; the program looks in the drive's root.
  std::ofstream(workspace.currentDirectory() / "app.txt") << "05-15-90,Dentist\r\n";
  auto terminal = launchOnEmulator();
  ASSERT_TRUE(waitForMissingDataScreen(*terminal)) << terminal->screenDump();

  // The raw bytes can be had only when onLibvterm yields a terminal; otherwise this check is
  // skipped. They are needed because the title is no longer on the screen by now.
  if (const ProgramOnPty* pty = onLibvterm(*terminal)) {
    EXPECT_NE(pty->rawOutput().find("Morrowlet"), std::string::npos)
        << "the title screen was never drawn";
  }
  EXPECT_TRUE(showsInColour(*terminal, 11, 25, kNoAppointments, kGreen));
  EXPECT_TRUE(showsInColour(*terminal, 13, 25, kPressEnter, kGreen));
  for (int row : {2, 4, 6, 9, 22}) {
    EXPECT_EQ(terminal->rowText(row), "") << "row " << row << "\n" << terminal->screenDump();
  }
  // Searching all the output also catches an appointment that was drawn and then wiped.
  if (const ProgramOnPty* pty = onLibvterm(*terminal)) {
    EXPECT_EQ(pty->rawOutput().find("Dentist"), std::string::npos);
  }
}

// Runs each test above once for every emulator in kEveryEmulator.
INSTANTIATE_TEST_SUITE_P(Emulators, EndToEndRecordPass, kEveryEmulator, emulatorParamName);

}  // namespace
}  // namespace vemra::test_support
