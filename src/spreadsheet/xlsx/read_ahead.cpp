/*
 * Packs source bytes into full blocks on the ring's thread and copies them out to the caller. Fill
 * reads until a block is full or the source ends; Read holds one block at a time, tracks its place
 * with offset_, and gives the block back after the last byte.
 */
#include "spreadsheet/xlsx/read_ahead.h"

#include <algorithm>
#include <cstring>

#include "threads/thread_policy.h"

namespace tuvo::xlsx {

ReadAhead::ReadAhead(std::unique_ptr<zip::ByteSource> source)
    : source_(std::move(source)),
      ring_(Ring<Block>::Role::kThreadFills,
            Ring<Block>::Batches(CurrentThreadPolicy().batches_per_ring,
                                 [](Block& block) {
                                   // At least one byte, since with an empty block Fill would read
                                   // nothing and still report more to come.
                                   block.data.resize(std::max<std::size_t>(
                                       CurrentThreadPolicy().inflate_block_bytes, 1));
                                 }),
            [this](Block& block, const std::stop_token&) { return Fill(block); }) {}

bool ReadAhead::Fill(Block& block) {
  // Bytes read before a failure stay in the block for the caller.
  block.size = 0;
  while (block.size < block.data.size()) {
    const std::size_t n =
        source_->Read(block.data.data() + block.size, block.data.size() - block.size);
    if (n == 0) return false;
    block.size += n;
  }
  return true;
}

std::size_t ReadAhead::Read(char* buffer, std::size_t capacity) {
  std::size_t total = 0;
  while (total < capacity) {
    if (current_ == nullptr) {
      // The next block, or the end, or the failure after every byte before it.
      if (total > 0) return total;
      current_ = ring_.Take();
      if (current_ == nullptr) return 0;
      offset_ = 0;
    }
    const std::size_t n = std::min(capacity - total, current_->size - offset_);
    std::memcpy(buffer + total, current_->data.data() + offset_, n);
    offset_ += n;
    total += n;
    // current_ is cleared before Give, after which the ring's thread may fill the block again.
    if (offset_ == current_->size) {
      current_ = nullptr;
      ring_.Give();
    }
  }
  return total;
}

}  // namespace tuvo::xlsx
