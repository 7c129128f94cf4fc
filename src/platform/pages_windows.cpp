/*
 * Reserves and commits pages in one VirtualAlloc call.
 */
#include <windows.h>

#include "platform/pages.h"

namespace tuvo::platform {

void* AllocatePages(std::size_t size) noexcept {
  return VirtualAlloc(nullptr, size, MEM_RESERVE | MEM_COMMIT, PAGE_READWRITE);
}

// MEM_RELEASE demands size 0 and frees the whole reservation.
void FreePages(void* pages, std::size_t) noexcept { VirtualFree(pages, 0, MEM_RELEASE); }

}  // namespace tuvo::platform
