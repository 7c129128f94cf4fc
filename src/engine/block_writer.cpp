#include "engine/block_writer.h"

#include <unistd.h>

#include <cerrno>
#include <utility>

namespace tuvo {
namespace {

// Writes all of `data`; returns 0 or the errno of the failure.
int WriteAll(int fd, const char* data, std::size_t size) {
  while (size > 0) {
    const ssize_t written = ::write(fd, data, size);
    if (written < 0) {
      if (errno == EINTR) continue;
      return errno;
    }
    if (written == 0) return ENOSPC;
    data += written;
    size -= static_cast<std::size_t>(written);
  }
  return 0;
}

}  // namespace

BlockWriter::BlockWriter(int fd) : fd_(fd), thread_(&BlockWriter::Run, this) {}

BlockWriter::~BlockWriter() {
  {
    const std::lock_guard<std::mutex> lock(mutex_);
    stop_ = true;
  }
  queued_cv_.notify_all();
  thread_.join();
}

int BlockWriter::Write(std::string& block) {
  std::unique_lock<std::mutex> lock(mutex_);
  written_cv_.wait(lock, [&] { return error_ != 0 || queue_.size() < kMaxQueued; });
  if (error_ != 0) return error_;
  queue_.push_back(std::move(block));
  block.clear();
  if (!spare_.empty()) {
    block = std::move(spare_.back());
    spare_.pop_back();
  }
  lock.unlock();
  queued_cv_.notify_one();
  return 0;
}

int BlockWriter::Drain() {
  std::unique_lock<std::mutex> lock(mutex_);
  written_cv_.wait(lock, [&] { return error_ != 0 || queue_.empty(); });
  return error_;
}

void BlockWriter::Run() {
  std::unique_lock<std::mutex> lock(mutex_);
  for (;;) {
    queued_cv_.wait(lock, [&] { return stop_ || (!queue_.empty() && error_ == 0); });
    if (stop_) return;
    // The block stays first in the queue while it is written, so that Drain
    // waits for it; only this thread takes blocks off the queue.
    std::string& block = queue_.front();
    lock.unlock();
    const int error = WriteAll(fd_, block.data(), block.size());
    lock.lock();
    std::string written = std::move(queue_.front());
    queue_.pop_front();
    written.clear();
    spare_.push_back(std::move(written));
    if (error != 0) {
      error_ = error;
      queue_.clear();
    }
    written_cv_.notify_all();
  }
}

}  // namespace tuvo
