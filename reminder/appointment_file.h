// The appointment file "\app.txt": opened through the Console on the current drive, read forward
// once in blocks of 512 bytes, field by field, and never written. A UTF-8 byte order mark at the
// very start of the file, as some editors save one, is no part of the first field.
#pragma once

#include <array>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "console/console.h"
#include "console/utf8_text.h"
#include "reminder/field_parser.h"
#include "reminder/line_check.h"

namespace vemra {

struct AppointmentRecord {
  std::string dateField;
  std::string noteField;
};

// The appointment file's DOS path on the current drive.
inline constexpr std::string_view kAppointmentFilePath = "\\app.txt";

class AppointmentFile final : private BlockSource {
 public:
  explicit AppointmentFile(Console& console) : console_(console) {}

  // Opens kAppointmentFilePath for reading. Throws vemra::Failure.
  void openAppointmentFile();

  // Hands `check` every byte the fields are read from, as the blocks are read.
  void watchLines(LineCheck& check) { check_ = &check; }
  // Reads the rest of the file's blocks, for the check alone. Throws vemra::Failure.
  void readRemainingBlocks();

  // True when the data has ended: the physical end, or the next byte is 26. Looks ahead one byte,
  // so it may fetch a block and throw the failure of a read. A file not opened has ended.
  bool atEndOfFile() { return parser_.atEndOfData(); }

  // The next field by the field rule, into `field` (see FieldParser::readField); then, when its
  // bytes are UTF-8 beyond ASCII, decoded to code page 437.
  void readField(std::string& field) {
    if (parser_.readField(field) != FieldParser::Bytes::AsciiOnly) {
      decodeUtf8Text(field);
    }
  }

 private:
  static constexpr std::size_t kBlockSize = 512;

  std::string_view nextBlock() override;

  Console& console_;
  std::optional<FileNumber> file_;
  bool atFirstBlock_ = false;
  LineCheck* check_ = nullptr;
  FieldParser parser_{*this};
  std::array<char, kBlockSize> block_{};
};

// Reads the whole of kAppointmentFilePath through the check of its lines, and gives what the
// check found. Throws vemra::Failure.
LineCheck checkAppointmentFile(Console& console);

}  // namespace vemra
