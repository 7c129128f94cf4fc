// Every size from which a thread of the reading and writing pipeline is
// worth starting, and the size of what it hands over, in one place. Tests
// turn them down (ScopedThreadPolicy) to run the threads on small inputs;
// the results never depend on them, only the speed does.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <thread>

#ifdef __linux__
#include <sched.h>
#endif

namespace tuvo {

// The cores this process may run on (those it is held to, on Linux), at least one.
inline std::size_t CoresAvailable() {
#ifdef __linux__
  cpu_set_t set;
  CPU_ZERO(&set);
  if (sched_getaffinity(0, sizeof set, &set) == 0) {
    return static_cast<std::size_t>(std::max(CPU_COUNT(&set), 1));
  }
#endif
  return std::max(std::thread::hardware_concurrency(), 1u);
}

struct ThreadPolicy {
  // A package part that inflates to this much or more is inflated on a
  // thread of its own (xlsx/read_ahead.h), in blocks of this size.
  std::uint64_t inflate_ahead_from_bytes = 4u << 20;
  std::size_t inflate_block_bytes = 1u << 20;
  // The rows of a sheet part read with its bytes inflated ahead are parsed on
  // a thread of their own too (xlsx/row_read_ahead.h), this many to a batch.
  // The thread that keeps the rows is faster than the scanner and waits for
  // every batch; with 256 rows to a batch the scanner waited too (all four
  // batches handed over and not yet taken back), about a fifth of the count.
  std::size_t rows_per_batch = 1024;
  // The active sheet is counted while the shared strings are read (xlsx/
  // sheet_count_ahead.h) when the strings part inflates to this much or more
  // and the sheet part to this much or more.
  std::uint64_t count_ahead_strings_from_bytes = 1u << 20;
  std::uint64_t count_ahead_sheet_from_bytes = 4u << 20;
  // A conversion of a sheet of this many rows or more makes the next rows'
  // output bytes on a thread of its own (engine/cell_bytes_ahead.h), in
  // batches that end after the row passing this many bytes, or this many rows
  // (batches four times as large measured no faster, and 2 to 5 % slower on
  // 60,000 rows held to two cores: the bytes no longer stay in the cache).
  std::int32_t output_ahead_from_rows = 4096;
  std::size_t output_batch_bytes = 256u << 10;
  std::size_t output_batch_rows = 1024;
  // Where the sheet gives cursors of its own (a workbook whose rows were
  // kept), this many threads make those bytes (four, or the cores the process
  // may run on when fewer), each its share of the ranges of
  // output_batch_rows rows, the run taking them in row order. One thread
  // making them was the slowest stage of a million-row conversion (0.84 s of
  // work against the run's 0.45 s of writing what it made); with four the
  // run is.
  std::size_t output_workers = std::min<std::size_t>(4, CoresAvailable());
  // Batches each of those threads holds, when there are several: the run
  // takes theirs in turn, so that with two each they run as far ahead
  // together as one thread with batches_per_ring does.
  std::size_t output_batches_per_worker = 2;
  // An output file that grows past this many bytes has its blocks of this
  // size written on a thread of its own (engine/block_writer.h).
  std::size_t write_behind_from_bytes = 1u << 20;
  std::size_t write_block_bytes = 1u << 20;
  // Blocks handed to that thread and not yet written, at most: with one, the
  // output is written from two buffers in turn, and the run waits for the
  // system whenever one write is slow.
  std::size_t write_blocks_queued = 4;
  // How many batches each filling ring holds: how far a thread may run ahead.
  std::size_t batches_per_ring = 4;
};

namespace threads_detail {
inline ThreadPolicy& Current() {
  static ThreadPolicy policy;
  return policy;
}
}  // namespace threads_detail

// The policy in force; read when a thread is about to be started.
inline const ThreadPolicy& CurrentThreadPolicy() { return threads_detail::Current(); }

// Puts `policy` in force for its lifetime (tests only; set while no run is going).
class ScopedThreadPolicy {
 public:
  explicit ScopedThreadPolicy(const ThreadPolicy& policy) : saved_(threads_detail::Current()) {
    threads_detail::Current() = policy;
  }
  ~ScopedThreadPolicy() { threads_detail::Current() = saved_; }
  ScopedThreadPolicy(const ScopedThreadPolicy&) = delete;
  ScopedThreadPolicy& operator=(const ScopedThreadPolicy&) = delete;

  // Every threshold at its least, batches of one item or byte: every thread
  // starts on the smallest input and hands over as often as it can.
  static ThreadPolicy Smallest() {
    ThreadPolicy p;
    p.inflate_ahead_from_bytes = 0;
    p.inflate_block_bytes = 1;
    p.rows_per_batch = 1;
    p.count_ahead_strings_from_bytes = 0;
    p.count_ahead_sheet_from_bytes = 0;
    p.output_ahead_from_rows = 0;
    p.output_batch_bytes = 1;
    p.output_batch_rows = 1;
    p.output_workers = 3;
    p.write_behind_from_bytes = 0;
    p.write_block_bytes = 1;
    p.batches_per_ring = 2;
    return p;
  }

 private:
  ThreadPolicy saved_;
};

}  // namespace tuvo
