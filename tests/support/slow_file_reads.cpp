// Preloaded into a program under test: each read of a regular file takes a millisecond longer,
// so that a record pass a test must catch under way lasts some seconds instead of a few
// milliseconds. Reads of terminals, pipes and other descriptors are left as they are.
#include <dlfcn.h>
#include <sys/stat.h>
#include <unistd.h>

#include <ctime>

namespace {

using ReadFunction = ssize_t (*)(int, void*, size_t);

ReadFunction realRead() {
  static const auto next = reinterpret_cast<ReadFunction>(::dlsym(RTLD_NEXT, "read"));
  return next;
}

bool isRegularFile(int fd) {
  struct stat status {};
  return ::fstat(fd, &status) == 0 && S_ISREG(status.st_mode);
}

}  // namespace

extern "C" ssize_t read(int fd, void* buffer, size_t count) {
  if (isRegularFile(fd)) {
    const timespec pause{0, 1'000'000};
    ::nanosleep(&pause, nullptr);
  }
  return realRead()(fd, buffer, count);
}
