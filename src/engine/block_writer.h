// Writes the blocks of a large output file on a thread of its own, so that
// the conversion goes on while the system takes the bytes: on an output of
// hundreds of megabytes the page cache costs about as much time as
// converting. Blocks reach the file in the order given, at its end; the
// buffers come back for reuse, so nothing is allocated per block once the
// first few exist. The first failing write stops the writing, and every call
// after it raises that failure.
#pragma once

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <exception>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/replacement_file.h"

namespace tuvo {

class BlockWriter {
 public:
  explicit BlockWriter(platform::ReplacementFile& file);
  // Discards the blocks not yet written and stops the thread; the file stays open.
  ~BlockWriter();
  BlockWriter(const BlockWriter&) = delete;
  BlockWriter& operator=(const BlockWriter&) = delete;

  // Queues `block` for writing and leaves in its place an empty buffer to
  // fill next (waiting while several blocks are queued). Raises the
  // platform::FileError of a write that failed.
  void Write(std::string& block);

  // Waits until every queued block is written. Raises as Write.
  void Drain();

 private:
  void Run();
  void RaiseFailure();  // with mutex_ held

  static constexpr std::size_t kMaxQueued = 4;

  platform::ReplacementFile& file_;
  std::mutex mutex_;
  std::condition_variable queued_cv_;   // a block was queued, or the thread is to stop
  std::condition_variable written_cv_;  // a block was written, or writing failed
  std::deque<std::string> queue_;       // blocks to write, the first being written
  std::vector<std::string> spare_;      // written blocks, to be filled again
  std::exception_ptr failure_;
  bool stop_ = false;
  std::thread thread_;  // last: started once everything else is set up
};

}  // namespace tuvo
