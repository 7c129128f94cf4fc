// A byte source read ahead on a thread of its own: while the caller parses
// one block of a large part, the next blocks are being inflated on the other
// core. Blocks reach the caller in order, and a failure of the source reaches
// it only after every byte before the failure.
#pragma once

#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <exception>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "spreadsheet/xlsx/byte_source.h"

namespace tuvo::xlsx {

// Parts that inflate to this much or more are worth a thread of their own.
inline constexpr std::uint64_t kReadAheadFrom = 4u << 20;

class ReadAhead final : public ByteSource {
 public:
  // Reads `source` ahead by at most `blocks` blocks of `block_size` bytes.
  explicit ReadAhead(std::unique_ptr<ByteSource> source, std::size_t block_size = 1u << 20,
                     std::size_t blocks = 4);
  // Stops the thread; a block being inflated is finished first.
  ~ReadAhead() override;
  ReadAhead(const ReadAhead&) = delete;
  ReadAhead& operator=(const ReadAhead&) = delete;

  std::size_t Read(char* buffer, std::size_t capacity) override;

 private:
  struct Block {
    std::unique_ptr<char[]> data;
    std::size_t size = 0;
  };
  void Produce();

  std::unique_ptr<ByteSource> source_;
  std::size_t block_size_;
  std::vector<Block> blocks_;  // a ring: filled_ blocks from head_ on wait for the caller

  std::mutex mutex_;
  std::condition_variable filled_cv_;   // a block was filled, or the source ended
  std::condition_variable emptied_cv_;  // a block was read, or the thread must stop
  std::size_t head_ = 0;
  std::size_t filled_ = 0;
  bool ended_ = false;  // the source has nothing more (or failed: error_)
  bool stop_ = false;
  std::exception_ptr error_;

  const Block* current_ = nullptr;  // the block being read (taken from the ring)
  std::size_t offset_ = 0;
  std::thread thread_;  // last: started once everything else is set up
};

}  // namespace tuvo::xlsx
