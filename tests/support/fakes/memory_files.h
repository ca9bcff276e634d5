// A fake drive whose files are held in memory, by the DOS path the program opens them with. It
// records the opens and closes, and can be told to fail with an errno.
#pragma once

#include <algorithm>
#include <cerrno>
#include <cstddef>
#include <map>
#include <span>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include "platform/ports.h"

namespace vemra::test_support {

class MemoryFiles final : public platform::DriveFiles {
 public:
  // The files there are, by DOS path ("\\app.txt").
  std::map<std::string, std::string, std::less<>> contents;
  // The errno that opening a path throws, in place of opening it.
  std::map<std::string, int, std::less<>> openErrors;
  // When not 0, the errno that every read throws.
  int readError = 0;
  // When not 0, the errno that closing throws (after closing every file).
  int closeError = 0;

  std::vector<std::string> opened;
  // The size of the block each read asked for.
  std::vector<std::size_t> readsAsked;
  int closeAllCalls = 0;
  std::size_t openFiles() const { return open_.size(); }

  platform::FileNumber openForReading(std::string_view dosPath) override {
    opened.emplace_back(dosPath);
    if (const auto error = openErrors.find(dosPath); error != openErrors.end()) {
      throw std::system_error(error->second, std::generic_category());
    }
    const auto file = contents.find(dosPath);
    if (file == contents.end()) {
      throw std::system_error(ENOENT, std::generic_category());
    }
    open_.push_back({nextNumber_, &file->second, 0});
    return nextNumber_++;
  }

  std::size_t readBlock(platform::FileNumber number, std::span<char> block) override {
    readsAsked.push_back(block.size());
    const auto file = std::ranges::find(open_, number, &OpenFile::number);
    if (file == open_.end()) {
      throw std::system_error(EBADF, std::generic_category());
    }
    if (readError != 0) {
      throw std::system_error(readError, std::generic_category());
    }
    const std::size_t count = std::min(block.size(), file->bytes->size() - file->offset);
    std::copy_n(file->bytes->data() + file->offset, count, block.data());
    file->offset += count;
    return count;
  }

  void closeAll() override {
    ++closeAllCalls;
    open_.clear();
    if (closeError != 0) {
      throw std::system_error(closeError, std::generic_category());
    }
  }

 private:
  struct OpenFile {
    platform::FileNumber number;
    const std::string* bytes;
    std::size_t offset;
  };
  std::vector<OpenFile> open_;
  platform::FileNumber nextNumber_ = 5;
};

}  // namespace vemra::test_support
