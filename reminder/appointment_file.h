// The appointment file "\app.txt": opened through the Console on the current drive, read forward
// once in blocks of 512 bytes, field by field, and never written.
#pragma once

#include <array>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "console/console.h"
#include "console/utf8_text.h"
#include "reminder/field_parser.h"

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
  FieldParser parser_{*this};
  std::array<char, kBlockSize> block_{};
};

}  // namespace vemra
