// A byte source read ahead on a thread of its own: while the caller parses
// one block of a large part, the next blocks are being inflated on the other
// core. Blocks reach the caller in order, and a failure of the source reaches
// it only after every byte before the failure.
#pragma once

#include <cstddef>
#include <cstdint>
#include <exception>
#include <memory>
#include <vector>

#include "spreadsheet/batch_ring.h"
#include "spreadsheet/xlsx/byte_source.h"

namespace tuvo::xlsx {

// Package parts that inflate to this much or more are worth a thread of their own.
inline constexpr std::uint64_t kReadAheadFrom = 4u << 20;

class ReadAhead final : public ByteSource {
 public:
  // Reads `source` ahead by at most `blocks` blocks of `block_size` bytes.
  explicit ReadAhead(std::unique_ptr<ByteSource> source, std::size_t block_size = 1u << 20,
                     std::size_t blocks = 4);
  // Stops the thread; a block being inflated is finished first.
  ~ReadAhead() override = default;
  ReadAhead(const ReadAhead&) = delete;
  ReadAhead& operator=(const ReadAhead&) = delete;

  std::size_t Read(char* buffer, std::size_t capacity) override;

 private:
  struct Block {
    std::unique_ptr<char[]> data;
    std::size_t size = 0;
    bool end = false;  // the source has nothing more after these bytes (or failed: error)
    std::exception_ptr error;
  };
  // Fills `block` from the source; false after the last.
  bool Fill(Block& block);

  std::unique_ptr<ByteSource> source_;
  std::size_t block_size_;
  Block* current_ = nullptr;  // the block being read (taken from the ring)
  std::size_t offset_ = 0;
  BatchRing<Block> ring_;  // last: its thread starts once everything else is set up
};

}  // namespace tuvo::xlsx
