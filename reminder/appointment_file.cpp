#include "reminder/appointment_file.h"

#include "console/utf8_text.h"

namespace vemra {

void AppointmentFile::openAppointmentFile() {
  file_ = console_.openFile(kAppointmentFilePath);
  parser_.restart();
}

bool AppointmentFile::atEndOfFile() {
  return parser_.atEndOfData();
}

void AppointmentFile::readField(std::string& field) {
  if (parser_.readField(field) != FieldParser::Bytes::AsciiOnly) {
    decodeUtf8Text(field);
  }
}

std::string_view AppointmentFile::nextBlock() {
  if (!file_) {
    return {};
  }
  return {block_.data(), console_.readFileBlock(*file_, block_)};
}

}  // namespace vemra
