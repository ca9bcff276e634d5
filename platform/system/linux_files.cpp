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

std::string_view kindOf(mode_t mode) {
  switch (mode & S_IFMT) {
    case S_IFDIR:
      return "a folder";
    case S_IFIFO:
      return "a FIFO";
    case S_IFCHR:
      return "a character device";
    case S_IFBLK:
      return "a block device";
    case S_IFSOCK:
      return "a socket";
    default:
      return {};
  }
}

// Why the folder cannot be looked in; 0 when it can.
int folderError(const std::filesystem::path& folder) {
  struct stat status {};
  if (::stat(folder.c_str(), &status) != 0) {
    return errno;
  }
  if (!S_ISDIR(status.st_mode)) {
    return ENOTDIR;
  }
  return ::access(folder.c_str(), X_OK) == 0 ? 0 : EACCES;
}

std::string reasonOf(int error) {
  return std::generic_category().message(error);
}

std::string fileFix(const std::filesystem::path& path, const OpenFailure& failure) {
  if (!failure.fileKind.empty()) {
    return "put a file of that name in its place, or set VEMRA_DRIVE to read another folder";
  }
  if (failure.error == EACCES || failure.error == EPERM) {
    return "let yourself read it: chmod u+r " + path.string();
  }
  return "set VEMRA_DRIVE to read another folder";
}

}  // namespace

OpenFailure openFailureAt(const std::filesystem::path& path, int error) {
  if (isShortage(error)) {
    return {.error = error, .inFolder = false, .fileKind = {}};
  }
  if (const int folder = folderError(path.parent_path()); folder != 0) {
    return {.error = folder, .inFolder = true, .fileKind = {}};
  }
  struct stat status {};
  if (error == EACCES && ::stat(path.c_str(), &status) == 0 && !S_ISREG(status.st_mode)) {
    return {.error = error, .inFolder = false, .fileKind = kindOf(status.st_mode)};
  }
  return {.error = error, .inFolder = false, .fileKind = {}};
}

std::string openFailureNote(const std::filesystem::path& path, const OpenFailure& failure) {
  const std::string folder = visibleText(path.parent_path().string());
  const std::string name = visibleText(path.filename().string());
  const std::string where = name + " in " + folder;
  const int error = failure.error;
  if (isShortage(error)) {
    return "cannot read " + where + ": " + reasonOf(error);
  }
  if (failure.inFolder) {
    const std::string fix = error == EACCES ? "chmod u+rx " + folder
                                            : "set VEMRA_DRIVE to the folder that holds " + name;
    return "cannot look in " + folder + " for " + name + ": " + reasonOf(error) + " (" + fix + ")";
  }
  if (isMissing(error)) {
    std::string note = "no " + where;
    appendWhole(note, " (set VEMRA_DRIVE to read another folder)");
    return note;
  }
  const std::string reason = failure.fileKind.empty()
                                 ? reasonOf(error)
                                 : "it is " + std::string(failure.fileKind) + ", not a file";
  return "cannot read " + where + ": " + reason + " (" + visibleText(fileFix(path, failure)) + ")";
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
  leavingNote_ = openFailureNote(path, openFailureAt(path, error));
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
