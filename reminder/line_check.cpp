#include "reminder/line_check.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <optional>
#include <utility>

#include "console/failure.h"
#include "reminder/classification.h"
#include "reminder/field_parser.h"

namespace vemra {

namespace {

constexpr char kDataEndMark = 26;
constexpr std::size_t kEncodingBytes = 4;
// More than a date, a comma and a note of the longest fields: a longer line is not kept whole.
constexpr std::size_t kLongestLine = 2 * kLongestField + 8;

// One line's bytes as the whole of a file, for a field parser of its own.
class LineSource final : public BlockSource {
 public:
  explicit LineSource(std::string_view line) : line_(line) {}
  std::string_view nextBlock() override { return std::exchange(line_, {}); }

 private:
  std::string_view line_;
};

char partnerOf(char lineEnd) {
  return lineEnd == '\r' ? '\n' : '\r';
}

// Where the line ends in the block (a CR or LF), or the data (a byte 26); the block's size when
// neither comes.
std::size_t firstLineStop(std::string_view block) {
  for (std::size_t at = 0; at < block.size(); ++at) {
    const char byte = block[at];
    if (static_cast<unsigned char>(byte) <= kDataEndMark &&
        (byte == '\r' || byte == '\n' || byte == kDataEndMark)) {
      return at;
    }
  }
  return block.size();
}

bool isLineEnd(char byte) {
  return byte == '\r' || byte == '\n';
}

bool holdsLineEnd(std::string_view field) {
  return field.find_first_of("\r\n") != std::string_view::npos;
}

constexpr bool isControlByte(char byte) {
  const auto value = static_cast<unsigned char>(byte);
  return (value < 32 && byte != '\t') || value == 127;
}

bool isDigits(std::string_view text) {
  return !text.empty() && text.find_first_not_of("0123456789") == std::string_view::npos;
}

int numberOf(std::string_view digits) {
  int value = 0;
  std::from_chars(digits.data(), digits.data() + digits.size(), value);
  return value;
}

std::string twoDigits(int value) {
  return std::string(1, static_cast<char>('0' + value / 10 % 10)) +
         static_cast<char>('0' + value % 10);
}

// The days of a month; 29 for February, whose 29th the run lists in a leap year.
int daysIn(int month) {
  return month == 2 ? 29
                    : static_cast<int>(monthLengthTable[static_cast<std::size_t>(month - 1)].days);
}

// A date of three parts of digits between the same separator, as a slip makes it.
struct LooseDate {
  std::array<std::string_view, 3> parts;
  char separator = '-';
};

std::optional<LooseDate> looseDateOf(std::string_view date) {
  const std::size_t first = date.find_first_of("-/.");
  if (first == std::string_view::npos) {
    return std::nullopt;
  }
  const char separator = date[first];
  const std::size_t second = date.find(separator, first + 1);
  if (second == std::string_view::npos) {
    return std::nullopt;
  }
  LooseDate loose{
      {date.substr(0, first), date.substr(first + 1, second - first - 1), date.substr(second + 1)},
      separator};
  for (const std::string_view part : loose.parts) {
    if (!isDigits(part) || part.size() > 4) {
      return std::nullopt;
    }
  }
  return loose;
}

// Empty when the date is MM-DD-YY, two digits each, and a day of the calendar; otherwise what is
// wrong and the fix.
std::string dateFault(std::string_view date) {
  const std::optional<LooseDate> loose = looseDateOf(date);
  if (!loose) {
    return "the date is not of the form MM-DD-YY (two digits each, with hyphens, as 01-04-27)";
  }
  const int month = numberOf(loose->parts[0]);
  const int day = numberOf(loose->parts[1]);
  const std::string_view year = loose->parts[2];
  if (month < 1 || month > 12) {
    return "there is no month " + std::string(loose->parts[0]) +
           (day >= 1 && day <= 12 ? ": the month comes first (MM-DD-YY)"
                                  : " (write the date as MM-DD-YY)");
  }
  if (day < 1 || day > daysIn(month)) {
    return "month " + twoDigits(month) + " has no day " + std::string(loose->parts[1]) +
           " (write the date as MM-DD-YY)";
  }
  std::string wrong;
  if (loose->separator != '-') {
    wrong = "the date needs hyphens";
  } else if (loose->parts[0].size() != 2 || loose->parts[1].size() != 2) {
    wrong = "the month and the day need two digits each";
  } else if (year.size() != 2) {
    wrong = "the year needs two digits";
  } else {
    return {};
  }
  return wrong + ": write " + twoDigits(month) + "-" + twoDigits(day) + "-" +
         twoDigits(numberOf(year));
}

// Most lines are a date of the form MM-DD-YY, a comma and a note of a field's length at most
// without a quote, a comma or a control byte. The field rule reads such a line as that date and
// that note, ended by the line's end: its date alone tells whether it is read as written.
constexpr std::size_t kDateLength = 8;

// The bytes a plain note cannot hold: a comma, a double quote, a control byte (line ends too).
constexpr std::array<bool, 256> kNotInAPlainNote = [] {
  std::array<bool, 256> bytes{};
  for (int byte = 0; byte < 256; ++byte) {
    bytes[static_cast<std::size_t>(byte)] =
        byte == '"' || byte == ',' || isControlByte(static_cast<char>(byte));
  }
  return bytes;
}();

// Whether the text begins with MM-DD-YY, a day of the calendar, and a comma.
bool startsWithPlainDate(std::string_view text) {
  if (text.size() <= kDateLength || text[kDateLength] != ',' || text[2] != '-' || text[5] != '-') {
    return false;
  }
  const auto digit = [text](std::size_t at) {
    return text[at] >= '0' && text[at] <= '9' ? text[at] - '0' : -100;
  };
  const int month = digit(0) * 10 + digit(1);
  const int day = digit(3) * 10 + digit(4);
  return month >= 1 && month <= 12 && day >= 1 && day <= daysIn(month) && digit(6) >= 0 &&
         digit(7) >= 0;
}

bool isPlainRecord(std::string_view text) {
  return text.size() <= kDateLength + 1 + kLongestField && startsWithPlainDate(text) &&
         std::ranges::none_of(text.substr(kDateLength + 1), [](char byte) {
           return kNotInAPlainNote[static_cast<unsigned char>(byte)];
         });
}

// Where the line ends in the block (its CR or LF), when the block begins with a plain record
// whose line end lies in it with room for the end's partner after it; 0 otherwise. Most lines
// are such records, found in one pass over their bytes.
std::size_t plainRecordStop(std::string_view block) {
  if (!startsWithPlainDate(block)) {
    return 0;
  }
  const std::size_t last = std::min(block.size() - 1, kDateLength + 1 + kLongestField);
  for (std::size_t at = kDateLength + 1; at < last; ++at) {
    if (kNotInAPlainNote[static_cast<unsigned char>(block[at])]) {
      return isLineEnd(block[at]) ? at : 0;
    }
  }
  return 0;
}

// What stands where the comma should, in a line read whole as its date.
std::string noCommaText(std::string_view date) {
  const std::size_t after = date.find_first_of("\t; ");
  const std::string reads = ": the run reads the whole line as its date (";
  const std::string fix = "put a comma between the date and the note)";
  if (after == std::string_view::npos) {
    return "no comma after the date" + reads + "write the date as MM-DD-YY, then " + fix;
  }
  const char byte = date[after];
  const std::string what = byte == '\t' ? "a tab" : byte == ';' ? "a semicolon" : "a space";
  return what + " where the comma should be" + reads + fix;
}

std::string hexByte(char byte) {
  constexpr std::string_view kDigits = "0123456789ABCDEF";
  const auto value = static_cast<unsigned char>(byte);
  return std::string("0x") + kDigits[value >> 4] + kDigits[value & 0x0F];
}

}  // namespace

FileEncoding encodingOf(std::string_view first) {
  if (first.starts_with("\xFF\xFE")) {
    return FileEncoding::Utf16LittleEndian;
  }
  if (first.starts_with("\xFE\xFF")) {
    return FileEncoding::Utf16BigEndian;
  }
  if (first.size() < kEncodingBytes) {
    return FileEncoding::Plain;
  }
  const auto ascii = [](char byte) { return byte != 0 && static_cast<unsigned char>(byte) < 128; };
  if (ascii(first[0]) && first[1] == 0 && ascii(first[2]) && first[3] == 0) {
    return FileEncoding::Utf16LittleEndian;
  }
  if (first[0] == 0 && ascii(first[1]) && first[2] == 0 && ascii(first[3])) {
    return FileEncoding::Utf16BigEndian;
  }
  return FileEncoding::Plain;
}

void LineCheck::feed(std::string_view block) {
  if (!started_) {
    // The encoding is told by the first bytes, which may come in more than one block.
    const std::size_t wanted = kEncodingBytes - head_.size();
    head_.append(block.substr(0, wanted));
    block.remove_prefix(std::min(block.size(), wanted));
    if (head_.size() < kEncodingBytes) {
      return;
    }
    start();
  }
  feedBytes(block);
}

void LineCheck::start() {
  started_ = true;
  findings_.encoding = encodingOf(head_);
  feedBytes(head_);
  head_.clear();
}

void LineCheck::feedBytes(std::string_view block) {
  if (ended_ || findings_.encoding != FileEncoding::Plain) {
    return;
  }
  while (!block.empty()) {
    if (pendingEnd_ != 0) {
      if (block.front() == partnerOf(std::exchange(pendingEnd_, 0))) {
        line_.push_back(block.front());
        block.remove_prefix(1);
      }
      endHeldLine(true);
      continue;
    }
    if (line_.empty() && !lineTooLong_ && !pendingDate_ && !quoteOpen_) {
      if (const std::size_t stop = plainRecordStop(block); stop != 0) {
        ++findings_.lines;
        findings_.lastLine = findings_.lines;
        lastInBlock_ = block.substr(0, stop);
        block.remove_prefix(block[stop + 1] == partnerOf(block[stop]) ? stop + 2 : stop + 1);
        continue;
      }
    }
    const std::size_t stop = firstLineStop(block);
    if (stop == block.size() || block[stop] == kDataEndMark) {
      keep(block.substr(0, stop));
      ended_ = stop < block.size();
      break;
    }
    std::size_t end = stop + 1;
    if (end == block.size()) {
      // The partner of the line end may come first in the next block.
      keep(block.substr(0, stop));
      textLength_ = line_.size();
      line_.push_back(block[stop]);
      pendingEnd_ = block[stop];
      break;
    }
    if (block[end] == partnerOf(block[stop])) {
      ++end;
    }
    if (line_.empty() && !lineTooLong_) {
      // A line that lies whole in the block is judged where it lies.
      endLine(block.substr(0, end), stop, true, false);
    } else {
      keep(block.substr(0, stop));
      textLength_ = line_.size();
      line_.append(block.substr(stop, end - stop));
      endHeldLine(true);
    }
    block.remove_prefix(end);
  }
  // The block is not kept: the last line is, if it lies there.
  if (lastInBlock_) {
    lastLine_.assign(*lastInBlock_);
    lastLineLength_ = lastInBlock_->size();
    lastInBlock_.reset();
  }
}

void LineCheck::keep(std::string_view bytes) {
  const std::size_t room = kLongestLine - std::min(kLongestLine, line_.size());
  if (bytes.size() > room) {
    lineTooLong_ = true;
  }
  line_.append(bytes.substr(0, room));
}

void LineCheck::finish() {
  if (!started_) {
    start();
  }
  if (findings_.encoding != FileEncoding::Plain) {
    return;
  }
  if (pendingEnd_ != 0) {
    pendingEnd_ = 0;
    endHeldLine(true);
  }
  if (!line_.empty()) {
    textLength_ = line_.size();
    endHeldLine(false);
  }
  if (pendingDate_) {
    name(std::move(*pendingDate_));
    pendingDate_.reset();
  }
  findings_.lastLineText.assign(lastLine_, 0, lastLineLength_);
  findings_.lastLineHasNul = findings_.lastLineText.find('\0') != std::string::npos;
  ended_ = true;
}

void LineCheck::endHeldLine(bool hasLineEnd) {
  endLine(line_, textLength_, hasLineEnd, true);
  line_.clear();
  textLength_ = 0;
}

void LineCheck::endLine(std::string_view line, std::size_t textLength, bool hasLineEnd, bool held) {
  const bool tooLong = std::exchange(lineTooLong_, false);
  const std::string_view text = line.substr(0, textLength);
  ++findings_.lines;
  if (pendingDate_ && !tooLong && takesPendingDate(line)) {
    // The note of a record on two lines.
    pendingDate_.reset();
  } else if (pendingDate_) {
    const bool blank = text.find_first_not_of(" \t") == std::string_view::npos;
    name(std::move(*pendingDate_));
    pendingDate_.reset();
    if (!blank) {
      judge(text, line);
    }
  } else if (quoteOpen_) {
    judgeSwallowed(text);
  } else if (tooLong) {
    name(LineFault::FieldTooLong, text, "note");
  } else {
    judge(text, line);
  }
  // Spaces alone after the last line end hold no field.
  if (hasLineEnd || text.find_first_not_of(' ') != std::string_view::npos) {
    findings_.lastLine = findings_.lines;
    lastInBlock_.reset();
    if (held) {
      std::swap(line_, lastLine_);
      lastLineLength_ = textLength;
    } else {
      lastInBlock_ = text;
    }
  }
}

void LineCheck::judge(std::string_view text, std::string_view withEnd) {
  // A note of spaces alone at the very end of the data is no note.
  const bool endsTheData = withEnd.size() == text.size();
  if (isPlainRecord(text) &&
      (!endsTheData || text.find_first_not_of(' ', 9) != std::string_view::npos)) {
    return;
  }
  for (const char byte : text) {
    if (isControlByte(byte)) {
      name(LineFault::ControlBytes, text, std::string(1, byte));
      return;
    }
  }
  LineSource source(withEnd);
  FieldParser parser(source);
  std::string& date = date_;
  std::string& note = note_;
  bool readingNote = false;
  try {
    parser.readField(date);
    if (holdsLineEnd(date)) {
      openQuote(text);
      return;
    }
    if (parser.atEndOfData()) {
      if (date.empty()) {
        name(LineFault::BlankLine, text);
      } else if (dateFault(date).empty()) {
        // A record may stand on two lines: the next line tells.
        pendingDate_ =
            NamedLine{findings_.lines, std::string(text), LineFault::DateWithoutNote, date};
      } else {
        name(LineFault::NoComma, text, date);
      }
      return;
    }
    readingNote = true;
    parser.readField(note);
  } catch (const Failure& failure) {
    if (failure.kind() == FailureKind::IllegalFunctionCall) {
      name(LineFault::FieldTooLong, text, readingNote ? "note" : "date");
    } else if (failure.kind() == FailureKind::InputPastEndOfFile) {
      name(readingNote ? LineFault::DateWithoutNote : LineFault::BlankLine, text, date);
    } else {
      throw;
    }
    return;
  }
  if (holdsLineEnd(note)) {
    openQuote(text);
  } else if (!parser.atEndOfData()) {
    name(LineFault::ExtraField, text);
  } else if (!dateFault(date).empty()) {
    name(LineFault::BadDate, text, date);
  }
}

// Whether the line is a note alone, which the date alone on the line above takes: one field, not
// empty, that ends with the line.
bool LineCheck::takesPendingDate(std::string_view withEnd) {
  if (std::ranges::any_of(withEnd,
                          [](char byte) { return isControlByte(byte) && !isLineEnd(byte); })) {
    return false;
  }
  LineSource source(withEnd);
  FieldParser parser(source);
  std::string note;
  try {
    parser.readField(note);
    return !note.empty() && !holdsLineEnd(note) && parser.atEndOfData();
  } catch (const Failure&) {
    return false;
  }
}

void LineCheck::openQuote(std::string_view text) {
  name(LineFault::OpensQuote, text, std::to_string(findings_.lines));
  quoteOpen_ = true;
  openQuoteLine_ = findings_.lines;
  openQuoteAt_ = named_.size();
}

// A line read into the text of the quote opened above; the first quote in it closes that.
void LineCheck::judgeSwallowed(std::string_view text) {
  name(LineFault::SwallowedByQuote, text, std::to_string(openQuoteLine_));
  if (keep_ == Keep::Lines) {
    named_[openQuoteAt_ - 1].detail = std::to_string(findings_.lines);
  }
  quoteOpen_ = text.find('"') == std::string_view::npos;
}

void LineCheck::name(LineFault fault, std::string_view text, std::string detail) {
  name({findings_.lines, std::string(text), fault, std::move(detail)});
}

void LineCheck::name(NamedLine line) {
  ++findings_.namedLines;
  if (keep_ == Keep::Lines) {
    named_.push_back(std::move(line));
  }
}

std::string faultText(const NamedLine& line) {
  switch (line.fault) {
    case LineFault::BadDate:
      return dateFault(line.detail);
    case LineFault::NoComma:
      return noCommaText(line.detail);
    case LineFault::DateWithoutNote:
      return "a date with no note: the run takes the next line for its note, or at the end of the "
             "file shows no appointments at all (write a comma and the note after the date)";
    case LineFault::BlankLine:
      return "a blank line, which the run reads as a date: it takes the next line for its note, "
             "or at the end of the file, the usual place for one, shows no appointments at all "
             "(delete the line)";
    case LineFault::ExtraField:
      return "more than a date and a note: the run reads what follows a comma in the note, or "
             "its closing quote, as the next date (put the whole note in double quotes, as "
             "01-04-27,\"Dentist, 5pm\")";
    case LineFault::OpensQuote:
      return "opens a double quote that it does not close: the lines below it, to line " +
             line.detail + ", are read into this line (add the closing quote)";
    case LineFault::SwallowedByQuote:
      return "read into line " + line.detail +
             " above, whose double quote is not closed (add the closing quote there)";
    case LineFault::ControlBytes:
      if (line.detail == std::string(1, '\0')) {
        return "holds NUL bytes, which the run leaves out (delete them)";
      }
      return "holds the control byte " + hexByte(line.detail.front()) +
             ", which the run shows as a sign of its own (delete it)";
    case LineFault::FieldTooLong:
      return "the " + line.detail + " is longer than " + std::to_string(kLongestField) +
             " bytes, the most the run reads in a field: it shows no appointments at all "
             "(shorten it)";
  }
  return {};
}

std::string utf16Note(FileEncoding encoding) {
  const std::string from = encoding == FileEncoding::Utf16BigEndian ? "UTF-16BE" : "UTF-16LE";
  return "app.txt is saved as UTF-16, which vemra does not read: save it as UTF-8 or plain text "
         "(in its editor, or with iconv -f " +
         from + " -t UTF-8 app.txt >app-utf8.txt, then rename app-utf8.txt to app.txt)";
}

std::string unreadLinesNote(const FileFindings& findings) {
  if (findings.encoding != FileEncoding::Plain) {
    return utf16Note(findings.encoding);
  }
  if (findings.namedLines == 0) {
    return {};
  }
  if (findings.namedLines == 1) {
    return "1 line of app.txt cannot be read as an appointment (vemra --check names it)";
  }
  return std::to_string(findings.namedLines) +
         " lines of app.txt cannot be read as appointments (vemra --check names them)";
}

}  // namespace vemra
