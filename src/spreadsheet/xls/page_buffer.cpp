/*
 * Owns one block of pages from platform::AllocatePages; moving hands the block over and leaves the
 * source empty, so it is freed once, and a size of zero allocates nothing.
 */
#include "spreadsheet/xls/page_buffer.h"

#include <new>
#include <utility>

#include "platform/pages.h"

namespace tuvo::xls {

PageBuffer::PageBuffer(std::size_t size) : size_(size) {
  if (size == 0) return;
  void* p = platform::AllocatePages(size);
  if (p == nullptr) throw std::bad_alloc();
  data_ = static_cast<std::uint8_t*>(p);
  mapped_ = size;
}

PageBuffer::~PageBuffer() { Release(); }

PageBuffer::PageBuffer(PageBuffer&& other) noexcept
    : data_(std::exchange(other.data_, nullptr)),
      size_(std::exchange(other.size_, 0)),
      mapped_(std::exchange(other.mapped_, 0)) {}

PageBuffer& PageBuffer::operator=(PageBuffer&& other) noexcept {
  if (this != &other) {
    Release();
    data_ = std::exchange(other.data_, nullptr);
    size_ = std::exchange(other.size_, 0);
    mapped_ = std::exchange(other.mapped_, 0);
  }
  return *this;
}

void PageBuffer::Release() noexcept {
  // Frees `mapped_` bytes, not `size_`, which Shrink may have lowered; zeroing the fields then
  // makes a second call do nothing.
  if (mapped_ != 0) platform::FreePages(data_, mapped_);
  data_ = nullptr;
  size_ = 0;
  mapped_ = 0;
}

}  // namespace tuvo::xls
