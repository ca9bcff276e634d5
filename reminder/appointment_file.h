// The appointment file "\app.txt": opened read-only on the current drive, read forward once in
// blocks of 512 bytes, field by field, and never written.
#pragma once

#include <array>
#include <cstddef>
#include <string>
#include <string_view>

#include "platform/drive.h"

namespace vemra {

struct AppointmentRecord {
  std::string dateField;
  std::string noteField;
};

// The appointment file's DOS path on the current drive.
inline constexpr std::string_view kAppointmentFilePath = "\\app.txt";

// The longest field a read may give.
inline constexpr std::size_t kLongestField = 32'767;

class AppointmentFile {
 public:
  AppointmentFile() = default;  // closed
  ~AppointmentFile();           // closes
  AppointmentFile(const AppointmentFile&) = delete;
  AppointmentFile& operator=(const AppointmentFile&) = delete;

  // Opens kAppointmentFilePath completed on the drive, read-only. Throws vemra::Failure.
  void openAppointmentFile(const platform::Drive& drive);

  // True when the data has ended: the physical end, or the next byte is 26. Looks ahead one byte,
  // so it may fetch a block and throw the kind of a read error. A closed file has ended.
  bool atEndOfFile();

  // One field by the field rule. Throws InputPastEndOfFile (62), IllegalFunctionCall (5) for a
  // field longer than 32,767 bytes, OutOfStringSpace (14), or the kind of a read error.
  std::string readField();

  // Closes the file if it is open; does nothing otherwise. Throws the kind of a close error.
  void closeAllFiles();

 private:
  static constexpr std::size_t kBlockSize = 512;

  class ByteSet;
  class FieldText;

  // Where the field rule stops taking a run of bytes.
  static const ByteSet kQuotedStops;
  static const ByteSet kUnquotedStops;
  static const ByteSet kInnerQuoteStops;
  static const ByteSet kFieldEnds;

  int peekByte();
  void takeByte() { ++position_; }
  bool fetchBlock();
  std::string_view takeRunUntil(const ByteSet& stops);
  void skipSpaces();
  void skipLeadingBlanks();
  bool takeFieldEnd();
  void collectUnquoted(FieldText& text, const ByteSet& stops);
  void discardUntilFieldEnd();
  std::string readQuotedField();
  std::string readUnquotedField();
  std::string readTextAfterInnerQuote();

  int fd_ = -1;
  bool ended_ = true;
  std::size_t position_ = 0;
  std::size_t filled_ = 0;
  std::array<char, kBlockSize> block_{};
};

}  // namespace vemra
