// The one hand-over between a caller and a thread of its own: a ring of
// batches that pass from the caller to the thread and back, in ring order.
// Every thread of the reading and writing pipeline is one of these (see
// src/spreadsheet/README.md for the list).
//
// - Who starts and joins the thread: the ring, in its constructor and its
//   destructor (std::jthread: the destructor asks the thread to stop, and
//   waits for the batch it is working on).
// - What passes: batches. A filling ring (Role::kThreadFills) starts with
//   every batch at the thread, which fills them for the caller to take; a
//   draining ring (Role::kThreadDrains) starts with every batch at the
//   caller, which fills them for the thread to take away (write them).
// - The end: the thread's work function returns false for the last batch it
//   fills; Take then returns nullptr after that batch.
// - A failure: an exception the work function raises ends the thread. A
//   filling ring raises it from Take once every batch before it (and what the
//   failing batch holds) has been taken; a draining ring raises it from the
//   caller's next Take or WaitIdle.
// - Stopping early: the work function gets the thread's std::stop_token, so
//   that a long piece of work can end soon after the ring is dropped.
// - Tracing the waits: built with TUVO_RING_TRACE (cmake -DTUVO_RING_TRACE=ON),
//   each ring prints to standard error, when it ends, how long the caller
//   waited for a batch and how long the thread worked and waited
//   (threads/ring_trace.h); without it nothing is counted.
#pragma once

#include <condition_variable>
#include <cstddef>
#include <exception>
#include <functional>
#include <mutex>
#include <stop_token>
#include <thread>
#include <utility>
#include <vector>

#include "threads/ring_trace.h"

namespace tuvo {

template <typename Batch>
class Ring {
 public:
  enum class Role { kThreadFills, kThreadDrains };
  // Works on one batch on the thread: fills it (a filling ring) or empties it
  // (a draining ring). False when it is the last batch it works on.
  using Work = std::function<bool(Batch&, const std::stop_token&)>;

  // `count` batches (at least two), each made ready by `prepare`.
  template <typename Prepare>
  static std::vector<Batch> Batches(std::size_t count, Prepare prepare) {
    std::vector<Batch> batches(count < 2 ? 2 : count);
    for (Batch& batch : batches) prepare(batch);
    return batches;
  }

  Ring(Role role, std::vector<Batch> batches, Work work)
      : role_(role), batches_(std::move(batches)), work_(std::move(work)) {
    (role_ == Role::kThreadFills ? at_thread_ : at_caller_) = batches_.size();
    thread_ = std::jthread([this](const std::stop_token& stop) { Run(stop); });
  }
  // Asks the thread to stop and waits for it (the batch it works on is finished first).
  ~Ring() = default;
  Ring(const Ring&) = delete;
  Ring& operator=(const Ring&) = delete;

  // The caller's next batch, waiting for the thread to hand it back: a filled
  // batch (filling ring) or an emptied one (draining ring). It stays the
  // caller's until Give. A filling ring gives nullptr after the last batch,
  // or raises the thread's failure there; a draining ring raises a failure
  // as soon as it is known.
  Batch* Take() {
    std::unique_lock<std::mutex> lock(mutex_);
    trace_.CallerWait(cv_, lock, [&] { return at_caller_ > 0 || ended_; });
    if (role_ == Role::kThreadDrains && failure_) std::rethrow_exception(failure_);
    if (at_caller_ == 0) {
      if (failure_) std::rethrow_exception(failure_);
      return nullptr;
    }
    return &batches_[caller_next_];
  }

  // Hands the batch taken to the thread.
  void Give() {
    {
      const std::lock_guard<std::mutex> lock(mutex_);
      caller_next_ = (caller_next_ + 1) % batches_.size();
      --at_caller_;
      ++at_thread_;
    }
    cv_.notify_all();
  }

  // A draining ring: waits until the thread holds no batch. Raises its failure.
  void WaitIdle() {
    std::unique_lock<std::mutex> lock(mutex_);
    trace_.CallerWait(cv_, lock, [&] { return at_thread_ == 0 || ended_; });
    if (failure_) std::rethrow_exception(failure_);
  }

 private:
  void Run(const std::stop_token& stop) {
    std::size_t next = 0;  // the batch worked on next
    for (;;) {
      {
        std::unique_lock<std::mutex> lock(mutex_);
        if (!trace_.ThreadWait(cv_, lock, stop, [&] { return at_thread_ > 0; })) return;
      }
      // The batch is this thread's until it is handed back.
      bool more = true;
      std::exception_ptr failure;
      try {
        [[maybe_unused]] const auto work = trace_.StartWork();
        more = work_(batches_[next], stop);
      } catch (...) {
        failure = std::current_exception();
        more = false;
      }
      {
        const std::lock_guard<std::mutex> lock(mutex_);
        --at_thread_;
        ++at_caller_;
        if (!more) {
          ended_ = true;
          failure_ = failure;
        }
      }
      cv_.notify_all();
      if (!more) return;
      next = (next + 1) % batches_.size();
    }
  }

  const Role role_;
  std::vector<Batch> batches_;
  Work work_;
  std::mutex mutex_;
  std::condition_variable_any cv_;  // a batch changed hands, or the thread ended
  std::size_t at_caller_ = 0;       // batches the caller holds or may take, from caller_next_ on
  std::size_t at_thread_ = 0;       // batches handed to the thread, not yet worked on
  std::size_t caller_next_ = 0;
  bool ended_ = false;  // the thread worked on its last batch, or failed
  std::exception_ptr failure_;
  RingTrace<Batch> trace_{role_ == Role::kThreadFills};
  std::jthread thread_;  // last: started once everything else is set up, stopped first
};

}  // namespace tuvo
