/*
 * Drives readLine with scripted keys on a Screen and checks the text returned, the echoed cells,
 * the cursor, its mark and the bells. A test queues its keys first and then calls read(), which
 * passes readLine the recording ports. Each show adds a record of the screen, and each wait notes
 * whether the latest record still matches the screen before the next key is taken. The keys must
 * be queued before the read, because an empty queue normally counts as the end of the input. The
 * screen and the records carry over from one read to the next within a test.
 */
#include "console/line_reader.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "console/failure.h"
#include "platform/portable/pc_keys.h"
#include "tests/support/fakes/fake_platform.h"

namespace vemra {
namespace {

using platform::CursorMark;
namespace scan = platform::scan;

const std::string kEnter = "\r";
const std::string kBackspace = "\b";
const std::string kEscape = "\x1b";
const std::string kCtrlC = "\x03";

// What the terminal last got from `show`: the cells, the cursor and its mark.
struct ShownScreen {
  platform::CellGrid cells;
  int row;
  // Can be 81, when the text has just filled column 80 and the wrap is still pending.
  int column;
  CursorMark mark;
};

class LineReaderTest : public ::testing::Test {
 protected:
  // A script that lacks its ENTER then fails with InputPastEndOfFile instead of waiting without
  // end.
  LineReaderTest() { keys.endWhenEmpty = true; }

  // Records what the line reader shows and waits for.
  class RecordingPorts final : public LineReaderPorts {
   public:
    explicit RecordingPorts(LineReaderTest& test) : test_(test) {}
    void show(CursorMark mark) override {
      test_.shown.push_back(
          {test_.screen.cells(), test_.screen.cursorRow(), test_.screen.cursorColumn(), mark});
    }
    platform::KeyEvent waitForKey() override {
      // Noted before the key is taken, so it tells what the user would have seen while waiting.
      test_.waitsWithScreenShown.push_back(test_.isShownAsItIs());
      return test_.keys.next(std::chrono::milliseconds(500));
    }

   private:
    LineReaderTest& test_;
  };

  std::optional<std::string> read() {
    RecordingPorts ports(*this);
    return readLine(screen, ports);
  }

  // False while nothing has been shown, so a wait that comes before the first show counts as an
  // error. The mark is not compared, as the Screen is not asked for one.
  bool isShownAsItIs() const {
    return !shown.empty() && shown.back().cells == screen.cells() &&
           shown.back().row == screen.cursorRow() && shown.back().column == screen.cursorColumn();
  }

  // Each string is queued as one key, which lets an extended key of two characters stay whole;
  // keys.typeEach instead makes a key of every character.
  void type(const std::vector<std::string>& keyTexts) {
    for (const std::string& keyText : keyTexts) {
      keys.type(keyText);
    }
  }

  // Rows and columns count from 1 and `last` is included, so 75 to 80 gives six characters.
  std::string rowText(int row, int first = 1, int last = 80) const {
    std::string text;
    for (int column = first; column <= last; ++column) {
      text.push_back(static_cast<char>(screen.cellAt(row, column).glyph));
    }
    return text;
  }

  void expectCursor(int row, int column) const {
    EXPECT_EQ(screen.cursorRow(), row);
    EXPECT_EQ(screen.cursorColumn(), column);
  }

  Screen screen;
  test_support::ScriptedKeys keys;
  std::vector<ShownScreen> shown;
  std::vector<bool> waitsWithScreenShown;
};

// The first record holds the cursor where the read began, and the last one has the mark hidden
// again.
TEST_F(LineReaderTest, EnterAtOnceGivesEmptyTextAndColumnOneOfTheNextRow) {
  screen.moveCursor(6, 20);
  type({kEnter});
  EXPECT_EQ(read(), "");
  expectCursor(7, 1);
  ASSERT_FALSE(shown.empty());
  EXPECT_EQ(shown.front().mark, CursorMark::Underline);
  EXPECT_EQ(shown.front().row, 6);
  EXPECT_EQ(shown.front().column, 20);
  EXPECT_EQ(shown.back().mark, CursorMark::Hidden);
  EXPECT_EQ(rowText(6), std::string(80, ' '));
}

TEST_F(LineReaderTest, LineFeedEndsTheLineAsEnterDoes) {
  screen.moveCursor(13, 51);
  type({"o", "k", "\n"});
  EXPECT_EQ(read(), "ok");
  expectCursor(14, 1);
}

TEST_F(LineReaderTest, EchoesAtTheCursorInTheCurrentColoursAndGivesTheLineAsShown) {
  screen.setColor(14, 1);
  screen.moveCursor(3, 10);
  keys.typeEach("Bob, 3 pm ");
  type({kEnter});
  EXPECT_EQ(read(), "Bob, 3 pm ");
  EXPECT_EQ(rowText(3, 10, 20), "Bob, 3 pm  ");
  EXPECT_EQ(screen.cellAt(3, 10), (platform::Cell{'B', 0x1E}));
  EXPECT_EQ(screen.cellAt(3, 19), (platform::Cell{' ', 0x1E}));
  expectCursor(4, 1);
}

// All cases share one screen, and each gives the keys before ENTER, the line expected and how many
// of the keys ring.
TEST_F(LineReaderTest, EditingKeysChangeTheLineAndItsEcho) {
  struct Case {
    std::string name;
    std::vector<std::string> keys;
    std::string line;
    int bells;
  };
  const std::string left = scan::extendedKey(scan::kLeft);
  const std::string right = scan::extendedKey(scan::kRight);
  const std::string home = scan::extendedKey(scan::kHome);
  const std::string end = scan::extendedKey(scan::kEnd);
  const std::string ins = scan::extendedKey(scan::kInsert);
  const std::string del = scan::extendedKey(scan::kDelete);
  // In "insert mode", HOME and RIGHT put the cursor on b, so x and y go in before it: "axybc". In
  // "overwrite past the end appends", x replaces b, then y and z find nothing to replace and
  // lengthen the line to "axyz".
  const Case cases[] = {
      {"backspace at the end", {"a", "b", "c", kBackspace}, "ab", 0},
      {"backspace mid-line", {"a", "b", "c", left, left, kBackspace}, "bc", 0},
      {"backspace at the start", {"a", home, kBackspace, kBackspace}, "a", 0},
      {"del under the cursor", {"a", "b", "c", home, right, del}, "ac", 0},
      {"del at the end", {"a", "b", del}, "ab", 0},
      {"overwrite is the starting mode", {"a", "b", "c", home, "x", "y"}, "xyc", 0},
      {"overwrite past the end appends", {"a", "b", left, "x", "y", "z"}, "axyz", 0},
      {"insert mode", {"a", "b", "c", home, right, ins, "x", "y"}, "axybc", 0},
      {"ins toggles back to overwrite", {"a", "b", home, ins, ins, "x"}, "xb", 0},
      {"end after home", {"a", "b", home, end, "c"}, "abc", 0},
      {"left stops at the start", {"a", left, left, left, "x"}, "x", 0},
      {"right stops at the end", {"a", home, right, right, right, "b"}, "ab", 0},
      {"escape erases the line", {"a", "b", "c", left, kEscape, "z"}, "z", 0},
      {"escape on an empty line", {kEscape, "q"}, "q", 0},
      {"keys that mean nothing ring",
       {"a", scan::extendedKey(scan::kUp), scan::extendedKey(scan::kDown),
        scan::extendedKey(scan::kPageUp), scan::extendedKey(scan::kPageDown),
        scan::extendedKey(30) /* Alt+A */, scan::extendedKey(120) /* Alt+1 */, "b"},
       "ab",
       6},
      {"function keys do nothing",
       {"a", scan::extendedKey(scan::kF1), scan::extendedKey(66), scan::extendedKey(scan::kF10),
        scan::extendedKey(scan::kF11), scan::extendedKey(scan::kF12), "b"},
       "ab",
       0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Wipes the echo of the case before, which would otherwise show up in the ten cells compared
    // below.
    screen.clearScreen();
    screen.moveCursor(5, 40);
    // The count runs on across cases, so only the difference belongs to this one.
    const std::uint64_t bellsBefore = screen.bellCount();
    type(c.keys);
    type({kEnter});
    EXPECT_EQ(read(), c.line);
    EXPECT_EQ(screen.bellCount() - bellsBefore, static_cast<std::uint64_t>(c.bells));
    // The blanks after the line prove that deleted characters left no trace. An expected line must
    // not exceed ten characters, or the unsigned subtraction would wrap around.
    EXPECT_EQ(rowText(5, 40, 49), c.line + std::string(10 - c.line.size(), ' '));
    expectCursor(6, 1);
  }
}

TEST_F(LineReaderTest, EveryChangeIsShownBeforeTheNextKeyIsAwaited) {
  // The line goes "ab", then "cab" by the insert, "cb" by DEL, "b" by backspace and empty by
  // escape. Nine keys make nine waits.
  type({"a", "b", scan::extendedKey(scan::kHome), scan::extendedKey(scan::kInsert), "c",
        scan::extendedKey(scan::kDelete), kBackspace, kEscape, kEnter});
  EXPECT_EQ(read(), "");
  ASSERT_EQ(waitsWithScreenShown.size(), 9U);
  for (std::size_t wait = 0; wait < waitsWithScreenShown.size(); ++wait) {
    EXPECT_TRUE(waitsWithScreenShown[wait]) << "before key " << wait + 1;
  }
}

TEST_F(LineReaderTest, InsertModeShowsABlockMarkAndOverwriteAnUnderline) {
  const std::string ins = scan::extendedKey(scan::kInsert);
  type({ins, "a", ins, kEnter});
  EXPECT_EQ(read(), "a");
  std::vector<CursorMark> marks;
  for (const ShownScreen& s : shown) {
    // Repeats are dropped, since the same mark is shown again after keys that do not change it.
    if (marks.empty() || marks.back() != s.mark) {
      marks.push_back(s.mark);
    }
  }
  EXPECT_EQ(marks, (std::vector{CursorMark::Underline, CursorMark::Block, CursorMark::Underline,
                                CursorMark::Hidden}));
}

// Only growth is refused: at full length "o" still overwrites the first k without a bell, while
// "i" in insert mode rings.
TEST_F(LineReaderTest, HoldsAtMost255CharactersAndRefusesMoreWithTheBell) {
  screen.moveCursor(1, 1);
  const std::uint64_t bellsBefore = screen.bellCount();
  keys.typeEach(std::string(255, 'k'));
  keys.typeEach("xy");
  type({scan::extendedKey(scan::kHome), "o", scan::extendedKey(scan::kInsert), "i", kEnter});
  const std::optional<std::string> line = read();
  ASSERT_TRUE(line.has_value());
  EXPECT_EQ(*line, "o" + std::string(254, 'k'));
  EXPECT_EQ(screen.bellCount() - bellsBefore, 3U);  // x, y, and the insert at full length
  // 255 characters from column 1 fill three rows of 80 and leave 15 on row 4.
  EXPECT_EQ(rowText(4, 1, 16), std::string(15, 'k') + " ");
}

// Columns 75 to 80 take six characters and the other four go to row 3, so ENTER leads to row 4.
TEST_F(LineReaderTest, TextTypedPastColumn80ContinuesOnTheNextRow) {
  screen.moveCursor(2, 75);
  keys.typeEach("0123456789");
  type({kEnter});
  EXPECT_EQ(read(), "0123456789");
  EXPECT_EQ(rowText(2, 75, 80), "012345");
  EXPECT_EQ(rowText(3, 1, 5), "6789 ");
  expectCursor(4, 1);
}

TEST_F(LineReaderTest, LineEndingInColumn80IsFollowedByOneLineEnd) {
  screen.moveCursor(2, 71);
  keys.typeEach("0123456789");
  type({kEnter});
  EXPECT_EQ(read(), "0123456789");
  // The record before the last still has the cursor past column 80. The wrap waits for another
  // character, so ENTER moves down one row and not two.
  EXPECT_EQ(shown[shown.size() - 2].column, 81);
  expectCursor(3, 1);
}

// HOME takes the cursor back to row 2, so ENTER leads to row 3, where the end of the echoed line
// stands.
TEST_F(LineReaderTest, EnterEndsWithALineEndFromTheRowOfTheEditingCursor) {
  screen.moveCursor(2, 75);
  keys.typeEach("0123456789");
  type({scan::extendedKey(scan::kHome), kEnter});
  EXPECT_EQ(read(), "0123456789");
  expectCursor(3, 1);
}

// The wrap scrolls the line's start from row 24 to row 23, so HOME and DEL must work there and no
// longer on the row where typing began. Row 25 stays put through both scrolls.
TEST_F(LineReaderTest, WrapOnRow24ScrollsAndEditingFollowsTheScrolledText) {
  screen.moveCursor(25, 1);
  screen.printItem("bottom", PrintSeparator::Stay);
  screen.moveCursor(24, 75);
  keys.typeEach("0123456789");
  type({scan::extendedKey(scan::kHome), scan::extendedKey(scan::kDelete),
        scan::extendedKey(scan::kEnd), kEnter});
  EXPECT_EQ(read(), "123456789");
  EXPECT_EQ(screen.scrollCount(), 2U);  // the wrap, then ENTER's line end on row 24
  // The line now stands on rows 22 and 23.
  EXPECT_EQ(rowText(22, 75, 80), "123456");
  EXPECT_EQ(rowText(23, 1, 5), "789  ");
  EXPECT_EQ(rowText(25, 1, 6), "bottom");
  expectCursor(24, 1);
}

// The c stands alone on row 3. Backspace at the start does nothing, then DEL removes the a, which
// pulls c back to column 80 and must blank the cell it left.
TEST_F(LineReaderTest, BackspaceAcrossTheWrapBlanksTheLastCell) {
  screen.moveCursor(2, 79);
  keys.typeEach("abc");
  type({scan::extendedKey(scan::kHome), kBackspace, scan::extendedKey(scan::kDelete), kEnter});
  EXPECT_EQ(read(), "bc");
  EXPECT_EQ(rowText(2, 79, 80), "bc");
  EXPECT_EQ(screen.cellAt(3, 1).glyph, ' ');
  expectCursor(3, 1);
}

// HOME puts the cursor on the a, yet the break text must follow the c and not overwrite the line.
// No value is returned, which differs from the empty text of a bare ENTER.
TEST_F(LineReaderTest, CtrlCWritesBreakJustAfterTheTypedTextAndGivesNothing) {
  screen.moveCursor(8, 10);
  type({"a", "b", "c", scan::extendedKey(scan::kHome), kCtrlC, "never"});
  EXPECT_EQ(read(), std::nullopt);
  EXPECT_EQ(rowText(8, 10, 20), "abc*Break* ");
  EXPECT_EQ(shown.back().mark, CursorMark::Hidden);
}

TEST_F(LineReaderTest, InputEndingBeforeEnterFailsWithInputPastEndOfFile) {
  for (const std::vector<std::string>& typed :
       {std::vector<std::string>{}, std::vector<std::string>{"a", "b"}}) {
    // Cleared so that the checks below speak of this read and not of the one before.
    shown.clear();
    type(typed);
    try {
      read();
      ADD_FAILURE() << "no failure after " << typed.size() << " keys";
    } catch (const Failure& failure) {
      EXPECT_EQ(failure.kind(), FailureKind::InputPastEndOfFile);
      EXPECT_EQ(failure.number(), 62);
    }
    ASSERT_FALSE(shown.empty());
    // The mark is hidden even when the read leaves by a failure.
    EXPECT_EQ(shown.back().mark, CursorMark::Hidden);
  }
}

TEST_F(LineReaderTest, WaitsWithoutKeysAreSkipped) {
  int emptyPolls = 0;
  // An empty queue must now mean only that no key has come yet; otherwise the first empty poll
  // would end the input.
  keys.endWhenEmpty = false;
  keys.onEmpty = [&] {
    if (++emptyPolls == 3) {
      keys.typeEach("z\r");
    }
  };
  EXPECT_EQ(read(), "z");
  EXPECT_EQ(emptyPolls, 3);
}

}  // namespace
}  // namespace vemra
