/*
 * Checks how a grid of character cells becomes plain text: one grid through screenText, then
 * series of screens handed in turn to a TextReport. Screen builds the grids from row numbers and
 * strings. Whole texts are compared, so the line breaks count too.
 */
#include "platform/terminal/text_report.h"

#include <gtest/gtest.h>

#include <clocale>
#include <string>
#include <utility>
#include <vector>

namespace vemra::platform {
namespace {

// A screen of rows (from 1) and their text from column 1.
struct Screen {
  CellGrid cells{};
  // Mutable because view() is const yet refills the rows from the cells on each call.
  mutable ScreenRows rows{};

  explicit Screen(const std::vector<std::pair<int, std::string>>& texts) {
    for (const auto& [row, text] : texts) {
      for (std::size_t column = 0; column < text.size(); ++column) {
        cells[static_cast<std::size_t>(row - 1)][column] =
            Cell{static_cast<std::uint8_t>(text[column]), 0x1E};
      }
    }
  }
  ScreenView view() const {
    rows = rowsOf(cells);
    return {rows, 1, 1, CursorMark::Hidden, 0};
  }
};

class TextReportTest : public ::testing::Test {
 protected:
  void SetUp() override { std::setlocale(LC_CTYPE, "C.UTF-8"); }
  void TearDown() override { std::setlocale(LC_CTYPE, "C"); }
};

TEST_F(TextReportTest, RowsLoseTrailingBlanksAndTheScreenItsEmptyRowsAtTheEnd) {
  CellGrid cells{};
  // The 0 is added as a char, since inside the literal it would end the string. Both spaces, the 0
  // and the 0xff after the smiley count as trailing blanks.
  const std::string bytes = std::string("  Today \x01  ") + '\0' + "\xff";
  for (std::size_t column = 0; column < bytes.size(); ++column) {
    cells[0][column] = Cell{static_cast<std::uint8_t>(bytes[column]), 0x07};
  }
  cells[2][0] = Cell{0x1b, 0x07};
  cells[2][1] = Cell{0xb3, 0x07};
  // Index 79 on the sixth row: 79 spaces stay in front of the letter because only blanks after it
  // are dropped.
  cells[5][79] = Cell{'d', 0x07};
  EXPECT_EQ(screenText(cells), "  Today ☺\n\n←│\n\n\n" + std::string(79, ' ') + "d\n");
  EXPECT_EQ(screenText(CellGrid{}), "");
}

// The report is the last screen with anything on it, however the screens before it changed.
TEST_F(TextReportTest, IsTheLastScreenThatHadAnythingOnIt) {
  struct Case {
    std::string name;
    std::vector<Screen> screens;
    std::string report;
  };
  // A shrunk row keeps nothing of its old text: "first" then "fir" gives "fir", and row 5 is empty
  // once the next screen lacks it.
  const Case cases[] = {
      {"then cleared", {Screen({{2, "first"}, {5, "five"}}), Screen({})}, "\nfirst\n\n\nfive\n"},
      {"changed in part",
       {Screen({{2, "first"}, {5, "five"}}), Screen({{2, "fir"}, {7, "seven"}})},
       "\nfir\n\n\n\n\nseven\n"},
      {"cleared, then written again",
       {Screen({{2, "first"}}), Screen({}), Screen({{3, "third"}})},
       "\n\nthird\n"},
      {"cleared twice",
       {Screen({{2, "first"}}), Screen({}), Screen({{4, "again"}}), Screen({})},
       "\n\n\nagain\n"},
      {"the first row and the last",
       {Screen({{1, "top"}, {25, "last"}})},
       "top\n" + std::string(23, '\n') + "last\n"},
      {"only the last row", {Screen({{25, "last"}})}, std::string(24, '\n') + "last\n"},
      {"never written", {Screen({}), Screen({})}, ""},
      {"nothing taken", {}, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TextReport report;
    for (const Screen& screen : c.screens) {
      report.take(screen.view());
    }
    EXPECT_EQ(report.text(), c.report);
  }
}

}  // namespace
}  // namespace vemra::platform
