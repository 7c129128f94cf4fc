#include "spreadsheet/xlsx/read_ahead.h"

#include <algorithm>
#include <cstring>

namespace tuvo::xlsx {

namespace {

template <typename Block>
std::vector<Block> MakeBlocks(std::size_t count, std::size_t block_size) {
  std::vector<Block> blocks(std::max<std::size_t>(count, 2));
  for (Block& block : blocks) block.data.reset(new char[block_size]);
  return blocks;
}

}  // namespace

ReadAhead::ReadAhead(std::unique_ptr<ByteSource> source, std::size_t block_size, std::size_t blocks)
    : source_(std::move(source)),
      block_size_(block_size),
      ring_(MakeBlocks<Block>(blocks, block_size), [this](Block& block) { return Fill(block); }) {}

bool ReadAhead::Fill(Block& block) {
  block.size = 0;
  block.end = false;
  block.error = nullptr;
  try {
    while (block.size < block_size_) {
      const std::size_t n = source_->Read(block.data.get() + block.size, block_size_ - block.size);
      if (n == 0) {
        block.end = true;
        break;
      }
      block.size += n;
    }
  } catch (...) {
    block.error = std::current_exception();
    block.end = true;
  }
  return !block.end;
}

std::size_t ReadAhead::Read(char* buffer, std::size_t capacity) {
  std::size_t total = 0;
  while (total < capacity) {
    if (current_ == nullptr) {
      current_ = &ring_.Take();
      offset_ = 0;
    }
    const std::size_t n = std::min(capacity - total, current_->size - offset_);
    std::memcpy(buffer + total, current_->data.get() + offset_, n);
    offset_ += n;
    total += n;
    if (offset_ == current_->size) {
      if (current_->end) {
        // The end, or the failure, once every byte before it was read.
        if (total == 0 && current_->error) std::rethrow_exception(current_->error);
        return total;
      }
      current_ = nullptr;
      ring_.Release();
    }
  }
  return total;
}

}  // namespace tuvo::xlsx
