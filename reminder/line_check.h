// The lines of the appointment file that the run would not list as the user meant them. Each line
// is read on its own by the field rule, as the run reads a record that begins there, and what it
// gives is judged: a date of the form MM-DD-YY, a comma after it, one note, the line's end; or a
// date alone with its note alone on the next line. It does no I/O: it is handed the file's blocks
// as they are read, and keeps one line at a time.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vemra {

// What is wrong with a line.
enum class LineFault {
  BadDate,           // the date is not MM-DD-YY with two digits each, or no such day
  NoComma,           // no comma after the date: the whole line is read as the date
  DateWithoutNote,   // a date alone on its line, whose note is not the next line alone
  BlankLine,         // an empty line, or spaces alone: read as a date
  ExtraField,        // a comma in the note, or text after its closing quote
  OpensQuote,        // a double quote that the line does not close
  SwallowedByQuote,  // read into the note of a line above whose quote is not closed
  ControlBytes,      // a NUL or another control byte
  FieldTooLong,      // a date or note longer than the run reads
};

struct NamedLine {
  int number = 0;  // counted from 1
  std::string text;
  LineFault fault = LineFault::BadDate;
  // What the fault is about: the date field for BadDate and NoComma; the byte for ControlBytes;
  // for OpensQuote, the number of the last line it swallows (as text).
  std::string detail;
};

// How the file's text is encoded, by its first bytes.
enum class FileEncoding { Plain, Utf16LittleEndian, Utf16BigEndian };
// A byte order mark FF FE or FE FF, or a byte 0 after (or before) each of the first ASCII bytes.
FileEncoding encodingOf(std::string_view firstBytes);

// What the check found of the whole file, and of its last line, which the notes of a failure at
// the end of the data name.
struct FileFindings {
  FileEncoding encoding = FileEncoding::Plain;
  int lines = 0;
  int namedLines = 0;
  // The last line that can hold a field: not one of spaces alone without a line end.
  int lastLine = 0;
  std::string lastLineText;
  bool lastLineHasNul = false;
};

class LineCheck {
 public:
  // Whether the lines named are kept with their texts (the check) or only counted (the run).
  enum class Keep { Lines, CountOnly };
  explicit LineCheck(Keep keep) : keep_(keep) {}

  // The file's next bytes, in order. Nothing after a byte 26 is read.
  void feed(std::string_view block);
  // The end of the file: the last line, if it has no line end, is judged, and the findings
  // about the last line are made.
  void finish();

  const FileFindings& findings() const { return findings_; }
  const std::vector<NamedLine>& namedLines() const { return named_; }

 private:
  void start();
  void feedBytes(std::string_view bytes);
  void keep(std::string_view bytes);
  void endHeldLine(bool hasLineEnd);
  void endLine(std::string_view line, std::size_t textLength, bool hasLineEnd, bool held);
  void judge(std::string_view text, std::string_view withEnd);
  bool takesPendingDate(std::string_view withEnd);
  void openQuote(std::string_view text);
  void judgeSwallowed(std::string_view text);
  void name(LineFault fault, std::string_view text, std::string detail = {});
  void name(NamedLine line);

  Keep keep_;
  FileFindings findings_;
  std::vector<NamedLine> named_;
  // The first bytes, kept until there are enough to tell the encoding by.
  std::string head_;
  bool started_ = false;
  bool ended_ = false;
  // The line read so far, when it began in an earlier block, with its line end once it has one.
  std::string line_;
  std::size_t textLength_ = 0;
  // The line holds more bytes than are kept of it.
  bool lineTooLong_ = false;
  // The last line that can hold a field, and the length of its text.
  std::string lastLine_;
  std::size_t lastLineLength_ = 0;
  // The last such line while it lies in the block being fed, copied before the block goes.
  std::optional<std::string_view> lastInBlock_;
  // The fields of the line judged, kept for their room.
  std::string date_;
  std::string note_;
  // The first byte of a line end that may have its partner at the start of the next block.
  char pendingEnd_ = 0;
  // While a quote that a line left open swallows the lines below: that line's number, and its
  // place among the named lines, after it.
  bool quoteOpen_ = false;
  // A valid date alone on its line, named unless the next line is its note.
  std::optional<NamedLine> pendingDate_;
  int openQuoteLine_ = 0;
  std::size_t openQuoteAt_ = 0;
};

// What is wrong with the line and how to mend it, in the user's words, without the line's number
// and text.
std::string faultText(const NamedLine& line);

// The line for standard error about a UTF-16 file: what it is and how to save it.
std::string utf16Note(FileEncoding encoding);

// The line for standard error after a run that read the whole file, when the check would name
// lines of it; empty when it would name none.
std::string unreadLinesNote(const FileFindings& findings);

}  // namespace vemra
