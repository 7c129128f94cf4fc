/*
 * Passes rows parsed on the ring's thread to the caller in batches, swapping buffers instead of
 * copying them. Fill runs on that thread and drives the stream, while NextRow runs on the caller's
 * and touches just the batch it has taken.
 */
#include "spreadsheet/xlsx/row_read_ahead.h"

#include <algorithm>
#include <utility>

#include "threads/thread_policy.h"

namespace tuvo::xlsx {

RowReadAhead::RowReadAhead(std::unique_ptr<SheetStream> stream)
    : stream_(std::move(stream)),
      ring_(Ring<Batch>::Role::kThreadFills,
            Ring<Batch>::Batches(CurrentThreadPolicy().batches_per_ring,
                                 [](Batch& batch) {
                                   // At least one row: with an empty batch Fill would return true
                                   // without reading, and the stream would never end.
                                   batch.rows.resize(std::max<std::size_t>(
                                       CurrentThreadPolicy().rows_per_batch, 1));
                                 }),
            [this](Batch& batch, const std::stop_token&) { return Fill(batch); }) {}

bool RowReadAhead::Fill(Batch& batch) {
  // Rows read before a failure stay counted in the batch for the caller.
  batch.count = 0;
  while (batch.count < batch.rows.size()) {
    if (!stream_->NextRow(batch.rows[batch.count])) return false;
    ++batch.count;
  }
  return true;
}

bool RowReadAhead::NextRow(SheetRow& row) {
  for (;;) {
    if (current_ == nullptr) {
      current_ = ring_.Take();
      if (current_ == nullptr) return false;
      next_row_ = 0;
    }
    if (next_row_ < current_->count) {
      std::swap(row, current_->rows[next_row_++]);
      return true;
    }
    // Cleared before Give, after which the batch may be filled again.
    current_ = nullptr;
    ring_.Give();
  }
}

}  // namespace tuvo::xlsx
