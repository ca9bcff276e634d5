/*
 * Fetches the file block by block on demand, for the field parser or for a loop that only feeds
 * the line check. Both go through one function, so they see the same bytes. An empty block means
 * the end.
 */
#include "reminder/appointment_file.h"

#include <utility>

namespace vemra {

namespace {

constexpr std::string_view kUtf8ByteOrderMark = "\xEF\xBB\xBF";

}  // namespace

void AppointmentFile::openAppointmentFile() {
  file_ = console_.openFile(kAppointmentFilePath);
  atFirstBlock_ = true;
  parser_.restart();
}

std::string_view AppointmentFile::nextBlock() {
  if (!file_) {
    return {};
  }
  // The view points into block_, so the next read overwrites it.
  std::string_view block{block_.data(), console_.readFileBlock(*file_, block_)};
  // The exchange clears the flag whether or not a mark is found, so later blocks keep these bytes.
  if (std::exchange(atFirstBlock_, false) && block.starts_with(kUtf8ByteOrderMark)) {
    block.remove_prefix(kUtf8ByteOrderMark.size());
    if (block.empty()) {
      // An empty block is the end: a mark read alone is followed by the next block.
      return nextBlock();
    }
  }
  if (check_ != nullptr) {
    check_->feed(block);
  }
  return block;
}

void AppointmentFile::readRemainingBlocks() {
  while (!nextBlock().empty()) {
  }
}

LineCheck checkAppointmentFile(Console& console) {
  LineCheck check(LineCheck::Keep::Lines);
  AppointmentFile file(console);
  file.watchLines(check);
  file.openAppointmentFile();
  file.readRemainingBlocks();
  check.finish();
  return check;
}

}  // namespace vemra
