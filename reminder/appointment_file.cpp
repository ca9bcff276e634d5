/*
 * Feeds the parser file blocks through one reused buffer.
 */
#include "reminder/appointment_file.h"

namespace vemra {

void AppointmentFile::openAppointmentFile() {
  file_ = console_.openFile(kAppointmentFilePath);
  // Without this, an end met before opening would persist.
  parser_.restart();
}

std::string_view AppointmentFile::nextBlock() {
  if (!file_) {
    return {};
  }
  return {block_.data(), console_.readFileBlock(*file_, block_)};
}

}  // namespace vemra
