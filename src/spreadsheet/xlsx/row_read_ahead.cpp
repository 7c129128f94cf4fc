#include "spreadsheet/xlsx/row_read_ahead.h"

#include <utility>

namespace tuvo::xlsx {
namespace {

constexpr std::size_t kBatches = 4;
constexpr std::size_t kRowsPerBatch = 256;

}  // namespace

RowReadAhead::RowReadAhead(std::unique_ptr<SheetStream> stream)
    : stream_(std::move(stream)), batches_(kBatches) {
  for (Batch& batch : batches_) batch.rows.resize(kRowsPerBatch);
  thread_ = std::thread(&RowReadAhead::Produce, this);
}

RowReadAhead::~RowReadAhead() {
  {
    const std::lock_guard<std::mutex> lock(mutex_);
    stop_ = true;
  }
  emptied_cv_.notify_all();
  thread_.join();
}

void RowReadAhead::Produce() {
  std::size_t next = 0;  // the batch filled next
  for (;;) {
    {
      std::unique_lock<std::mutex> lock(mutex_);
      emptied_cv_.wait(lock, [&] { return stop_ || filled_ < batches_.size(); });
      if (stop_) return;
    }
    // The batch is this thread's until it is counted as filled.
    Batch& batch = batches_[next];
    batch.count = 0;
    batch.end = false;
    batch.error = nullptr;
    try {
      while (batch.count < batch.rows.size()) {
        if (!stream_->NextRow(batch.rows[batch.count])) {
          batch.end = true;
          break;
        }
        ++batch.count;
      }
    } catch (...) {
      batch.error = std::current_exception();
      batch.end = true;
    }
    {
      const std::lock_guard<std::mutex> lock(mutex_);
      ++filled_;
    }
    filled_cv_.notify_one();
    if (batch.end) return;
    next = (next + 1) % batches_.size();
  }
}

bool RowReadAhead::NextRow(SheetRow& row) {
  for (;;) {
    if (current_ == nullptr) {
      std::unique_lock<std::mutex> lock(mutex_);
      filled_cv_.wait(lock, [&] { return filled_ > 0; });
      current_ = &batches_[head_];
      next_row_ = 0;
    }
    if (next_row_ < current_->count) {
      std::swap(row, current_->rows[next_row_++]);
      return true;
    }
    if (current_->end) {
      if (current_->error) std::rethrow_exception(current_->error);
      return false;
    }
    current_ = nullptr;
    {
      const std::lock_guard<std::mutex> lock(mutex_);
      head_ = (head_ + 1) % batches_.size();
      --filled_;
    }
    emptied_cv_.notify_one();
  }
}

}  // namespace tuvo::xlsx
