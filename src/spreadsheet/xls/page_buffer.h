// A large buffer filled once, such as a whole workbook file: its pages are
// mapped and populated by one system call, instead of one page fault for each
// page as it is first written. On virtual machines a page fault can cost more
// than filling the page, so a 10 MB file read into a vector spends more time
// in faults than in reading.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

namespace tuvo::xls {

class PageBuffer {
 public:
  PageBuffer() = default;
  // `size` bytes, contents unspecified. Raises std::bad_alloc when the memory
  // cannot be had.
  explicit PageBuffer(std::size_t size);
  ~PageBuffer();
  PageBuffer(PageBuffer&& other) noexcept;
  PageBuffer& operator=(PageBuffer&& other) noexcept;
  PageBuffer(const PageBuffer&) = delete;
  PageBuffer& operator=(const PageBuffer&) = delete;

  std::uint8_t* data() { return data_; }
  const std::uint8_t* data() const { return data_; }
  std::size_t size() const { return size_; }
  // Ends the buffer after `size` bytes (never more than it holds).
  void Shrink(std::size_t size) {
    if (size < size_) size_ = size;
  }
  std::span<std::uint8_t> bytes() { return {data_, size_}; }
  std::span<const std::uint8_t> bytes() const { return {data_, size_}; }

 private:
  void Release() noexcept;

  std::uint8_t* data_ = nullptr;
  std::size_t size_ = 0;
  std::size_t mapped_ = 0;  // bytes mapped at data_; 0 when nothing is
};

}  // namespace tuvo::xls
