// The files of the drive on Linux: a directory of the file system stands for the drive's root, and
// each part of a DOS path is matched to its entries without regard to case.
#pragma once

#include <cstddef>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/ports.h"
#include "platform/system/drive.h"

namespace vemra::platform {

// Why the file at a path could not be opened, as the line on standard error tells it.
struct OpenFailure {
  int error = 0;  // the system's reason
  // The reason is the folder's, not the file's: it is missing, no folder, or closed to the user.
  bool inFolder = false;
  // What the file is when it is there but no regular file ("a folder", "a FIFO"); else empty.
  std::string_view fileKind;
};

// What stands in the way of the file at `path`, whose open failed with `error`: the folder and the
// file looked at as they are now.
OpenFailure openFailureAt(const std::filesystem::path& path, int error);

// The line for standard error after opening the file at `path` failed: which file was looked
// for, in which folder, the system's reason, and the fix that fits it: another folder, a chmod
// that lets the user read it, a file in place of what stands there. When the system ran short
// of descriptors or memory, only that reason.
std::string openFailureNote(const std::filesystem::path& path, const OpenFailure& failure);

class LinuxFiles final : public DriveFiles {
 public:
  explicit LinuxFiles(Drive drive);
  ~LinuxFiles() override;
  LinuxFiles(const LinuxFiles&) = delete;
  LinuxFiles& operator=(const LinuxFiles&) = delete;

  const Drive& drive() const { return drive_; }

  FileNumber openForReading(std::string_view dosPath) override;
  std::size_t readBlock(FileNumber file, std::span<char> block) override;
  void closeAll() override;

  // After an open that failed, the line that tells the user which file was looked for, in which
  // folder, and how to choose another: for standard error once the terminal is put back.
  const std::optional<std::string>& leavingNote() const { return leavingNote_; }

 private:
  [[noreturn]] void failOpen(const std::filesystem::path& path, int error);

  Drive drive_;
  std::vector<int> open_;
  std::optional<std::string> leavingNote_;
};

}  // namespace vemra::platform
