/*
 * Maps zero-filled private pages and unmaps them, keeping no record of their sizes.
 */
#include <sys/mman.h>

#include "platform/pages.h"

namespace tuvo::platform {

void* AllocatePages(std::size_t size) noexcept {
  void* p = ::mmap(nullptr, size, PROT_READ | PROT_WRITE,
                   MAP_PRIVATE | MAP_ANONYMOUS | MAP_POPULATE, -1, 0);
  // mmap fails with MAP_FAILED, which is not null.
  return p == MAP_FAILED ? nullptr : p;
}

void FreePages(void* pages, std::size_t size) noexcept { ::munmap(pages, size); }

}  // namespace tuvo::platform
