#include "engine/block_writer.h"

#include <utility>

namespace tuvo {

BlockWriter::BlockWriter(platform::ReplacementFile& file)
    : file_(file), thread_(&BlockWriter::Run, this) {}

BlockWriter::~BlockWriter() {
  {
    const std::lock_guard<std::mutex> lock(mutex_);
    stop_ = true;
  }
  queued_cv_.notify_all();
  thread_.join();
}

void BlockWriter::RaiseFailure() {
  if (failure_) std::rethrow_exception(failure_);
}

void BlockWriter::Write(std::string& block) {
  std::unique_lock<std::mutex> lock(mutex_);
  written_cv_.wait(lock, [&] { return failure_ || queue_.size() < kMaxQueued; });
  RaiseFailure();
  queue_.push_back(std::move(block));
  block.clear();
  if (!spare_.empty()) {
    block = std::move(spare_.back());
    spare_.pop_back();
  }
  lock.unlock();
  queued_cv_.notify_one();
}

void BlockWriter::Drain() {
  std::unique_lock<std::mutex> lock(mutex_);
  written_cv_.wait(lock, [&] { return failure_ || queue_.empty(); });
  RaiseFailure();
}

void BlockWriter::Run() {
  std::unique_lock<std::mutex> lock(mutex_);
  for (;;) {
    queued_cv_.wait(lock, [&] { return stop_ || (!queue_.empty() && !failure_); });
    if (stop_) return;
    // The block stays first in the queue while it is written, so that Drain
    // waits for it; only this thread takes blocks off the queue.
    std::string& block = queue_.front();
    lock.unlock();
    std::exception_ptr failure;
    try {
      file_.Write(block.data(), block.size());
    } catch (const platform::FileError&) {
      failure = std::current_exception();
    }
    lock.lock();
    std::string written = std::move(queue_.front());
    queue_.pop_front();
    written.clear();
    spare_.push_back(std::move(written));
    if (failure) {
      failure_ = failure;
      queue_.clear();
    }
    written_cv_.notify_all();
  }
}

}  // namespace tuvo
