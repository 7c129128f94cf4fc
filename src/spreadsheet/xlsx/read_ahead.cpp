#include "spreadsheet/xlsx/read_ahead.h"

#include <algorithm>
#include <cstring>

namespace tuvo::xlsx {

ReadAhead::ReadAhead(std::unique_ptr<ByteSource> source, std::size_t block_size, std::size_t blocks)
    : source_(std::move(source)),
      block_size_(block_size),
      blocks_(std::max<std::size_t>(blocks, 2)) {
  for (Block& block : blocks_) block.data.reset(new char[block_size_]);
  thread_ = std::thread(&ReadAhead::Produce, this);
}

ReadAhead::~ReadAhead() {
  {
    const std::lock_guard<std::mutex> lock(mutex_);
    stop_ = true;
  }
  emptied_cv_.notify_all();
  thread_.join();
}

void ReadAhead::Produce() {
  std::size_t next = 0;  // the slot filled next
  for (;;) {
    {
      std::unique_lock<std::mutex> lock(mutex_);
      emptied_cv_.wait(lock, [&] { return stop_ || filled_ < blocks_.size(); });
      if (stop_) return;
    }
    // The slot is this thread's until it is counted as filled.
    Block& block = blocks_[next];
    std::size_t size = 0;
    bool end = false;
    std::exception_ptr error;
    try {
      while (size < block_size_) {
        const std::size_t n = source_->Read(block.data.get() + size, block_size_ - size);
        if (n == 0) {
          end = true;
          break;
        }
        size += n;
      }
    } catch (...) {
      error = std::current_exception();
      end = true;
    }
    block.size = size;
    {
      const std::lock_guard<std::mutex> lock(mutex_);
      if (size > 0) ++filled_;
      if (end) {
        ended_ = true;
        error_ = error;
      }
    }
    filled_cv_.notify_one();
    if (end) return;
    next = (next + 1) % blocks_.size();
  }
}

std::size_t ReadAhead::Read(char* buffer, std::size_t capacity) {
  std::size_t total = 0;
  while (total < capacity) {
    if (current_ == nullptr) {
      std::unique_lock<std::mutex> lock(mutex_);
      filled_cv_.wait(lock, [&] { return filled_ > 0 || ended_; });
      if (filled_ == 0) {
        // The end, or the failure, once every byte before it was read.
        if (total == 0 && error_) std::rethrow_exception(error_);
        return total;
      }
      current_ = &blocks_[head_];
      offset_ = 0;
    }
    const std::size_t n = std::min(capacity - total, current_->size - offset_);
    std::memcpy(buffer + total, current_->data.get() + offset_, n);
    offset_ += n;
    total += n;
    if (offset_ == current_->size) {
      current_ = nullptr;
      {
        const std::lock_guard<std::mutex> lock(mutex_);
        head_ = (head_ + 1) % blocks_.size();
        --filled_;
      }
      emptied_cv_.notify_one();
    }
  }
  return total;
}

}  // namespace tuvo::xlsx
