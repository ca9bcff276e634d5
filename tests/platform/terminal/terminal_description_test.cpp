#include "platform/terminal/terminal_description.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "tests/support/temp_folder.h"
#include "tests/support/terminal_description.h"

namespace vemra::platform {
namespace {

// A description of its own, compiled with tic: a cursor move, a colour string that prints the
// static variable A before setting it to its parameter, and a padded string with a parameter.
class MadeDescription : public ::testing::Test {
 protected:
  void SetUp() override {
    const test_support::BuiltDescription built =
        test_support::compiled(folder_.path(), "vemra-expansions",
                               "vemra-expansions|parameterised and padded strings,\n"
                               "\tam, xenl, colors#8, cols#80, lines#25,\n"
                               "\tclear=\\E[H\\E[2J, cup=\\E[%i%p1%d;%p2%dH,\n"
                               "\tsetaf=\\E[%gA%d;%p1%PAm, ich=\\E[%p1%d@$<5>,\n"
                               "\tbel=^G$<20>,\n");
    const char* previous = std::getenv("TERMINFO");
    const std::optional<std::string> kept =
        previous != nullptr ? std::optional<std::string>(previous) : std::nullopt;
    ::setenv("TERMINFO", built.directory.c_str(), 1);
    description_ = TerminalDescription::load(built.name, -1);
    if (kept) {
      ::setenv("TERMINFO", kept->c_str(), 1);
    } else {
      ::unsetenv("TERMINFO");
    }
    ASSERT_NE(description_, nullptr);
  }

  std::string moveTo(int row, int column) const {
    std::string out;
    description_->appendMove(out, row, column);
    return out;
  }

  test_support::TempFolder folder_{"vemra-description"};
  std::unique_ptr<TerminalDescription> description_;
};

// Places met again after others each give their own move.
TEST_F(MadeDescription, EachCursorMoveIsTheOneForItsPlaceHoweverOftenItComes) {
  const std::vector<std::pair<int, int>> places = {{0, 0},  {0, 8},   {0, 0}, {3, 64}, {3, 65},
                                                   {3, 64}, {24, 79}, {0, 8}, {8, 0},  {3, 65},
                                                   {0, 0},  {1, 5},   {2, 2}, {24, 79}};
  for (const auto& [row, column] : places) {
    SCOPED_TRACE(std::to_string(row) + "," + std::to_string(column));
    EXPECT_EQ(moveTo(row, column),
              "\x1b[" + std::to_string(row + 1) + ";" + std::to_string(column + 1) + "H");
  }
}

// A string that keeps a value from one use to the next is expanded anew each time.
TEST_F(MadeDescription, AStringThatSetsAStaticVariableIsExpandedEachTime) {
  const std::string& setForeground = description_->strings().setForeground;
  std::vector<std::string> made;
  for (const int colour : {3, 3, 5, 5}) {
    std::string out;
    description_->append(out, setForeground, colour);
    made.push_back(out);
  }
  EXPECT_EQ(made, (std::vector<std::string>{"\x1b[0;m", "\x1b[3;m", "\x1b[3;m", "\x1b[5;m"}));
}

// Padding is the terminal's business, never written as text, with or without parameters.
TEST_F(MadeDescription, PaddedStringsAreWrittenWithoutTheirPaddingText) {
  for (int repeat = 0; repeat < 2; ++repeat) {
    std::string insert;
    description_->append(insert, description_->strings().insertCharacters, 1);
    EXPECT_EQ(insert.substr(0, 4), "\x1b[1@");
    EXPECT_EQ(insert.find("$<"), std::string::npos) << insert;
    std::string bell;
    description_->append(bell, description_->strings().audibleBell);
    EXPECT_EQ(bell.substr(0, 1), "\a");
    EXPECT_EQ(bell.find("$<"), std::string::npos) << bell;
  }
}

}  // namespace
}  // namespace vemra::platform
