// Row 4 over whole runs: the record count in the colour in force, afresh on each continuation page,
// and the date and the clock the menu writes over the heading.
#include "reminder/title_row.h"

#include <gtest/gtest.h>

#include <string>

#include "tests/reminder/run_on_fakes.h"

namespace vemra {
namespace {

using test_support::onBlack;

using TitleRowTest = ReminderRunTest;

TEST_F(TitleRowTest, AnEmptyFileCountsNoRecords) {
  writeAppointments("");
  typeThenEndInput({});
  run();
  EXPECT_EQ(fakes.text(4, 32, 50), "APPOINTMENTS =  0  ");
  EXPECT_TRUE(fakes.allIn(4, 44, 48, onBlack(kGreen)));
  EXPECT_TRUE(fakes.rowIsBlank(20));
}

struct ContinuationCase {
  int records;
  const char* count;
};
using TitleRowContinuationPage = ReminderRunCases<ContinuationCase>;

TEST_P(TitleRowContinuationPage, CountsAfreshAfterTenRecords) {
  const ContinuationCase& c = GetParam();
  writeRecords(c.records, "01-01-80,Long ago\r\n");
  typeThenEndInput({"x"});
  run();
  // The count overwrites the end of the page's heading, in the colour the prompt left.
  EXPECT_EQ(fakes.text(4, 32, 49), std::string(" Appointment") + c.count);
  EXPECT_TRUE(fakes.allIn(4, 44, 48, onBlack(kLightCyan)));
  EXPECT_TRUE(fakes.rowIsBlank(24));
}

INSTANTIATE_TEST_SUITE_P(Records, TitleRowContinuationPage,
                         ::testing::Values(ContinuationCase{10, " =  0 "},
                                           ContinuationCase{11, " =  1 "}),
                         [](const auto& info) { return std::to_string(info.param.records); });

TEST_F(TitleRowTest, TheCountIsWrittenInTheColourTheLastLineLeft) {
  fakes.setToday(1990, 4, 30);
  writeAppointments("05-01-90,Party\r\n");
  typeThenEndInput({});
  run();
  EXPECT_EQ(fakes.text(4, 32, 48), "APPOINTMENTS =  1");
  EXPECT_TRUE(fakes.allIn(4, 44, 48, onBlack(kYellow)));
  EXPECT_TRUE(fakes.allIn(21, 7, 70, onBlack(kGreen))) << "the menu draws in green";
}

TEST_F(TitleRowTest, TheMenuRedrawsDateAndTimeOverTheHeading) {
  writeRecords(10, "01-01-80,Long ago\r\n");
  fakes.setTime(23, 59, 58, 60);
  typeThenEndInput({"x", "a"});
  run();
  EXPECT_EQ(fakes.text(4, 9, 29), "  Today is 05-15-1990");
  EXPECT_EQ(fakes.text(4, 32, 48), " Appointment =  0");
  EXPECT_EQ(fakes.text(4, 52, 66), "Time = 23:59:59");
  EXPECT_TRUE(fakes.allIn(4, 9, 29, onBlack(kLightCyan)));
  EXPECT_TRUE(fakes.allIn(4, 52, 66, onBlack(kLightCyan)));
}

}  // namespace
}  // namespace vemra
