#include "platform/system/linux_files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <system_error>
#include <utility>

#include "platform/portable/visible_text.h"

namespace vemra::platform {

namespace {

[[noreturn]] void throwError(int error) {
  throw std::system_error(error, std::generic_category());
}

// A missing file is ENOENT only when the folder that should hold it exists.
int openError(int error, const std::filesystem::path& path) {
  std::error_code ignored;
  if (error == ENOENT && !std::filesystem::is_directory(path.parent_path(), ignored)) {
    return ENOTDIR;
  }
  return error;
}

bool isMissing(int error) {
  return error == ENOENT || error == ENOTDIR;
}

// Appends by a call the compiler does not unfold: a literal appended in place is copied in 16-byte
// pieces, whose constants stand side by side in the program as "read anothe another folder", a
// misspelling to anyone who reads the program's strings.
[[gnu::noipa]] void appendWhole(std::string& text, std::string_view end) {
  text.append(end);
}

// The system ran short, not the file or its folder: another folder would not help.
bool isShortage(int error) {
  return error == EMFILE || error == ENFILE || error == ENOMEM;
}

bool isRegularFile(int fd) {
  struct stat status {};
  return ::fstat(fd, &status) == 0 && S_ISREG(status.st_mode);
}

}  // namespace

std::string openFailureNote(const std::filesystem::path& path, int error) {
  const std::string where =
      visibleText(path.filename().string() + " in " + path.parent_path().string());
  if (isShortage(error)) {
    return "cannot read " + where + ": " + std::generic_category().message(error);
  }
  std::string note = (isMissing(error) ? "no " : "cannot read ") + where;
  appendWhole(note, " (set VEMRA_DRIVE to read another folder)");
  return note;
}

LinuxFiles::LinuxFiles(Drive drive) : drive_(std::move(drive)) {}

LinuxFiles::~LinuxFiles() {
  for (const int fd : open_) {
    ::close(fd);
  }
}

FileNumber LinuxFiles::openForReading(std::string_view dosPath) {
  const std::filesystem::path path = drive_.complete(dosPath);
  // Opened without blocking, so that a FIFO or a device in the file's place cannot hang the
  // program; only a regular file is read, and blocking is restored for it.
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) {
    failOpen(path, openError(errno, path));
  }
  if (!isRegularFile(fd) || ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK) != 0) {
    ::close(fd);
    failOpen(path, EACCES);
  }
  open_.push_back(fd);
  return fd;
}

void LinuxFiles::failOpen(const std::filesystem::path& path, int error) {
  leavingNote_ = openFailureNote(path, error);
  throwError(error);
}

std::size_t LinuxFiles::readBlock(FileNumber file, std::span<char> block) {
  if (std::ranges::find(open_, file) == open_.end()) {
    throwError(EBADF);
  }
  for (;;) {
    const ssize_t count = ::read(file, block.data(), block.size());
    if (count >= 0) {
      return static_cast<std::size_t>(count);
    }
    if (errno != EINTR) {
      throwError(errno);
    }
  }
}

void LinuxFiles::closeAll() {
  int firstError = 0;
  // Linux releases the descriptor even when close reports an error, so it is never retried.
  for (const int fd : std::exchange(open_, {})) {
    if (::close(fd) != 0 && errno != EINTR && firstError == 0) {
      firstError = errno;
    }
  }
  if (firstError != 0) {
    throwError(firstError);
  }
}

}  // namespace vemra::platform
