/*
 * Opens a pseudo-terminal pair and moves bytes through its controlling side. That side is
 * non-blocking: reading takes what is there, and writing waits in poll when the terminal is full.
 * Both descriptors are owned here and -1 marks a closed one, so closing twice does nothing. The
 * end of output shows only after closeProgramSide, since an open copy here keeps the terminal
 * alive; modes reads through that same copy and throws once it is closed.
 */
#include "tests/support/pty_pair.h"

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <stdexcept>
#include <system_error>

namespace vemra::test_support {

namespace {

[[noreturn]] void throwErrno(const char* what) {
  throw std::system_error(errno, std::generic_category(), what);
}

winsize sizeOf(int rows, int columns) {
  winsize size{};
  size.ws_row = static_cast<unsigned short>(rows);
  size.ws_col = static_cast<unsigned short>(columns);
  return size;
}

}  // namespace

// The size is given at opening, so a program finds it with its first query. Both descriptors close
// on exec, so a started program keeps only the copies made for it.
PtyPair::PtyPair(int rows, int columns) {
  winsize size = sizeOf(rows, columns);
  if (::openpty(&controllingSide_, &programSide_, nullptr, nullptr, &size) != 0) {
    throwErrno("openpty");
  }
  ::fcntl(controllingSide_, F_SETFL, ::fcntl(controllingSide_, F_GETFL) | O_NONBLOCK);
  ::fcntl(controllingSide_, F_SETFD, FD_CLOEXEC);
  ::fcntl(programSide_, F_SETFD, FD_CLOEXEC);
}

PtyPair::~PtyPair() {
  hangUp();
  closeProgramSide();
}

void PtyPair::send(std::string_view bytes) const {
  if (controllingSide_ < 0) {
    throw std::logic_error("send after hangUp");
  }
  while (!bytes.empty()) {
    const ssize_t written = ::write(controllingSide_, bytes.data(), bytes.size());
    if (written < 0) {
      if (errno == EINTR) {
        continue;
      }
      // The terminal has no room until the program reads: waits up to 100 ms and tries again, as
      // often as it takes.
      if (errno == EAGAIN) {
        pollfd writable{controllingSide_, POLLOUT, 0};
        ::poll(&writable, 1, 100);
        continue;
      }
      throwErrno("write");
    }
    // A write may take only part of the bytes; the rest goes round again.
    bytes.remove_prefix(static_cast<std::size_t>(written));
  }
}

bool PtyPair::readAvailable(std::string& into) const {
  if (controllingSide_ < 0) {
    return false;
  }
  std::array<char, 65536> buffer{};
  // Reads until nothing is left, so bytes that came before the end are in `into` even when the
  // result is false.
  for (;;) {
    const ssize_t got = ::read(controllingSide_, buffer.data(), buffer.size());
    if (got > 0) {
      into.append(buffer.data(), static_cast<std::size_t>(got));
      continue;
    }
    if (got < 0 && errno == EINTR) {
      continue;
    }
    return got < 0 && errno == EAGAIN;  // EIO or 0: the program side is gone
  }
}

bool PtyPair::waitForOutput(int milliseconds) const {
  if (controllingSide_ < 0) {
    return false;
  }
  pollfd readable{controllingSide_, POLLIN, 0};
  const int ready = ::poll(&readable, 1, milliseconds);
  // A wait cut short by a signal counts as no output yet, not as a failure.
  if (ready < 0 && errno != EINTR) {
    throwErrno("poll");
  }
  return ready > 0;
}

void PtyPair::resize(int rows, int columns) const {
  const winsize size = sizeOf(rows, columns);
  if (::ioctl(controllingSide_, TIOCSWINSZ, &size) != 0) {
    throwErrno("TIOCSWINSZ");
  }
}

termios PtyPair::modes() const {
  termios modes{};
  if (::tcgetattr(programSide_, &modes) != 0) {
    throwErrno("tcgetattr");
  }
  return modes;
}

void PtyPair::closeProgramSide() {
  if (programSide_ >= 0) {
    ::close(programSide_);
    programSide_ = -1;
  }
}

void PtyPair::hangUp() {
  if (controllingSide_ >= 0) {
    ::close(controllingSide_);
    controllingSide_ = -1;
  }
}

}  // namespace vemra::test_support
