#include "reminder/field_parser.h"

#include <algorithm>
#include <bit>
#include <new>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "console/failure.h"

namespace vemra {

namespace {

constexpr int kEndOfData = -1;
constexpr char kDataEndMark = 26;
constexpr char kQuote = '"';

}  // namespace

// A small set of byte values: looked up by table one byte at a time, and scanned for sixteen
// bytes at a time.
class FieldParser::ByteSet {
 public:
  static constexpr std::size_t kMostBytes = 6;

  // The bytes given, and always byte 26, since nothing reads past it.
  explicit ByteSet(std::string_view bytes) {
    add(kDataEndMark);
    for (const char byte : bytes) {
      add(byte);
    }
#if defined(__SSE2__)
    // Every pattern is compared, so the unused ones repeat byte 26.
    for (std::size_t i = 0; i < kMostBytes; ++i) {
      patterns_[i] = _mm_set1_epi8(i < count_ ? bytes_[i] : kDataEndMark);
    }
#endif
  }
  constexpr bool contains(char byte) const {
    return members_[static_cast<unsigned char>(byte)];
  }
  constexpr bool contains(int byte) const {
    return byte != kEndOfData && members_[byte];
  }

  // The first of the bytes in `text` that is in the set, or text.size().
  std::size_t firstIn(std::string_view text) const {
    std::size_t at = 0;
#if defined(__SSE2__)
    for (; at + 16 <= text.size(); at += 16) {
      const __m128i chunk = _mm_loadu_si128(reinterpret_cast<const __m128i*>(text.data() + at));
      __m128i hits = _mm_setzero_si128();
      for (const __m128i& pattern : patterns_) {
        hits = _mm_or_si128(hits, _mm_cmpeq_epi8(chunk, pattern));
      }
      if (const auto found = static_cast<unsigned>(_mm_movemask_epi8(hits)); found != 0) {
        return at + static_cast<std::size_t>(std::countr_zero(found));
      }
    }
#endif
    for (; at < text.size() && !contains(text[at]); ++at) {
    }
    return at;
  }

 private:
  void add(char byte) {
    if (!contains(byte)) {
      members_[static_cast<unsigned char>(byte)] = true;
      bytes_[count_++] = byte;
    }
  }

  std::array<bool, 256> members_{};
  std::array<char, kMostBytes> bytes_{};
  std::size_t count_ = 0;
#if defined(__SSE2__)
  __m128i patterns_[kMostBytes]{};
#endif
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

// A quoted field's text stops at its closing quote or at a byte 0 to drop.
const FieldParser::ByteSet FieldParser::kQuotedStops{std::string_view("\"\0", 2)};
// A run of an unquoted field stops at a field end or at a byte 0 to drop.
const FieldParser::ByteSet FieldParser::kUnquotedStops{std::string_view(",\r\n\0", 4)};
// The same, and the quote that ends the text of an unquoted field that begins with a quote.
const FieldParser::ByteSet FieldParser::kInnerQuoteStops{std::string_view(",\r\n\0\"", 5)};
const FieldParser::ByteSet FieldParser::kFieldEnds{std::string_view(",\r\n")};

void FieldParser::restart() {
  block_ = {};
  position_ = 0;
  ended_ = false;
}

bool FieldParser::atEndOfData() {
  return peekByte() == kEndOfData;
}

void FieldParser::readField(std::string& field) {
  try {
    FieldText text(field);
    skipSpaces();
    const int first = peekByte();
    if (first == kEndOfData) {
      throw Failure(FailureKind::InputPastEndOfFile);
    }
    if (first == kQuote) {
      readQuotedField(text);
    } else if (!takePlainField(text)) {
      readUnquotedField(text);
    }
  } catch (const std::bad_alloc&) {
    throw Failure(FailureKind::OutOfStringSpace);
  }
}

std::string FieldParser::readField() {
  std::string field;
  readField(field);
  return field;
}

// The next byte without taking it, or kEndOfData once the data has ended.
int FieldParser::peekByte() {
  if (ended_) {
    return kEndOfData;
  }
  if (position_ == block_.size() && !fetchBlock()) {
    ended_ = true;
    return kEndOfData;
  }
  const char byte = block_[position_];
  if (byte == kDataEndMark) {
    ended_ = true;
    return kEndOfData;
  }
  return static_cast<unsigned char>(byte);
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
  const std::string_view rest = block_.substr(position_);
  const std::size_t length = stops.firstIn(rest);
  position_ += length;
  return rest.substr(0, length);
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
  const int partner = next == '\r' ? '\n' : '\r';
  if (peekByte() == partner) {
    takeByte();
  }
  return true;
}

// Collects an unquoted field's bytes up to the first of `stops` that is not a 0, dropping the 0s.
void FieldParser::collectUnquoted(FieldText& text, const ByteSet& stops) {
  for (int next = peekByte(); next != kEndOfData; next = peekByte()) {
    if (next == 0) {
      takeByte();
    } else if (stops.contains(next)) {
      return;
    } else {
      text.appendHoldingEndSpaces(takeRunUntil(stops));
    }
  }
}

void FieldParser::discardUntilFieldEnd() {
  while (peekByte() != kEndOfData && !kFieldEnds.contains(peekByte())) {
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

// Most fields are unquoted, begin with neither a tab nor a byte 0, and end within the block held
// with no byte 0 in them: such a field is the run up to its end less the spaces at the run's end,
// taken in one piece. False, with nothing taken, for any other field.
bool FieldParser::takePlainField(FieldText& text) {
  const std::string_view rest = block_.substr(position_);
  if (rest.front() == '\t' || rest.front() == '\0') {
    return false;
  }
  const std::size_t stop = kUnquotedStops.firstIn(rest);
  if (stop == rest.size() || rest[stop] == '\0') {
    return false;
  }
  const std::string_view run = rest.substr(0, stop);
  const std::size_t kept = run.find_last_not_of(' ') + 1;
  if (kept > kLongestField) {
    return false;
  }
  text.append(run.substr(0, kept));
  position_ += stop;
  takeFieldEnd();
  return true;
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
