// The check of app.txt's lines: which lines it names and why, fed the file through the reader the
// run reads it with, and the words that say what is wrong.
#include "reminder/line_check.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "reminder/appointment_file.h"
#include "tests/reminder/line_cases.h"
#include "tests/support/fakes/console_on_fakes.h"

namespace vemra {
namespace {

using test_support::CaseLine;
using test_support::ConsoleOnFakes;
using test_support::LineCase;
using test_support::NamedFault;
using namespace std::string_literals;

std::vector<NamedFault> faultsOf(const LineCheck& check) {
  std::vector<NamedFault> faults;
  for (const NamedLine& line : check.namedLines()) {
    faults.push_back({line.number, line.fault});
  }
  return faults;
}

LineCheck checkOnFakes(const std::string& content) {
  ConsoleOnFakes fakes;
  fakes.machine.files.contents["\\app.txt"] = content;
  return checkAppointmentFile(fakes.console);
}

// A named line whose own listing line still shows as meant: the quote it opens in its note
// swallows only the lines below, and a byte 0 is dropped from the text it is in.
bool showsAnyway(const LineCase& c, const NamedFault& named) {
  const std::string& bytes = c.lines[static_cast<std::size_t>(named.line - 1)].bytes;
  return (named.fault == LineFault::OpensQuote && !bytes.starts_with('"')) ||
         (named.fault == LineFault::ControlBytes && bytes.find('\0') != std::string::npos &&
          !c.runFails);
}

TEST(LineCheckTest, NamesTheLinesTheRunDoesNotListAsMeant) {
  for (const LineCase& c : test_support::lineCases()) {
    SCOPED_TRACE(c.name);
    const LineCheck check = checkOnFakes(test_support::fileOf(c));
    EXPECT_EQ(faultsOf(check), c.named);
    EXPECT_EQ(check.findings().namedLines, static_cast<int>(c.named.size()));
    // The table's two sides agree: a line not named is listed, unless another line makes the
    // run fail; a line named is not, but for the two faults that leave the line itself whole.
    for (std::size_t i = 0; i < c.lines.size(); ++i) {
      if (c.lines[i].meantNote.empty()) {
        continue;  // a line that means nothing alone: the note of the line above, or blank
      }
      const int number = static_cast<int>(i) + 1;
      const auto named = std::ranges::find(c.named, number, &NamedFault::line);
      const bool listedIfNamed = named != c.named.end() && showsAnyway(c, *named);
      if (named == c.named.end()) {
        EXPECT_EQ(c.lines[i].listed, !c.runFails) << "line " << number;
      } else {
        EXPECT_EQ(c.lines[i].listed, listedIfNamed) << "line " << number;
      }
    }
    EXPECT_TRUE(!c.runFails || !c.named.empty());
  }
}

// The text of a named line is the line as written, less its line end; an unclosed quote names
// the last line it swallows.
TEST(LineCheckTest, KeepsTheTextAndWhereTheQuoteEnds) {
  const LineCheck check =
      checkOnFakes("05-15-90,Dentist\r\n5-16-90,Bank\r\n05-17-90,\"Tax\n05-18-90,Rent\n\"\n");
  ASSERT_EQ(check.namedLines().size(), 4U);
  EXPECT_EQ(check.namedLines()[0].number, 2);
  EXPECT_EQ(check.namedLines()[0].text, "5-16-90,Bank");
  EXPECT_EQ(check.namedLines()[1].text, "05-17-90,\"Tax");
  EXPECT_EQ(check.namedLines()[1].detail, "5");
  EXPECT_EQ(check.namedLines()[3].number, 5);
  EXPECT_EQ(check.findings().lines, 5);
}

// Fed in blocks of any size, line ends split between blocks included, the check finds the same.
TEST(LineCheckTest, TheSizeOfTheBlocksChangesNothing) {
  const std::string file = "05-15-90,A\r\n\r\n5-1-90,B\n\r05-15-90\r\r\n05-15-90,\"C\r\nD\"\r\n";
  LineCheck whole(LineCheck::Keep::Lines);
  whole.feed(file);
  whole.finish();
  for (std::size_t size : {1U, 2U, 3U, 7U}) {
    SCOPED_TRACE(size);
    LineCheck pieces(LineCheck::Keep::Lines);
    for (std::size_t at = 0; at < file.size(); at += size) {
      pieces.feed(std::string_view(file).substr(at, size));
    }
    pieces.finish();
    EXPECT_EQ(faultsOf(pieces), faultsOf(whole));
    EXPECT_EQ(pieces.findings().lines, whole.findings().lines);
    EXPECT_EQ(pieces.findings().lastLineText, whole.findings().lastLineText);
  }
  EXPECT_EQ(whole.findings().lines, 7);
  EXPECT_EQ(whole.findings().lastLineText, "D\"");
}

TEST(LineCheckTest, CountingOnlyKeepsNoLines) {
  LineCheck check(LineCheck::Keep::CountOnly);
  check.feed("5-15-90,A\n05-15-90\tB\n05-15-90,C\n");
  check.finish();
  EXPECT_TRUE(check.namedLines().empty());
  EXPECT_EQ(check.findings().namedLines, 2);
}

TEST(LineCheckTest, AUtf16FileIsNamedWholeAndNoLineOfIt) {
  const struct {
    std::string bytes;
    FileEncoding encoding;
  } cases[] = {
      {"\xFF\xFE"
       "0\0005\0-\0"s,
       FileEncoding::Utf16LittleEndian},
      {"\xFE\xFF\0000\0005\000-"s, FileEncoding::Utf16BigEndian},
      {"0\0005\0-\0001\0"s, FileEncoding::Utf16LittleEndian},
      {"\0000\0005\000-\0001"s, FileEncoding::Utf16BigEndian},
      {"05-15-90,A\r\n", FileEncoding::Plain},
      {"\xEF\xBB\xBF"
       "05",
       FileEncoding::Plain},
      {"\0\0\0\0"s, FileEncoding::Plain},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.bytes));
    EXPECT_EQ(encodingOf(c.bytes), c.encoding);
    const LineCheck check = checkOnFakes(c.bytes + std::string("\r\0\n\0"s));
    EXPECT_EQ(check.findings().encoding, c.encoding);
    if (c.encoding != FileEncoding::Plain) {
      EXPECT_TRUE(check.namedLines().empty());
    }
  }
  EXPECT_NE(utf16Note(FileEncoding::Utf16LittleEndian).find("iconv -f UTF-16LE -t UTF-8"),
            std::string::npos);
}

// The last line is the one a date at the end of the data comes from: spaces alone after the last
// line end are no line of their own.
TEST(LineCheckTest, TheLastLineIsTheOneAFieldCanComeFrom) {
  const struct {
    std::string file;
    int lastLine;
    std::string text;
    bool nul;
  } cases[] = {
      {"05-15-90,A\r\n\r\n", 2, "", false},
      {"05-15-90,A\r\n05-16-90\r\n   ", 2, "05-16-90", false},
      {"05-15-90,A\r\n\0\0"s, 2, "\0\0"s, true},
      {"05-15-90,A", 1, "05-15-90,A", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.file));
    const FileFindings found = checkOnFakes(c.file).findings();
    EXPECT_EQ(found.lastLine, c.lastLine);
    EXPECT_EQ(found.lastLineText, c.text);
    EXPECT_EQ(found.lastLineHasNul, c.nul);
  }
}

// What is wrong, and the fix, in the user's words: the date as it should be written where it can
// be worked out.
TEST(LineCheckTest, TheWordsSayWhatIsWrongAndTheFix) {
  const struct {
    std::string line;
    std::vector<std::string> words;
  } cases[] = {
      {"5-4-27,Dentist", {"two digits", "05-04-27"}},
      {"05/04/27,Dentist", {"hyphens", "05-04-27"}},
      {"05-04-2027,Dentist", {"two digits", "05-04-27"}},
      {"13-04-27,Dentist", {"no month 13", "month comes first"}},
      {"05-32-27,Dentist", {"no day 32"}},
      {"02-30-27,Dentist", {"no day 30"}},
      {"Dentist,05-04-27", {"MM-DD-YY"}},
      {"05-04-27\tDentist", {"tab", "comma"}},
      {"05-04-27;Dentist", {"semicolon", "comma"}},
      {"05-04-27 Dentist", {"space", "comma"}},
      {"05-04-27", {"no note", "end of the file"}},
      {"", {"blank", "end of the file"}},
      {"05-04-27,Dentist, 5pm", {"comma", "double quotes"}},
      {"05-04-27,\"Dentist", {"opens", "line 2", "closing"}},
      {"05-04-27,Den\0tist"s, {"NUL"}},
      {"05-04-27,Den\atist", {"control byte"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.line));
    const LineCheck check = checkOnFakes(c.line + "\r\n05-15-90,Bank\r\n");
    ASSERT_FALSE(check.namedLines().empty());
    const std::string text = faultText(check.namedLines().front());
    for (const std::string& word : c.words) {
      EXPECT_NE(text.find(word), std::string::npos) << text << "\nlacks: " << word;
    }
  }
}

}  // namespace
}  // namespace vemra
