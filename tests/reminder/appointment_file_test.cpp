#include "reminder/appointment_file.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "console/failure.h"
#include "platform/drive.h"

namespace vemra {
namespace {

namespace fs = std::filesystem;
using namespace std::string_literals;

constexpr int kEndOfFile = 0;

// The fields read in the record pass's order, and how the pass ended: kEndOfFile, or the number
// of the failure that stopped it.
struct Outcome {
  std::vector<std::string> fields;
  int ending = kEndOfFile;
};

Outcome readRecords(AppointmentFile& file) {
  Outcome outcome;
  try {
    while (!file.atEndOfFile()) {
      outcome.fields.push_back(file.readField());
      outcome.fields.push_back(file.readField());
    }
  } catch (const Failure& failure) {
    outcome.ending = failure.number();
  }
  return outcome;
}

int failureNumberOf(auto&& action) {
  try {
    action();
  } catch (const Failure& failure) {
    return failure.number();
  }
  return kEndOfFile;
}

// A scratch drive: a fresh directory that stands for the drive's root.
class ScratchDrive {
 public:
  ScratchDrive() {
    std::string pattern = (fs::temp_directory_path() / "vemra-drive-XXXXXX").string();
    root_ = ::mkdtemp(pattern.data());
  }
  ~ScratchDrive() {
    std::error_code ignored;
    fs::remove_all(root_, ignored);
  }
  ScratchDrive(const ScratchDrive&) = delete;
  ScratchDrive& operator=(const ScratchDrive&) = delete;

  const fs::path& root() const { return root_; }
  fs::path appFile() const { return root_ / "app.txt"; }
  platform::Drive drive() const { return platform::Drive(root_); }

  void write(const std::string& bytes, const std::string& name = "app.txt") const {
    std::ofstream(root_ / name, std::ios::binary) << bytes;
  }

  Outcome readFile(const std::string& bytes) const {
    write(bytes);
    AppointmentFile file;
    file.openAppointmentFile(drive());
    return readRecords(file);
  }

 private:
  fs::path root_;
};

struct FieldRuleCase {
  const char* name;
  std::string file;
  std::vector<std::string> fields;
  int ending;
};

std::ostream& operator<<(std::ostream& out, const FieldRuleCase& fieldCase) {
  return out << fieldCase.name;
}

class AppointmentFileFieldRule : public testing::TestWithParam<FieldRuleCase> {};

TEST_P(AppointmentFileFieldRule, ReadsTheRecordsAndEndsAsExpected) {
  const FieldRuleCase& fieldCase = GetParam();
  const Outcome outcome = ScratchDrive().readFile(fieldCase.file);
  EXPECT_EQ(outcome.fields, fieldCase.fields);
  EXPECT_EQ(outcome.ending, fieldCase.ending);
}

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
INSTANTIATE_TEST_SUITE_P(WorkedExamples, AppointmentFileFieldRule,
                         testing::ValuesIn(kWorkedExamples),
                         [](const auto& info) { return std::string(info.param.name); });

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
INSTANTIATE_TEST_SUITE_P(LineEnds, AppointmentFileFieldRule, testing::ValuesIn(kLineEnds),
                         [](const auto& info) { return std::string(info.param.name); });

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
INSTANTIATE_TEST_SUITE_P(Quirks, AppointmentFileFieldRule, testing::ValuesIn(kQuirks),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(AppointmentFileLength, LongFieldsAreReadWholeUpToTheLimit) {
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
    const Outcome outcome = ScratchDrive().readFile(lengthCase.file);
    EXPECT_EQ(outcome.fields, lengthCase.fields);
    EXPECT_EQ(outcome.ending, lengthCase.ending);
  }
}

// Every byte of a record, the quotes and the line end falls on the edge of the first 512-byte
// block in one of these files.
TEST(AppointmentFileBlocks, FieldsAndLineEndsAcrossTheBlockEdge) {
  for (std::size_t padding = 480; padding <= 515; ++padding) {
    SCOPED_TRACE(padding);
    const std::string date(padding, 'd');
    const Outcome outcome = ScratchDrive().readFile(
        date + ",\"quoted, note\"\r\n  12-25-24  ,\tParty  time  \r\n\"x\"\n\r\0y\n"s);
    const std::vector<std::string> expected = {date, "quoted, note", "12-25-24", "Party  time", "x",
                                               "y"};
    EXPECT_EQ(outcome.fields, expected);
    EXPECT_EQ(outcome.ending, kEndOfFile);
  }
}

TEST(AppointmentFileBlocks, EndMarkOrPhysicalEndAtTheBlockEdge) {
  const std::string firstBlock = std::string(506, 'a') + ",note\r\n";
  ASSERT_EQ(firstBlock.size(), 513u);
  const std::vector<std::string> fields = {std::string(506, 'a'), "note"};
  for (const std::string& rest : {""s, "\x1a"s, "\x1a more,text\r\n"s}) {
    SCOPED_TRACE(rest.size());
    const Outcome outcome = ScratchDrive().readFile(firstBlock + rest);
    EXPECT_EQ(outcome.fields, fields);
    EXPECT_EQ(outcome.ending, kEndOfFile);
  }
}

TEST(AppointmentFileBlocks, ManyRecordsReadInOrder) {
  std::string file;
  for (int record = 0; record < 20'000; ++record) {
    file += "12-" + std::to_string(record % 28 + 1) + "-24,Note " + std::to_string(record) + "\r\n";
  }
  const Outcome outcome = ScratchDrive().readFile(file);
  ASSERT_EQ(outcome.fields.size(), 40'000u);
  EXPECT_EQ(outcome.fields[0], "12-1-24");
  EXPECT_EQ(outcome.fields[1], "Note 0");
  EXPECT_EQ(outcome.fields[39'998], "12-8-24");
  EXPECT_EQ(outcome.fields[39'999], "Note 19999");
  EXPECT_EQ(outcome.ending, kEndOfFile);
}

TEST(AppointmentFileOpen, FileMissingFromTheDriveRootIsFileNotFound) {
  const ScratchDrive scratch;
  fs::create_directory(scratch.root() / "sub");
  scratch.write("12-25-24,Party\r\n", "sub/app.txt");
  AppointmentFile file;
  EXPECT_EQ(failureNumberOf([&] { file.openAppointmentFile(scratch.drive()); }), 53);
}

TEST(AppointmentFileOpen, MissingDriveDirectoryIsPathNotFound) {
  const ScratchDrive scratch;
  AppointmentFile file;
  EXPECT_EQ(
      failureNumberOf([&] { file.openAppointmentFile(platform::Drive(scratch.root() / "gone")); }),
      76);
}

TEST(AppointmentFileOpen, DirectoryNamedAppTxtIsPathFileAccessError) {
  const ScratchDrive scratch;
  fs::create_directory(scratch.appFile());
  AppointmentFile file;
  EXPECT_EQ(failureNumberOf([&] { file.openAppointmentFile(scratch.drive()); }), 75);
}

// A FIFO with no writer would block a plain open for ever; it is refused at once instead.
TEST(AppointmentFileOpen, FifoNamedAppTxtIsRefusedWithoutWaiting) {
  const ScratchDrive scratch;
  ASSERT_EQ(::mkfifo(scratch.appFile().c_str(), 0600), 0);
  AppointmentFile file;
  EXPECT_EQ(failureNumberOf([&] { file.openAppointmentFile(scratch.drive()); }), 75);
}

TEST(AppointmentFileOpen, UnreadableFileIsPathFileAccessError) {
  if (::geteuid() == 0) {
    GTEST_SKIP() << "root reads files whatever their permissions";
  }
  const ScratchDrive scratch;
  scratch.write("12-25-24,Party\r\n");
  fs::permissions(scratch.appFile(), fs::perms::none);
  AppointmentFile file;
  EXPECT_EQ(failureNumberOf([&] { file.openAppointmentFile(scratch.drive()); }), 75);
}

TEST(AppointmentFileOpen, NameMatchedWithoutRegardToCase) {
  const ScratchDrive scratch;
  scratch.write("12-25-24,Party\r\n", "APP.TXT");
  AppointmentFile file;
  file.openAppointmentFile(scratch.drive());
  EXPECT_EQ(readRecords(file).fields, (std::vector<std::string>{"12-25-24", "Party"}));
}

// Reading /proc/self/mem from its start, which is never mapped, makes read(2) report EIO.
TEST(AppointmentFileOpen, ReadErrorIsDeviceIoError) {
  const ScratchDrive scratch;
  fs::create_symlink("/proc/self/mem", scratch.appFile());
  AppointmentFile file;
  file.openAppointmentFile(scratch.drive());
  EXPECT_EQ(failureNumberOf([&] { file.atEndOfFile(); }), 57);
}

// The descriptors of this process that refer to `path`.
std::vector<int> descriptorsOf(const fs::path& path) {
  std::vector<int> found;
  for (const auto& entry : fs::directory_iterator("/proc/self/fd")) {
    std::error_code error;
    const fs::path target = fs::read_symlink(entry.path(), error);
    if (!error && target == path) {
      found.push_back(std::stoi(entry.path().filename().string()));
    }
  }
  return found;
}

TEST(AppointmentFileLifecycle, OpenFileIsClosedOnExecAndClosedByCloseAllFiles) {
  const ScratchDrive scratch;
  scratch.write("12-25-24,Party\r\n");
  const fs::path path = fs::canonical(scratch.appFile());
  AppointmentFile file;
  file.openAppointmentFile(scratch.drive());
  const std::vector<int> open = descriptorsOf(path);
  ASSERT_EQ(open.size(), 1u);
  EXPECT_TRUE(::fcntl(open.front(), F_GETFD) & FD_CLOEXEC);

  file.closeAllFiles();
  EXPECT_TRUE(descriptorsOf(path).empty());
  EXPECT_NO_THROW(file.closeAllFiles());
  EXPECT_TRUE(file.atEndOfFile());
  EXPECT_EQ(failureNumberOf([&] { file.readField(); }), kPastEnd);
}

TEST(AppointmentFileLifecycle, DestroyingTheReaderClosesTheFile) {
  const ScratchDrive scratch;
  scratch.write("12-25-24,Party\r\n");
  const fs::path path = fs::canonical(scratch.appFile());
  {
    AppointmentFile file;
    file.openAppointmentFile(scratch.drive());
    ASSERT_EQ(descriptorsOf(path).size(), 1u);
  }
  EXPECT_TRUE(descriptorsOf(path).empty());
}

TEST(AppointmentFileLifecycle, EndOfDataStaysEnded) {
  const ScratchDrive scratch;
  scratch.write(
      "12-25-24,Party\x1a"
      "more,text\r\n");
  AppointmentFile file;
  file.openAppointmentFile(scratch.drive());
  EXPECT_EQ(file.readField(), "12-25-24");
  EXPECT_EQ(file.readField(), "Party");
  EXPECT_TRUE(file.atEndOfFile());
  EXPECT_TRUE(file.atEndOfFile());
  EXPECT_EQ(failureNumberOf([&] { file.readField(); }), kPastEnd);
  EXPECT_TRUE(file.atEndOfFile());
}

TEST(AppointmentFileLifecycle, ReadingNeverChangesTheFile) {
  const ScratchDrive scratch;
  const std::string content = "12-25-24,Party\r\n\"01-02-25\",\"Dentist, 9:00\"\r\n\r\n";
  scratch.write(content);
  const auto writtenAt = fs::file_time_type::clock::now() - std::chrono::hours(24);
  fs::last_write_time(scratch.appFile(), writtenAt);

  AppointmentFile file;
  file.openAppointmentFile(scratch.drive());
  EXPECT_EQ(readRecords(file).ending, kPastEnd);
  file.closeAllFiles();

  std::ifstream in(scratch.appFile(), std::ios::binary);
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), content);
  EXPECT_EQ(fs::last_write_time(scratch.appFile()), writtenAt);
}

}  // namespace
}  // namespace vemra
