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

#include "platform/system/drive.h"
#include "platform/ports.h"

namespace vemra::platform {

// The line for standard error after opening the file at `path` failed with `error`: which file was
// looked for, in which folder, and either how to choose another or, when the system ran short of
// descriptors or memory, that reason.
std::string openFailureNote(const std::filesystem::path& path, int error);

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
