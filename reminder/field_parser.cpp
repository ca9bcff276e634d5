#include "reminder/field_parser.h"

#include <array>
#include <cstring>
#include <new>

#include "console/failure.h"

namespace vemra {

using namespace std::string_view_literals;

namespace {

constexpr char kQuote = '"';

}  // namespace

// A set of byte values, looked up by table.
class FieldParser::ByteSet {
 public:
  constexpr explicit ByteSet(std::string_view members) {
    for (const char member : members) {
      members_[static_cast<unsigned char>(member)] = true;
    }
  }

  bool contains(char byte) const { return members_[static_cast<unsigned char>(byte)]; }

  // Where a scan of `text` from `from` on stopped: at the first byte in the set, or at the text's
  // end; and whether every byte it passed over is below 128.
  struct Stop {
    std::size_t at;
    bool asciiBefore;
  };
  Stop firstIn(std::string_view text, std::size_t from) const {
    unsigned highBits = 0;
    std::size_t at = from;
    for (; at < text.size() && !contains(text[at]); ++at) {
      highBits |= static_cast<unsigned char>(text[at]) & 0x80U;
    }
    return {at, highBits == 0};
  }

 private:
  std::array<bool, 256> members_{};
};

// The text of a field while it is read. The spaces that end a run of an unquoted field are held
// back until more of the field follows them, so that spaces at the field's end never enter the
// text nor count towards its length.
class FieldParser::FieldText {
 public:
  explicit FieldText(std::string& text) : text_(text) { text_.clear(); }

  void append(std::string_view bytes) {
    if (bytes.empty()) {
      return;
    }
    keepHeldSpaces();
    requireRoomFor(bytes.size());
    text_.append(bytes);
  }
  void appendHoldingEndSpaces(std::string_view bytes) {
    const std::size_t kept = bytes.find_last_not_of(' ') + 1;  // 0 when all are spaces
    append(bytes.substr(0, kept));
    heldSpaces_ += bytes.size() - kept;
  }
  void keepHeldSpaces() {
    if (heldSpaces_ == 0) {
      return;
    }
    requireRoomFor(heldSpaces_);
    text_.append(heldSpaces_, ' ');
    heldSpaces_ = 0;
  }

 private:
  void requireRoomFor(std::size_t count) const {
    if (count > kLongestField - text_.size()) {
      throw Failure(FailureKind::IllegalFunctionCall);
    }
  }

  std::string& text_;
  std::size_t heldSpaces_ = 0;
};

// Each set of stops ends with byte 26, the end of the data, since nothing reads past it.
// A quoted field's text stops at its closing quote or at a byte 0 to drop.
constinit const FieldParser::ByteSet FieldParser::kQuotedStops{"\"\0\x1a"sv};
// A run of an unquoted field stops at a field end or at a byte 0 to drop.
constinit const FieldParser::ByteSet FieldParser::kUnquotedStops{",\r\n\0\x1a"sv};
// The same, and the quote that ends the text of an unquoted field that begins with a quote.
constinit const FieldParser::ByteSet FieldParser::kInnerQuoteStops{",\r\n\0\"\x1a"sv};
constinit const FieldParser::ByteSet FieldParser::kFieldEnds{",\r\n\x1a"sv};

void FieldParser::restart() {
  block_ = {};
  position_ = 0;
  ended_ = false;
}

FieldParser::Bytes FieldParser::readField(std::string& field) {
  try {
    Bytes bytes = Bytes::Any;
    if (takePlainField(field, bytes)) {
      return bytes;
    }
    readAnyField(field);
  } catch (const std::bad_alloc&) {
    throw Failure(FailureKind::OutOfStringSpace);
  }
  return Bytes::Any;
}

// The field rule byte by byte, for the fields takePlainField leaves.
void FieldParser::readAnyField(std::string& field) {
  FieldText text(field);
  skipSpaces();
  const int first = peekByte();
  if (first == kEndOfData) {
    throw Failure(FailureKind::InputPastEndOfFile);
  }
  if (first == kQuote) {
    readQuotedField(text);
  } else {
    readUnquotedField(text);
  }
}

std::string FieldParser::readField() {
  std::string field;
  readField(field);
  return field;
}

// The next byte without taking it, or kEndOfData once the data has ended.
int FieldParser::peekByte() {
  if (position_ < block_.size() && block_[position_] != kDataEndMark) [[likely]] {
    return static_cast<unsigned char>(block_[position_]);
  }
  return peekAtBlockEdgeOrMark();
}

int FieldParser::peekAtBlockEdgeOrMark() {
  if (ended_ || (position_ == block_.size() && !fetchBlock()) ||
      block_[position_] == kDataEndMark) {
    return endOfData();
  }
  return static_cast<unsigned char>(block_[position_]);
}

int FieldParser::endOfData() {
  ended_ = true;
  block_ = {};
  position_ = 0;
  return kEndOfData;
}

// Takes the source's next block; false at its end.
bool FieldParser::fetchBlock() {
  block_ = source_.nextBlock();
  position_ = 0;
  return !block_.empty();
}

// Takes the bytes from here to the first of `stops` or to the end of the block held, whichever
// comes first. The data has not ended when this is called.
std::string_view FieldParser::takeRunUntil(const ByteSet& stops) {
  const std::size_t start = position_;
  position_ = stops.firstIn(block_, start).at;
  return block_.substr(start, position_ - start);
}

void FieldParser::skipSpaces() {
  while (peekByte() == ' ') {
    takeByte();
  }
}

// Spaces and tabs at the start of an unquoted field are trimmed, and bytes 0 are dropped anywhere.
void FieldParser::skipLeadingBlanks() {
  for (int next = peekByte(); next == ' ' || next == '\t' || next == 0; next = peekByte()) {
    takeByte();
  }
}

// Takes a comma or a line end if one comes next. A line end is CR or LF, together with the other
// one of the pair directly after it, so that CR LF, LF CR, CR alone and LF alone all end a line.
bool FieldParser::takeFieldEnd() {
  const int next = peekByte();
  if (next == ',') {
    takeByte();
    return true;
  }
  if (next != '\r' && next != '\n') {
    return false;
  }
  takeByte();
  takeLinePartner(static_cast<char>(next));
  return true;
}

// Takes the other one of the pair CR LF after `lineEnd`, if it comes next.
void FieldParser::takeLinePartner(char lineEnd) {
  if (peekByte() == (lineEnd == '\r' ? '\n' : '\r')) {
    takeByte();
  }
}

// Collects an unquoted field's bytes up to the first of `stops` that is not a 0, dropping the 0s.
void FieldParser::collectUnquoted(FieldText& text, const ByteSet& stops) {
  for (int next = peekByte(); next != kEndOfData; next = peekByte()) {
    if (next == 0) {
      takeByte();
    } else if (stops.contains(static_cast<char>(next))) {
      return;
    } else {
      text.appendHoldingEndSpaces(takeRunUntil(stops));
    }
  }
}

void FieldParser::discardUntilFieldEnd() {
  for (int next = peekByte(); next != kEndOfData && !kFieldEnds.contains(static_cast<char>(next));
       next = peekByte()) {
    takeRunUntil(kFieldEnds);
  }
}

// The text after the opening quote up to the closing one, unchanged but for dropped bytes 0; then
// spaces and a comma or line end after the closing quote. Any other byte begins the next field.
void FieldParser::readQuotedField(FieldText& text) {
  takeByte();
  for (;;) {
    text.append(takeRunUntil(kQuotedStops));
    const int next = peekByte();
    if (next == kEndOfData) {
      return;
    }
    if (next == kQuote) {
      takeByte();
      break;
    }
    if (next == 0) {
      takeByte();
    }
  }
  skipSpaces();
  takeFieldEnd();
}

// Most fields are unquoted, begin with none of the bytes the field rule skips, drops or treats
// apart, and end within the block held with no byte 0 in them: such a field is the run up to its
// end less the spaces at the run's end, taken in one piece, with what was learnt of its bytes.
// False, with nothing taken, for any other field.
inline bool FieldParser::takePlainField(std::string& field, Bytes& bytes) {
  switch (peekByte()) {  // fetches the next block when this one is used up
    case kEndOfData:
    case ' ':
    case '\t':
    case '\0':
    case kQuote:
      return false;
    default:
      break;
  }
  const auto stop = kUnquotedStops.firstIn(block_, position_);
  if (stop.at == block_.size() || block_[stop.at] == '\0') {
    return false;
  }
  std::size_t kept = stop.at;
  while (kept > position_ && block_[kept - 1] == ' ') {
    --kept;
  }
  if (kept - position_ > kLongestField) {
    return false;
  }
  copyHeldBytes(field, kept - position_);
  position_ = stop.at;
  takePlainFieldEnd();
  bytes = stop.asciiBefore ? Bytes::AsciiOnly : Bytes::Any;
  return true;
}

// The next `length` bytes of the block, from the position on, into `field`.
inline void FieldParser::copyHeldBytes(std::string& field, std::size_t length) const {
  if (field.size() == length) {
    // Date fields all have the length of the last one: their bytes are copied over in place.
    std::memcpy(field.data(), block_.data() + position_, length);
  } else {
    field.assign(block_.data() + position_, length);
  }
}

// At a plain field's stop: a comma, a line end or byte 26, which is left for the end of the data.
// The partner of a line end may be in the next block.
inline void FieldParser::takePlainFieldEnd() {
  const char end = block_[position_];
  if (end != kDataEndMark) {
    takeByte();
    if (end != ',') {
      takeLinePartner(end);
    }
  }
}

// Bytes up to a comma, a line end or the end of the data, trimmed of spaces and tabs at the start
// and of spaces at the end.
void FieldParser::readUnquotedField(FieldText& text) {
  skipLeadingBlanks();
  if (peekByte() == kQuote) {
    takeByte();
    readTextAfterInnerQuote(text);
    return;
  }
  collectUnquoted(text, kUnquotedStops);
  takeFieldEnd();
}

// An unquoted field whose trimmed text begins with a quote (tabs came before it) is the text after
// that quote up to the next one, or to the trimmed end; the rest of the field is dropped.
void FieldParser::readTextAfterInnerQuote(FieldText& text) {
  collectUnquoted(text, kInnerQuoteStops);
  if (peekByte() == kQuote) {
    takeByte();
    text.keepHeldSpaces();
    discardUntilFieldEnd();
  }
  takeFieldEnd();
}

}  // namespace vemra
