/*
 * Feeds byte strings to a FieldParser through an in-memory BlockSource and compares the fields
 * read, and how the reading ended, with expected values. Many of the tests go through readFile,
 * which joins a SplitBytes to a parser and lets readRecords pull fields in pairs until the data
 * ends or a Failure stops it. Reading the same bytes at several block sizes shows that the place
 * where a block ends makes no difference to the result. Tests that need single reads, the source's
 * block count or the ASCII answer build the parser themselves.
 */
#include "reminder/field_parser.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "console/failure.h"

namespace vemra {
namespace {

using namespace std::string_literals;

// Shares an int with the failure numbers, so it has to differ from the ones expected here.
// failureNumberOf also returns it when nothing was thrown.
constexpr int kEndOfFile = 0;

// The fields read in the record pass's order, and how the pass ended: kEndOfFile, or the number
// of the failure that stopped it.
struct Outcome {
  std::vector<std::string> fields;
  int ending = kEndOfFile;
};

// Hands the parser the bytes of a file in blocks of a fixed size.
class SplitBytes final : public BlockSource {
 public:
  SplitBytes(std::string_view bytes, std::size_t blockSize)
      : bytes_(bytes), blockSize_(blockSize) {}
  // Once the bytes run out, each further call gives an empty block, which is how the parser learns
  // of the physical end. Five bytes in blocks of two come as 2, 2, 1 and then 0 bytes. A block
  // size of zero would make any file look empty.
  std::string_view nextBlock() override {
    const std::string_view block = bytes_.substr(0, blockSize_);
    bytes_.remove_prefix(block.size());
    // Empty blocks count too, so a file that fits one block and is read to its physical end gives
    // 2.
    ++blocksHanded;
    return block;
  }
  int blocksHanded = 0;

 private:
  // The part not yet handed out. It is only a view, so the text behind it must outlive the source
  // and the blocks it has given.
  std::string_view bytes_;
  std::size_t blockSize_;
};

// Reads one field into the text that held the last one, as the record pass does, holding the
// read to what it says of the field's bytes.
const std::string& readCheckedField(FieldParser& parser, std::string& field) {
  // Only the AsciiOnly answer is checked here; an ASCII field answered with Any passes unnoticed.
  // APlainFieldIsCalledAsciiOnlyWhenEveryByteIsBelow128 checks both answers.
  if (parser.readField(field) == FieldParser::Bytes::AsciiOnly) {
    EXPECT_TRUE(std::ranges::all_of(field, [](char byte) { return (byte & 0x80) == 0; }))
        << "called ASCII: " << testing::PrintToString(field);
  }
  return field;
}

// The end of data is tested only before a date, so data that stops between a date and its note
// makes the note's read throw. Fields already pushed stay in the outcome, while the one being read
// is lost: "12-25-24\r\n" gives one field and the ending kPastEnd.
Outcome readRecords(FieldParser& parser) {
  Outcome outcome;
  // Both strings live across the loop, so a read that left bytes of the last record behind would
  // show up in the fields.
  std::string date;
  std::string note;
  try {
    while (!parser.atEndOfData()) {
      outcome.fields.push_back(readCheckedField(parser, date));
      outcome.fields.push_back(readCheckedField(parser, note));
    }
  } catch (const Failure& failure) {
    outcome.ending = failure.number();
  }
  return outcome;
}

Outcome readFile(std::string_view bytes, std::size_t blockSize = 512) {
  SplitBytes source(bytes, blockSize);
  FieldParser parser(source);
  return readRecords(parser);
}

// Catches nothing but Failure, so an exception of another type still fails the test that called
// it.
int failureNumberOf(auto&& action) {
  try {
    action();
  } catch (const Failure& failure) {
    return failure.number();
  }
  return kEndOfFile;
}

// Block sizes that put every byte of a short file on a block's edge, and the size the program
// reads in.
constexpr std::size_t kBlockSizes[] = {1, 2, 3, 7, 512};

struct FieldRuleCase {
  const char* name;
  // A std::string and not a C string, because some files hold zero bytes. Their literals carry the
  // s suffix, without which the text would stop at the first zero.
  std::string file;
  std::vector<std::string> fields;
  int ending;
};

// Lets GoogleTest show a case by its name when it prints the parameter.
std::ostream& operator<<(std::ostream& out, const FieldRuleCase& fieldCase) {
  return out << fieldCase.name;
}

class FieldRule : public testing::TestWithParam<FieldRuleCase> {};

// The expected fields and ending are the same for all the block sizes; the trace tells which size
// broke a case.
TEST_P(FieldRule, ReadsTheRecordsAndEndsAsExpectedInAnyBlockSplit) {
  const FieldRuleCase& fieldCase = GetParam();
  for (const std::size_t blockSize : kBlockSizes) {
    SCOPED_TRACE(blockSize);
    const Outcome outcome = readFile(fieldCase.file, blockSize);
    EXPECT_EQ(outcome.fields, fieldCase.fields);
    EXPECT_EQ(outcome.ending, fieldCase.ending);
  }
}

// The enum's value is the number that Failure::number() reports, so it can be compared with an
// Outcome's ending.
constexpr int kPastEnd = static_cast<int>(FailureKind::InputPastEndOfFile);

// Each file in its entirety -> the fields read two by two -> end of file or the failure.
const FieldRuleCase kWorkedExamples[] = {
    {"OneLineRecord", "12-25-24,Christmas party\r\n", {"12-25-24", "Christmas party"}, kEndOfFile},
    {"TwoLineRecord",
     "12-25-24\r\nChristmas party\r\n",
     {"12-25-24", "Christmas party"},
     kEndOfFile},
    {"UnquotedCommaSplitsNote",
     "12-25-24,Lunch, then meeting\r\n01-02-25,Dentist\r\n",
     {"12-25-24", "Lunch", "then meeting", "01-02-25", "Dentist"},
     kPastEnd},
    {"QuotedNoteKeepsComma",
     "12-25-24,\"Lunch, then meeting\"\r\n01-02-25,Dentist\r\n",
     {"12-25-24", "Lunch, then meeting", "01-02-25", "Dentist"},
     kEndOfFile},
    {"BothFieldsQuoted", "\"12-25-24\",\"Party\"\r\n", {"12-25-24", "Party"}, kEndOfFile},
    {"TabBeforeDroppedTabAfterKept",
     "12-25-24 ,\tParty\t\r\n",
     {"12-25-24", "Party\t"},
     kEndOfFile},
    {"SpacesAroundFieldsDropped", "  12-25-24  ,  Party  \r\n", {"12-25-24", "Party"}, kEndOfFile},
    {"NoLineEndAtEnd", "12-25-24,Party", {"12-25-24", "Party"}, kEndOfFile},
    {"BlankLineIsEmptyNote", "12-25-24\r\n\r\n", {"12-25-24", ""}, kEndOfFile},
    {"TrailingBlankLineFails", "12-25-24,Party\r\n\r\n", {"12-25-24", "Party", ""}, kPastEnd},
    {"TrailingSpacesFail", "12-25-24,Party\r\n   ", {"12-25-24", "Party"}, kPastEnd},
    {"EndMarkEndsData",
     "12-25-24,Party\x1a"
     "12-26-24,Lunch\r\n",
     {"12-25-24", "Party"},
     kEndOfFile},
    {"LfLineEndsReadRecordByRecord",
     "12-25-24,Party\n12-26-24,Lunch\n",
     {"12-25-24", "Party", "12-26-24", "Lunch"},
     kEndOfFile},
    {"TextAfterClosingQuoteBeginsNextField",
     "12-25-24,\"Party\"later\r\n",
     {"12-25-24", "Party", "later"},
     kPastEnd},
    {"TabThenQuotedText", "12-25-24,\t\"big\" day\r\n", {"12-25-24", "big"}, kEndOfFile},
    {"EmptyFile", "", {}, kEndOfFile},
    {"EndMarkFirst",
     "\x1a"
     "12-25-24,Party\r\n",
     {},
     kEndOfFile},
};
// The names become part of the test names, so they must be unique within a table and made of
// letters and digits.
INSTANTIATE_TEST_SUITE_P(WorkedExamples, FieldRule, testing::ValuesIn(kWorkedExamples),
                         [](const auto& info) { return std::string(info.param.name); });

// CR LF and LF CR each make one line end, and so does either byte alone. A byte is paired only
// once: in "\r\n\r" the last CR is a second line end and yields an empty field. Since a blank line
// is an empty field, parity decides the ending. After a whole record, one blank line is a date
// without a note and fails, two are an empty record, and three fail again.
const FieldRuleCase kLineEnds[] = {
    {"LfBlankLineIsEmptyNote", "12-25-24\n\n", {"12-25-24", ""}, kEndOfFile},
    {"LfTrailingBlankLineFails", "12-25-24,Party\n\n", {"12-25-24", "Party", ""}, kPastEnd},
    {"LfTwoBlankLinesAreEmptyRecord",
     "12-25-24,Party\n\n\n",
     {"12-25-24", "Party", "", ""},
     kEndOfFile},
    {"CrLfTwoBlankLinesAreEmptyRecord",
     "12-25-24,Party\r\n\r\n\r\n",
     {"12-25-24", "Party", "", ""},
     kEndOfFile},
    {"CrLfThreeBlankLinesFail",
     "12-25-24,Party\r\n\r\n\r\n\r\n",
     {"12-25-24", "Party", "", "", ""},
     kPastEnd},
    {"LfQuotedFields",
     "\"12-25-24\",\"Lunch, then meeting\"\n\"01-02-25\"\n\"Dentist\"\n",
     {"12-25-24", "Lunch, then meeting", "01-02-25", "Dentist"},
     kEndOfFile},
    {"LfAfterClosingQuoteThenText", "\"12-25-24\"  \nParty\n", {"12-25-24", "Party"}, kEndOfFile},
    {"LfCrIsOneLineEnd", "12-25-24\n\rParty\n\r", {"12-25-24", "Party"}, kEndOfFile},
    {"CrAloneEndsLines", "12-25-24\rParty\r", {"12-25-24", "Party"}, kEndOfFile},
    {"CrAfterCrLfIsAnotherLineEnd", "12-25-24\r\n\rParty\r\n", {"12-25-24", "", "Party"}, kPastEnd},
    {"LfAfterLfCrIsAnotherLineEnd", "12-25-24\n\r\nParty\n", {"12-25-24", "", "Party"}, kPastEnd},
    {"QuotesKeepLineEnds",
     "12-25-24,\"two\r\nlines\nand\rmore\"\r\n",
     {"12-25-24", "two\r\nlines\nand\rmore"},
     kEndOfFile},
};
INSTANTIATE_TEST_SUITE_P(LineEnds, FieldRule, testing::ValuesIn(kLineEnds),
                         [](const auto& info) { return std::string(info.param.name); });

// A quote that opens the field and one that follows a tab are read by different rules. Without a
// closing quote, the first runs over line ends to the end of the data, while the second stops at
// the line end and loses its trailing spaces. After a closing quote, the first leaves further text
// to the next field, and the second drops it, as with the x after "  big  ". The literal "1\0"
// "2-25-24" is split because \02 would be read as a single byte.
const FieldRuleCase kQuirks[] = {
    {"DateWithoutNoteAtLineEnd", "12-25-24\r\n", {"12-25-24"}, kPastEnd},
    {"DateWithoutNoteAfterComma", "12-25-24,", {"12-25-24"}, kPastEnd},
    {"CommaAtEndOfData", "12-25-24,Party,", {"12-25-24", "Party"}, kEndOfFile},
    {"SpacesOnlyFile", "   ", {}, kPastEnd},
    {"InnerSpacesKept",
     "12-25-24,Lunch  with   Ann \r\n",
     {"12-25-24", "Lunch  with   Ann"},
     kEndOfFile},
    {"TabsAtEndKeptSpacesAfterThemDropped",
     "12-25-24,Party\t \r\n",
     {"12-25-24", "Party\t"},
     kEndOfFile},
    {"SpacesBeforeCommaAfterClosingQuote",
     "\"12-25-24\"   ,Party\r\n",
     {"12-25-24", "Party"},
     kEndOfFile},
    {"QuoteWithoutClosingRunsToEnd",
     "12-25-24,\"Party\r\nrest",
     {"12-25-24", "Party\r\nrest"},
     kEndOfFile},
    {"QuoteLeftInsideUnquotedField",
     "12-25-24,big \"day\"\r\n",
     {"12-25-24", "big \"day\""},
     kEndOfFile},
    {"TabThenQuoteWithoutClosingTrimmed",
     "12-25-24,\t\"big day  \r\n",
     {"12-25-24", "big day"},
     kEndOfFile},
    {"TabThenQuoteKeepsSpacesInside",
     "12-25-24,\t\"  big  \" x\r\n",
     {"12-25-24", "  big  "},
     kEndOfFile},
    {"EndMarkInsideQuotes",
     "12-25-24,\"Par\x1a"
     "ty\"\r\n",
     {"12-25-24", "Par"},
     kEndOfFile},
    {"EndMarkInsideUnquoted",
     "12-25-24,Par\x1a"
     "ty\r\n",
     {"12-25-24", "Par"},
     kEndOfFile},
    {"EndMarkAfterLastLineEnd", "12-25-24,Party\r\n\x1a\r\n", {"12-25-24", "Party"}, kEndOfFile},
    {"ZeroBytesDroppedUnquoted",
     "1\0"
     "2-25-24,\0Pa\0rty \0 \r\n"s,
     {"12-25-24", "Party"},
     kEndOfFile},
    {"ZeroBytesDroppedQuoted",
     "\"12\0-25-24\",\"Pa\0rty\"\r\n"s,
     {"12-25-24", "Party"},
     kEndOfFile},
    {"ZeroOnlyFieldIsEmpty", "\0,Party\r\n"s, {"", "Party"}, kEndOfFile},
    {"ZeroBeforeQuoteInUnquotedField",
     "12-25-24,\0\"Party\"x\r\n"s,
     {"12-25-24", "Party"},
     kEndOfFile},
};
INSTANTIATE_TEST_SUITE_P(Quirks, FieldRule, testing::ValuesIn(kQuirks),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(FieldLength, LongFieldsAreReadWholeUpToTheLimit) {
  // The limit applies to the bytes kept. Leading tabs, trailing spaces and zero bytes are dropped
  // without counting, but inner and quoted spaces count: two x around 32,765 spaces make 32,767
  // and pass, and one more space fails. The 5 in the failing cases is the failure number expected
  // for a field over the limit, and that field does not reach the outcome.
  const std::string longest(kLongestField, 'x');
  const struct {
    const char* name;
    std::string file;
    std::vector<std::string> fields;
    int ending;
  } cases[] = {
      {"300 bytes",
       std::string(300, 'a') + ",note\r\n",
       {std::string(300, 'a'), "note"},
       kEndOfFile},
      {"32,767 unquoted", longest + ",note\r\n", {longest, "note"}, kEndOfFile},
      {"32,767 quoted", "\"" + longest + "\",note\r\n", {longest, "note"}, kEndOfFile},
      {"32,767 after trimming", "\t\t" + longest + "    ,note\r\n", {longest, "note"}, kEndOfFile},
      {"32,767 after dropping bytes 0",
       "\0\0"s + longest + ",note\r\n",
       {longest, "note"},
       kEndOfFile},
      {"32,767 then spaces over two blocks",
       longest + std::string(1000, ' ') + "\r\nnote\r\n",
       {longest, "note"},
       kEndOfFile},
      {"32,767 with inner spaces",
       "x" + std::string(kLongestField - 2, ' ') + "x,note\r\n",
       {"x" + std::string(kLongestField - 2, ' ') + "x", "note"},
       kEndOfFile},
      {"32,768 with inner spaces", "x" + std::string(kLongestField - 1, ' ') + "x,note\r\n", {}, 5},
      {"32,768 spaces after a tab and a quote",
       "\t\"" + std::string(kLongestField + 1, ' ') + "\",note\r\n",
       {},
       5},
      {"32,768 unquoted", longest + "x,note\r\n", {}, 5},
      {"32,768 quoted", "\"" + longest + "x\",note\r\n", {}, 5},
      {"32,768 note", "date," + longest + "x\r\n", {"date"}, 5},
  };
  for (const auto& lengthCase : cases) {
    SCOPED_TRACE(lengthCase.name);
    // Read in the default blocks of 512 bytes, so a field of 32,767 bytes is gathered from at
    // least 64 blocks.
    const Outcome outcome = readFile(lengthCase.file);
    EXPECT_EQ(outcome.fields, lengthCase.fields);
    EXPECT_EQ(outcome.ending, lengthCase.ending);
  }
}

// Every byte of a record, the quotes and the line end falls on the edge of the first 512-byte
// block in one of these files.
TEST(FieldBlocks, FieldsAndLineEndsAcrossTheBlockEdge) {
  // At 512 the date alone fills the first block, and from 513 on the edge cuts the date itself.
  // Each step down moves the edge one byte further into what follows the date.
  for (std::size_t padding = 480; padding <= 515; ++padding) {
    SCOPED_TRACE(padding);
    const std::string date(padding, 'd');
    const Outcome outcome =
        readFile(date + ",\"quoted, note\"\r\n  12-25-24  ,\tParty  time  \r\n\"x\"\n\r\0y\n"s);
    // Six fields make three whole records, so the pass ends without a failure. The inner spaces of
    // "Party  time" stay, LF CR after the quoted x is one line end, and the zero byte before y is
    // dropped.
    const std::vector<std::string> expected = {date, "quoted, note", "12-25-24", "Party  time", "x",
                                               "y"};
    EXPECT_EQ(outcome.fields, expected);
    EXPECT_EQ(outcome.ending, kEndOfFile);
  }
}

// The stops of a field are looked for many bytes at a time: each is found wherever it stands.
TEST(FieldScan, EachStopIsFoundAtEveryOffset) {
  for (std::size_t length = 1; length <= 40; ++length) {
    SCOPED_TRACE(length);
    const std::string x(length, 'x');
    // Empty when the length is 1, which puts the end mark straight after the opening quote and the
    // zero byte first in the file. The quoted field is then still read, as an empty one.
    const std::string half = x.substr(0, length / 2);
    // In the two cases with an end mark, the mark comes before any note, so the first field is
    // delivered and the second read fails.
    const struct {
      std::string file;
      std::vector<std::string> fields;
      int ending;
    } cases[] = {
        {x + ",y", {x, "y"}, kEndOfFile},
        {x + "\r\ny", {x, "y"}, kEndOfFile},
        {x + "\ny", {x, "y"}, kEndOfFile},
        {x + "\x1a,y", {x}, kPastEnd},
        {x + "   ,y", {x, "y"}, kEndOfFile},
        {"\"" + x + "\",y", {x, "y"}, kEndOfFile},
        {"\"" + half + "\x1a" + x + "\"", {half}, kPastEnd},
        {half + '\0' + x + ",y", {half + x, "y"}, kEndOfFile},
        {"\t\"" + x + "\"z,y", {x, "y"}, kEndOfFile},
    };
    for (const auto& c : cases) {
      const Outcome outcome = readFile(c.file);
      EXPECT_EQ(outcome.fields, c.fields);
      EXPECT_EQ(outcome.ending, c.ending);
    }
  }
}

// Bytes drawn from the ones the field rule treats apart, and a few plain ones, ASCII and not.
std::string generatedFile(std::mt19937& random, std::size_t length) {
  // The space stands twice to be drawn twice as often as any other byte. The braces add no
  // terminating zero, so the last index is the array's size less one.
  static constexpr char kAlphabet[] = {',', '\r', '\n', '"', ' ',    ' ',    '\t',   '\0',  '\x1a',
                                       'a', 'b',  '-',  '1', '\x80', '\xc3', '\xa9', '\xff'};
  std::uniform_int_distribution<std::size_t> pick(0, sizeof kAlphabet - 1);
  std::uniform_int_distribution<int> plainRun(0, 40);
  std::string file;
  // The result has at least the asked length and at most 40 bytes more, as the last turn can add a
  // run of 40 and one drawn byte.
  while (file.size() < length) {
    // Runs of plain bytes make fields long enough to fill chunks and cross block edges.
    file.append(static_cast<std::size_t>(plainRun(random)), 'x');
    file += kAlphabet[pick(random)];
    // A drawn end mark is kept only if a second draw gives index 0. With 17 entries that is 1 in
    // 17, so about one turn in 289 leaves an end mark in the file.
    if (file.back() == '\x1a' && pick(random) != 0) {
      file.pop_back();  // keep most files going past their first few fields
    }
  }
  return file;
}

// Generated files read in the program's blocks give the fields of blocks of every size around a
// scan's chunk, and of one byte at a time (where no field is taken in one piece).
TEST(FieldScan, GeneratedFilesReadTheSameInEveryBlockSplit) {
  // The fixed seed gives the same files on every run with the same standard library, so a failing
  // round can be repeated.
  std::mt19937 random(19900515);
  for (int round = 0; round < 300; ++round) {
    // 600 bytes are more than one block of 512, so the largest size tried still has an edge inside
    // the file.
    const std::string file = generatedFile(random, 600);
    SCOPED_TRACE(testing::PrintToString(file));
    // The parser is its own reference here: agreement shows that the splits do not matter, not
    // that the fields are right. The tables above settle what the fields should be.
    const Outcome expected = readFile(file, 1);
    for (const std::size_t blockSize : {512, 15, 16, 17, 31, 33, 100}) {
      SCOPED_TRACE(blockSize);
      const Outcome outcome = readFile(file, blockSize);
      EXPECT_EQ(outcome.fields, expected.fields);
      EXPECT_EQ(outcome.ending, expected.ending);
    }
  }
}

// A plain field is called ASCII when it is, and only then, whichever chunk of the scan a byte of
// 128 or more falls in; bytes before or after the field do not count for it.
TEST(FieldScan, APlainFieldIsCalledAsciiOnlyWhenEveryByteIsBelow128) {
  using enum FieldParser::Bytes;
  // Twenty plain bytes place the byte of 128 or more at offset 20 after one x and at offset 40
  // after two, so it does not fall among the first bytes scanned.
  const std::string x(20, 'x');
  const struct {
    std::string file;
    std::vector<std::string> fields;
    std::vector<FieldParser::Bytes> bytes;
  } cases[] = {
      {"12-25-24,note\r\n", {"12-25-24", "note"}, {AsciiOnly, AsciiOnly}},
      {"12-25-24,\xe9t\xe9\r\n", {"12-25-24", "\xe9t\xe9"}, {AsciiOnly, Any}},
      {x + "\xff,y\r\n", {x + "\xff", "y"}, {Any, AsciiOnly}},
      {x + x + "\x80\r\n", {x + x + "\x80"}, {Any}},
      {x + ",\x80" + x + "\n", {x, "\x80" + x}, {AsciiOnly, Any}},
      // The last chunk of the block reaches back over the field before.
      {x + "\xe9,ab,cd\r\n", {x + "\xe9", "ab", "cd"}, {Any, AsciiOnly, AsciiOnly}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.file));
    SplitBytes source(c.file, 512);
    FieldParser parser(source);
    std::vector<std::string> fields;
    std::vector<FieldParser::Bytes> bytes;
    // Fields are read one by one and not through readRecords, because two of the cases hold an odd
    // number of them and would end in a failure there.
    while (!parser.atEndOfData()) {
      // The parser writes straight into the new element. The reference is used only within this
      // call, so the vector may move its strings on the next turn.
      bytes.push_back(parser.readField(fields.emplace_back()));
    }
    EXPECT_EQ(fields, c.fields);
    EXPECT_EQ(bytes, c.bytes);
  }
}

TEST(FieldBlocks, EndMarkOrPhysicalEndAtTheBlockEdge) {
  // 506 letters and the 7 bytes of ",note\r\n" make 513, so the first block ends with the CR and
  // its LF opens the second. The assertion guards that layout, which the test depends on.
  const std::string firstBlock = std::string(506, 'a') + ",note\r\n";
  ASSERT_EQ(firstBlock.size(), 513u);
  const std::vector<std::string> fields = {std::string(506, 'a'), "note"};
  // Whether the data stops physically or at an end mark, and whatever follows the mark, the
  // outcome must be the same.
  for (const std::string& rest : {""s, "\x1a"s, "\x1a more,text\r\n"s}) {
    SCOPED_TRACE(rest.size());
    const Outcome outcome = readFile(firstBlock + rest);
    EXPECT_EQ(outcome.fields, fields);
    EXPECT_EQ(outcome.ending, kEndOfFile);
  }
}

TEST(FieldBlocks, ManyRecordsReadInOrder) {
  std::string file;
  for (int record = 0; record < 20'000; ++record) {
    // Days run from 1 to 28 without a leading zero. Record 19,999 leaves a remainder of 7, hence
    // the date 12-8-24 expected at the end.
    file += "12-" + std::to_string(record % 28 + 1) + "-24,Note " + std::to_string(record) + "\r\n";
  }
  const Outcome outcome = readFile(file);
  ASSERT_EQ(outcome.fields.size(), 40'000u);
  EXPECT_EQ(outcome.fields[0], "12-1-24");
  EXPECT_EQ(outcome.fields[1], "Note 0");
  EXPECT_EQ(outcome.fields[39'998], "12-8-24");
  EXPECT_EQ(outcome.fields[39'999], "Note 19999");
  EXPECT_EQ(outcome.ending, kEndOfFile);
}

TEST(FieldEnd, EndOfDataStaysEndedAndNothingIsAskedForAfterIt) {
  SplitBytes source(
      "12-25-24,Party\x1a"
      "more,text\r\n",
      512);
  FieldParser parser(source);
  EXPECT_EQ(parser.readField(), "12-25-24");
  EXPECT_EQ(parser.readField(), "Party");
  EXPECT_TRUE(parser.atEndOfData());
  EXPECT_TRUE(parser.atEndOfData());
  // Reading past the end fails but must not reopen the data, so the end is tested once more
  // afterwards.
  EXPECT_EQ(failureNumberOf([&] { parser.readField(); }), kPastEnd);
  EXPECT_TRUE(parser.atEndOfData());
  // The whole text fits one block. Neither the repeated end tests nor the failed read went back to
  // the source.
  EXPECT_EQ(source.blocksHanded, 1);
}

TEST(FieldEnd, PhysicalEndIsAskedForOnce) {
  SplitBytes source("12-25-24,Party\r\n", 512);
  FieldParser parser(source);
  EXPECT_EQ(readRecords(parser).fields, (std::vector<std::string>{"12-25-24", "Party"}));
  EXPECT_TRUE(parser.atEndOfData());
  // One block for the text and one empty block for the end; the extra end test asks for no third.
  EXPECT_EQ(source.blocksHanded, 2);
}

TEST(FieldParserReuse, AFieldKeepsItsRoomAndHoldsOnlyTheNewText) {
  // The first field has 31 bytes, more than the usual standard libraries store inside the string
  // object, so its capacity is real allocated room that the one-byte field must not give up.
  SplitBytes source("a long first note of many bytes,b\r\n", 512);
  FieldParser parser(source);
  std::string field;
  parser.readField(field);
  const std::size_t room = field.capacity();
  parser.readField(field);
  EXPECT_EQ(field, "b");
  EXPECT_EQ(field.capacity(), room);
}

TEST(FieldParserReuse, AFieldOfTheLastOnesLengthReplacesAllItsBytes) {
  // Neighbours of equal length, such as the two dates, the two empty fields, and cd and ef, would
  // expose a read that takes an unchanged length to mean unchanged text. The steps from 8 bytes to
  // 2 and then 0 would expose leftover bytes.
  SplitBytes source("05-15-90,06-16-91,ab,,,\"cd\",ef\r\n", 512);
  FieldParser parser(source);
  std::string field;
  for (const char* expected : {"05-15-90", "06-16-91", "ab", "", "", "cd", "ef"}) {
    parser.readField(field);
    EXPECT_EQ(field, expected);
  }
}

TEST(FieldParserReuse, RestartForgetsTheEndAndTheBytesHeld) {
  // The first block is exactly the four bytes up to the end mark, so the parser holds nothing of
  // "z,w" when it is restarted. The source is not rewound and hands out those bytes next.
  SplitBytes source(
      "x,y\x1a"
      "z,w",
      4);
  FieldParser parser(source);
  EXPECT_EQ(parser.readField(), "x");
  EXPECT_EQ(parser.readField(), "y");
  EXPECT_TRUE(parser.atEndOfData());
  parser.restart();
  EXPECT_EQ(readRecords(parser).fields, (std::vector<std::string>{"z", "w"}));
}

// The parser passes on what its source throws, untouched.
TEST(FieldParserSource, FailuresOfTheSourceComeThrough) {
  class FailingSource final : public BlockSource {
   public:
    std::string_view nextBlock() override { throw Failure(FailureKind::DeviceIoError); }
  } failing;
  // Built outside the checked call, so the constructor must not ask for a block yet: the exception
  // would escape failureNumberOf.
  FieldParser parser(failing);
  EXPECT_EQ(failureNumberOf([&] { parser.atEndOfData(); }), 57);
}

}  // namespace
}  // namespace vemra
