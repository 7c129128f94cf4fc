// Writes the blocks of a large output file on a thread of its own, so that
// the conversion goes on while the system takes the bytes: on an output of
// hundreds of megabytes the page cache costs about as much time as
// converting. Blocks reach the file in the order given, at its end; the
// buffers come back for reuse, so nothing is allocated per block once the
// first few exist. The first failing write stops the writing, and every call
// after it raises that failure (a draining threads/ring.h).
#pragma once

#include <string>

#include "platform/replacement_file.h"
#include "threads/ring.h"

namespace tuvo {

class BlockWriter {
 public:
  explicit BlockWriter(platform::ReplacementFile& file);
  // Discards the blocks not yet written and stops the thread; the file stays open.
  ~BlockWriter() = default;
  BlockWriter(const BlockWriter&) = delete;
  BlockWriter& operator=(const BlockWriter&) = delete;

  // Queues `block` for writing and leaves in its place a buffer to fill
  // next, new or already written, its bytes to be written over (waiting while
  // thread_policy.h's write_blocks_queued are queued). Raises the
  // platform::FileError of a write that failed.
  void Write(std::string& block);

  // Waits until every queued block is written. Raises as Write.
  void Drain() { ring_.WaitIdle(); }

 private:
  platform::ReplacementFile& file_;
  Ring<std::string> ring_;  // last: its thread starts once everything else is set up
};

}  // namespace tuvo
