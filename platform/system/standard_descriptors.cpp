#include "platform/system/standard_descriptors.h"

#include <fcntl.h>
#include <unistd.h>

#include <array>
#include <cerrno>

namespace vemra::platform {

void openClosedStandardDescriptors() {
  for (const int fd : std::array{STDIN_FILENO, STDOUT_FILENO, STDERR_FILENO}) {
    if (::fcntl(fd, F_GETFD) == -1 && errno == EBADF) {
      // The lowest free descriptor is this one: those below it are open by now.
      ::open("/dev/null", O_RDWR);
    }
  }
}

}  // namespace vemra::platform
