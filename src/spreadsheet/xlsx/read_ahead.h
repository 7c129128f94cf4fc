// A byte source read ahead on a thread of its own: while the caller parses
// one block of a large part, the next blocks are being inflated on the other
// core. Blocks reach the caller in order, and a failure of the source reaches
// it only after every byte before the failure (threads/ring.h).
#pragma once

#include <cstddef>
#include <memory>
#include <vector>

#include "spreadsheet/zip/byte_source.h"
#include "threads/ring.h"

namespace tuvo::xlsx {

class ReadAhead final : public zip::ByteSource {
 public:
  // Reads `source` ahead by the thread policy's batches of its block size.
  explicit ReadAhead(std::unique_ptr<zip::ByteSource> source);
  ReadAhead(const ReadAhead&) = delete;
  ReadAhead& operator=(const ReadAhead&) = delete;

  // Ends at a block's end with fewer bytes than asked for.
  std::size_t Read(char* buffer, std::size_t capacity) override;

 private:
  struct Block {
    std::vector<char> data;
    std::size_t size = 0;
  };
  // Fills `block` from the source; false after the last.
  bool Fill(Block& block);

  std::unique_ptr<zip::ByteSource> source_;
  Block* current_ = nullptr;  // the block being read (taken from the ring)
  std::size_t offset_ = 0;
  Ring<Block> ring_;  // last: its thread starts once everything else is set up
};

}  // namespace tuvo::xlsx
