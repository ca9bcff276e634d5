// The field rule of the appointment file, as a parser over the blocks of bytes it is handed. It
// does no I/O: whatever sizes the blocks have, the same bytes give the same fields.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace vemra {

// The longest field a read may give.
inline constexpr std::size_t kLongestField = 32'767;

// Where the parser's bytes come from: the file's blocks, in order.
class BlockSource {
 public:
  virtual ~BlockSource() = default;
  // The next bytes of the file, empty at its end. They stay valid until the next call.
  virtual std::string_view nextBlock() = 0;
};

class FieldParser {
 public:
  explicit FieldParser(BlockSource& source) : source_(source) {}
  FieldParser(const FieldParser&) = delete;
  FieldParser& operator=(const FieldParser&) = delete;

  // Drops the bytes held and the end met, so that parsing starts again at the source's next block.
  void restart();

  // True when the data has ended: the source has no more bytes, or the next byte is 26. Looks
  // ahead one byte, so it may ask the source for a block (and pass on what that throws).
  bool atEndOfData() {
    // Asked before every record: a byte to read in the block held answers at once.
    if (position_ < block_.size() && block_[position_] != kDataEndMark) {
      return false;
    }
    return peekAtBlockEdgeOrMark() == kEndOfData;
  }

  // What a read learnt of the field's bytes on the way: AsciiOnly when every byte is below 128,
  // Any when a byte may be 128 or above.
  enum class Bytes { AsciiOnly, Any };

  // Replaces `field` by the next field, keeping the room it has. Throws vemra::Failure:
  // InputPastEndOfFile (62) when the data ends before any byte but spaces, IllegalFunctionCall (5)
  // for a field longer than kLongestField bytes, OutOfStringSpace (14); and passes on what the
  // source throws. After a failure `field` holds a part of the field.
  Bytes readField(std::string& field);
  std::string readField();

 private:
  class FieldText;
  class ByteSet;

  static constexpr int kEndOfData = -1;
  static constexpr char kDataEndMark = 26;

  // Where the field rule stops taking a run of bytes.
  static const ByteSet kQuotedStops;
  static const ByteSet kUnquotedStops;
  static const ByteSet kInnerQuoteStops;
  static const ByteSet kFieldEnds;

  int peekByte();
  int peekAtBlockEdgeOrMark();
  int endOfData();
  void takeByte() { ++position_; }
  bool fetchBlock();
  std::string_view takeRunUntil(const ByteSet& stops);
  void skipSpaces();
  void skipLeadingBlanks();
  bool takeFieldEnd();
  void takeLinePartner(char lineEnd);
  void collectUnquoted(FieldText& text, const ByteSet& stops);
  void discardUntilFieldEnd();
  void readQuotedField(FieldText& text);
  bool takePlainField(std::string& field, Bytes& bytes);
  void copyHeldBytes(std::string& field, std::size_t length) const;
  void takePlainFieldEnd();
  void readAnyField(std::string& field);
  void readUnquotedField(FieldText& text);
  void readTextAfterInnerQuote(FieldText& text);

  BlockSource& source_;
  // Emptied when the data ends, so that a byte within it is always one still to read.
  std::string_view block_;
  std::size_t position_ = 0;
  bool ended_ = false;
};

}  // namespace vemra
