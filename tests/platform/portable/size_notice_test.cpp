/*
 * Checks the lines sizeNoticeLines() gives for a terminal smaller than the program needs. Each
 * case pairs a needed and an actual size with the exact lines, and the test also holds the result
 * to the terminal's height and width. The wording shrinks with the space, down to no lines at all.
 */
#include "platform/portable/size_notice.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

namespace vemra::platform {
namespace {

struct NoticeCase {
  TerminalSize needed;
  TerminalSize terminal;
  std::vector<std::string> lines;
};

void PrintTo(const NoticeCase& c, std::ostream* out) {
  *out << c.terminal.columns << "x" << c.terminal.lines << " needing " << c.needed.columns << "x"
       << c.needed.lines;
}

class SizeNotice : public ::testing::TestWithParam<NoticeCase> {};

TEST_P(SizeNotice, SaysWhatIsNeededAndHowToLeaveInTheCellsThereAre) {
  const NoticeCase& c = GetParam();
  const std::vector<std::string> lines = sizeNoticeLines(c.needed, c.terminal);
  EXPECT_EQ(lines, c.lines);
  // Checked apart from the exact lines, so that a row whose expected text is itself too large
  // fails as well.
  EXPECT_LE(static_cast<int>(lines.size()), c.terminal.lines);
  for (const std::string& line : lines) {
    EXPECT_LE(static_cast<int>(line.size()), c.terminal.columns) << line;
  }
}

// TerminalSize takes lines first, then columns, the reverse of the name and of the printed sizes.
constexpr TerminalSize k80x24{24, 80};

// The full sentence with two-digit sizes is 79 characters, so 79 columns just hold it. At 40
// columns the first line stops at 37, as " Make" would bring it to 42.
INSTANTIATE_TEST_SUITE_P(
    Sizes, SizeNotice,
    ::testing::Values(
        // One line where it fits; the sizes as columns x lines.
        NoticeCase{k80x24,
                   {20, 79},
                   {"vemra needs 80x24; this one is 79x20. Make it bigger, or press Ctrl-C to "
                    "leave."}},
        NoticeCase{{25, 80},
                   {24, 80},
                   {"vemra needs 80x25; this one is 80x24. Make it bigger, or press Ctrl-C to "
                    "leave."}},
        // Wrapped at the blanks between words.
        NoticeCase{
            k80x24,
            {20, 60},
            {"vemra needs 80x24; this one is 60x20. Make it bigger, or", "press Ctrl-C to leave."}},
        NoticeCase{k80x24,
                   {12, 40},
                   {"vemra needs 80x24; this one is 40x12.", "Make it bigger, or press Ctrl-C to",
                    "leave."}},
        // Too few lines for the sentence: a shorter one.
        NoticeCase{k80x24, {2, 20}, {"vemra needs 80x24.", "Ctrl-C leaves."}},
        NoticeCase{k80x24, {1, 40}, {"vemra needs 80x24. Ctrl-C leaves."}},
        // Too small for any: the shortest, split within words and cut.
        NoticeCase{k80x24, {1, 12}, {"80x24 or"}}, NoticeCase{k80x24, {3, 3}, {"80x", "24", "or"}},
        NoticeCase{k80x24, {1, 1}, {"8"}}, NoticeCase{k80x24, {0, 0}, {}}));

}  // namespace
}  // namespace vemra::platform
