#include "platform/system/address_space.h"

#include <sys/mman.h>

namespace vemra::platform {

bool addressSpaceLeft(std::size_t bytes) {
  // A mapping without access and without backing costs nothing but counts against the limit.
  void* const probe =
      ::mmap(nullptr, bytes, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
  if (probe == MAP_FAILED) {
    return false;
  }
  ::munmap(probe, bytes);
  return true;
}

}  // namespace vemra::platform
