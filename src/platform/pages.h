// Memory taken straight from the system in whole pages, for large buffers
// filled once (a whole workbook file): on Linux the pages are populated by the
// same call (MAP_POPULATE), instead of one page fault for each page as it is
// first written.
#pragma once

#include <cstddef>

namespace tuvo::platform {

// `size` bytes (more than 0) of readable, writable pages; nullptr when the
// system has none to give.
void* AllocatePages(std::size_t size) noexcept;
// Gives back what AllocatePages(size) returned.
void FreePages(void* pages, std::size_t size) noexcept;

}  // namespace tuvo::platform
