// A ring of batches that a thread of its own fills while the caller reads
// them: the reading side of the readers' threads (bytes inflated ahead, rows
// parsed ahead, output bytes made ahead). The thread fills the batches in
// ring order as they come free and stops after the one its fill function
// calls the last; the caller takes them in the same order and hands each back
// once read. The caller must not take a batch after the last.
#pragma once

#include <condition_variable>
#include <cstddef>
#include <functional>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>

namespace tuvo {

template <typename Batch>
class BatchRing {
 public:
  // Fills one batch on the thread; false when it is the last (the source
  // ended or failed, which the batch itself records).
  using Fill = std::function<bool(Batch&)>;

  BatchRing(std::vector<Batch> batches, Fill fill)
      : batches_(std::move(batches)), fill_(std::move(fill)) {
    thread_ = std::thread(&BatchRing::Run, this);
  }
  // Stops the thread once the batch it is filling is done.
  ~BatchRing() {
    {
      const std::lock_guard<std::mutex> lock(mutex_);
      stop_ = true;
    }
    emptied_cv_.notify_all();
    thread_.join();
  }
  BatchRing(const BatchRing&) = delete;
  BatchRing& operator=(const BatchRing&) = delete;

  // The next batch, once filled. It stays the caller's until Release.
  Batch& Take() {
    std::unique_lock<std::mutex> lock(mutex_);
    filled_cv_.wait(lock, [&] { return filled_ > 0; });
    return batches_[head_];
  }

  // Hands the batch taken back to be filled again.
  void Release() {
    {
      const std::lock_guard<std::mutex> lock(mutex_);
      head_ = (head_ + 1) % batches_.size();
      --filled_;
    }
    emptied_cv_.notify_one();
  }

 private:
  void Run() {
    std::size_t next = 0;  // the batch filled next
    for (;;) {
      {
        std::unique_lock<std::mutex> lock(mutex_);
        emptied_cv_.wait(lock, [&] { return stop_ || filled_ < batches_.size(); });
        if (stop_) return;
      }
      // The batch is this thread's until it is counted as filled.
      const bool more = fill_(batches_[next]);
      {
        const std::lock_guard<std::mutex> lock(mutex_);
        ++filled_;
      }
      filled_cv_.notify_one();
      if (!more) return;
      next = (next + 1) % batches_.size();
    }
  }

  std::vector<Batch> batches_;  // filled_ batches from head_ on wait for the caller
  Fill fill_;
  std::mutex mutex_;
  std::condition_variable filled_cv_;   // a batch was filled
  std::condition_variable emptied_cv_;  // a batch was handed back, or the thread must stop
  std::size_t head_ = 0;
  std::size_t filled_ = 0;
  bool stop_ = false;
  std::thread thread_;  // last: started once everything else is set up
};

}  // namespace tuvo
