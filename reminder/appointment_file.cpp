#include "reminder/appointment_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <new>
#include <optional>
#include <system_error>
#include <utility>

#include "console/failure.h"

namespace vemra {

namespace {

constexpr int kEndOfData = -1;
constexpr char kDataEndMark = 26;
constexpr char kQuote = '"';

// The kinds of device faults, which opening, reading and closing report alike.
std::optional<FailureKind> deviceFaultKind(int error) {
  switch (error) {
    case ETXTBSY:
    case EBUSY:
      return FailureKind::PermissionDenied;
    case ENOMEDIUM:
      return FailureKind::DiskNotReady;
    case EMEDIUMTYPE:
      return FailureKind::DiskMediaError;
    case ENXIO:
    case ENODEV:
      return FailureKind::DeviceUnavailable;
    case EIO:
      return FailureKind::DeviceIoError;
    default:
      return std::nullopt;
  }
}

FailureKind openFailureKind(int error, const std::filesystem::path& path) {
  if (const auto fault = deviceFaultKind(error)) {
    return *fault;
  }
  switch (error) {
    case ENOENT: {
      std::error_code ignored;
      return std::filesystem::is_directory(path.parent_path(), ignored) ? FailureKind::FileNotFound
                                                                        : FailureKind::PathNotFound;
    }
    case ENOTDIR:
      return FailureKind::PathNotFound;
    case EACCES:
    case EPERM:
    case EISDIR:
      return FailureKind::PathFileAccessError;
    default:
      return FailureKind::FileNotFound;
  }
}

FailureKind readFailureKind(int error) {
  return deviceFaultKind(error).value_or(FailureKind::PathFileAccessError);
}

}  // namespace

// A set of byte values, looked up by table.
class AppointmentFile::ByteSet {
 public:
  // The bytes given, and always byte 26, since nothing reads past it.
  constexpr explicit ByteSet(std::string_view bytes) {
    members_[static_cast<unsigned char>(kDataEndMark)] = true;
    for (const char byte : bytes) {
      members_[static_cast<unsigned char>(byte)] = true;
    }
  }
  constexpr bool contains(char byte) const { return members_[static_cast<unsigned char>(byte)]; }
  constexpr bool contains(int byte) const { return byte != kEndOfData && members_[byte]; }

 private:
  std::array<bool, 256> members_{};
};

// The text of a field while it is read. The spaces that end a run of an unquoted field are held
// back until more of the field follows them, so that spaces at the field's end never enter the
// text nor count towards its length.
class AppointmentFile::FieldText {
 public:
  void append(std::string_view bytes) {
    if (bytes.empty()) {
      return;
    }
    keepHeldSpaces();
    requireRoomFor(bytes.size());
    text_.append(bytes);
  }
  void appendHoldingEndSpaces(std::string_view bytes) {
    const std::size_t kept = bytes.find_last_not_of(' ') + 1;  // 0 when all are spaces
    append(bytes.substr(0, kept));
    heldSpaces_ += bytes.size() - kept;
  }
  void keepHeldSpaces() {
    if (heldSpaces_ == 0) {
      return;
    }
    requireRoomFor(heldSpaces_);
    text_.append(heldSpaces_, ' ');
    heldSpaces_ = 0;
  }
  std::string take() { return std::move(text_); }

 private:
  void requireRoomFor(std::size_t count) const {
    if (count > kLongestField - text_.size()) {
      throw Failure(FailureKind::IllegalFunctionCall);
    }
  }

  std::string text_;
  std::size_t heldSpaces_ = 0;
};

// A quoted field's text stops at its closing quote or at a byte 0 to drop.
const AppointmentFile::ByteSet AppointmentFile::kQuotedStops{std::string_view("\"\0", 2)};
// A run of an unquoted field stops at a field end or at a byte 0 to drop.
const AppointmentFile::ByteSet AppointmentFile::kUnquotedStops{std::string_view(",\r\n\0", 4)};
// The same, and the quote that ends the text of an unquoted field that begins with a quote.
const AppointmentFile::ByteSet AppointmentFile::kInnerQuoteStops{std::string_view(",\r\n\0\"", 5)};
const AppointmentFile::ByteSet AppointmentFile::kFieldEnds{std::string_view(",\r\n")};

AppointmentFile::~AppointmentFile() {
  if (fd_ >= 0) {
    ::close(fd_);
  }
}

void AppointmentFile::openAppointmentFile(const platform::Drive& drive) {
  if (fd_ >= 0) {
    closeAllFiles();
  }
  const std::filesystem::path path = drive.complete(kAppointmentFilePath);
  // Opened without blocking, so that a FIFO or a device in the file's place cannot hang the
  // program; only a regular file is read.
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) {
    throw Failure(openFailureKind(errno, path));
  }
  struct stat status {};
  if (::fstat(fd, &status) != 0 || !S_ISREG(status.st_mode) ||
      ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK) != 0) {
    ::close(fd);
    throw Failure(FailureKind::PathFileAccessError);
  }
  fd_ = fd;
  ended_ = false;
  position_ = 0;
  filled_ = 0;
}

bool AppointmentFile::atEndOfFile() {
  return peekByte() == kEndOfData;
}

std::string AppointmentFile::readField() {
  try {
    skipSpaces();
    const int first = peekByte();
    if (first == kEndOfData) {
      throw Failure(FailureKind::InputPastEndOfFile);
    }
    return first == kQuote ? readQuotedField() : readUnquotedField();
  } catch (const std::bad_alloc&) {
    throw Failure(FailureKind::OutOfStringSpace);
  }
}

void AppointmentFile::closeAllFiles() {
  if (fd_ < 0) {
    return;
  }
  const int fd = fd_;
  fd_ = -1;
  ended_ = true;
  position_ = 0;
  filled_ = 0;
  // Linux releases the descriptor even when close reports an error, so it is never retried.
  if (::close(fd) != 0 && errno != EINTR) {
    throw Failure(readFailureKind(errno));
  }
}

// The next byte without taking it, or kEndOfData once the data has ended.
int AppointmentFile::peekByte() {
  if (ended_) {
    return kEndOfData;
  }
  if (position_ == filled_ && !fetchBlock()) {
    ended_ = true;
    return kEndOfData;
  }
  const char byte = block_[position_];
  if (byte == kDataEndMark) {
    ended_ = true;
    return kEndOfData;
  }
  return static_cast<unsigned char>(byte);
}

// Reads the next block; false at the physical end of the file.
bool AppointmentFile::fetchBlock() {
  for (;;) {
    const ssize_t count = ::read(fd_, block_.data(), block_.size());
    if (count >= 0) {
      position_ = 0;
      filled_ = static_cast<std::size_t>(count);
      return count > 0;
    }
    if (errno != EINTR) {
      throw Failure(readFailureKind(errno));
    }
  }
}

// Takes the bytes from here to the first of `stops` or to the end of the block held, whichever
// comes first. The data has not ended when this is called.
std::string_view AppointmentFile::takeRunUntil(const ByteSet& stops) {
  const char* begin = block_.data() + position_;
  const char* end = block_.data() + filled_;
  const char* stop = std::find_if(begin, end, [&stops](char byte) { return stops.contains(byte); });
  position_ += static_cast<std::size_t>(stop - begin);
  return {begin, static_cast<std::size_t>(stop - begin)};
}

void AppointmentFile::skipSpaces() {
  while (peekByte() == ' ') {
    takeByte();
  }
}

// Spaces and tabs at the start of an unquoted field are trimmed, and bytes 0 are dropped anywhere.
void AppointmentFile::skipLeadingBlanks() {
  for (int next = peekByte(); next == ' ' || next == '\t' || next == 0; next = peekByte()) {
    takeByte();
  }
}

// Takes a comma or a line end if one comes next. A line end is CR or LF, together with the other
// one of the pair directly after it, so that CR LF, LF CR, CR alone and LF alone all end a line.
bool AppointmentFile::takeFieldEnd() {
  const int next = peekByte();
  if (next == ',') {
    takeByte();
    return true;
  }
  if (next != '\r' && next != '\n') {
    return false;
  }
  takeByte();
  const int partner = next == '\r' ? '\n' : '\r';
  if (peekByte() == partner) {
    takeByte();
  }
  return true;
}

// Collects an unquoted field's bytes up to the first of `stops` that is not a 0, dropping the 0s.
void AppointmentFile::collectUnquoted(FieldText& text, const ByteSet& stops) {
  for (int next = peekByte(); next != kEndOfData; next = peekByte()) {
    if (next == 0) {
      takeByte();
    } else if (stops.contains(next)) {
      return;
    } else {
      text.appendHoldingEndSpaces(takeRunUntil(stops));
    }
  }
}

void AppointmentFile::discardUntilFieldEnd() {
  while (peekByte() != kEndOfData && !kFieldEnds.contains(peekByte())) {
    takeRunUntil(kFieldEnds);
  }
}

// The text after the opening quote up to the closing one, unchanged but for dropped bytes 0; then
// spaces and a comma or line end after the closing quote. Any other byte begins the next field.
std::string AppointmentFile::readQuotedField() {
  takeByte();
  FieldText text;
  for (;;) {
    text.append(takeRunUntil(kQuotedStops));
    const int next = peekByte();
    if (next == kEndOfData) {
      return text.take();
    }
    if (next == kQuote) {
      takeByte();
      break;
    }
    if (next == 0) {
      takeByte();
    }
  }
  skipSpaces();
  takeFieldEnd();
  return text.take();
}

// Bytes up to a comma, a line end or the end of the data, trimmed of spaces and tabs at the start
// and of spaces at the end.
std::string AppointmentFile::readUnquotedField() {
  skipLeadingBlanks();
  if (peekByte() == kQuote) {
    takeByte();
    return readTextAfterInnerQuote();
  }
  FieldText text;
  collectUnquoted(text, kUnquotedStops);
  takeFieldEnd();
  return text.take();
}

// An unquoted field whose trimmed text begins with a quote (tabs came before it) is the text after
// that quote up to the next one, or to the trimmed end; the rest of the field is dropped.
std::string AppointmentFile::readTextAfterInnerQuote() {
  FieldText text;
  collectUnquoted(text, kInnerQuoteStops);
  if (peekByte() == kQuote) {
    takeByte();
    text.keepHeldSpaces();
    discardUntilFieldEnd();
  }
  takeFieldEnd();
  return text.take();
}

}  // namespace vemra
