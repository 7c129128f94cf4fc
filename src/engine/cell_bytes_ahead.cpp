/*
 * Reads cells ahead of the caller on worker threads, escapes their text to GBK bytes and hands
 * them over in row order. The constructor deals ranges of rows to the workers in turn; each
 * worker's ring calls Fill, which calls MakeRow row by row. On the caller's side, Read lets
 * BatchOf follow the rings in the same turn and cuts one cell out of the batch. A cell that was
 * not made ahead ends this for good: Stop drops the workers, and that read and later ones go
 * straight to the sheet.
 */
#include "engine/cell_bytes_ahead.h"

#include <algorithm>

#include "engine/escaped_gbk.h"
#include "threads/thread_policy.h"

namespace tuvo {

CellBytesAhead::CellBytesAhead(Worksheet& sheet, std::int32_t first_row, std::int32_t last_row,
                               std::int32_t columns)
    : sheet_(sheet), last_row_(last_row), columns_(std::max(columns, 1)) {
  const ThreadPolicy& policy = CurrentThreadPolicy();
  range_rows_ = static_cast<std::int32_t>(
      std::clamp<std::size_t>(policy.output_batch_rows, 1, std::size_t{1} << 20));
  // Rows 4 to 1003 in ranges of 250 give 999 / 250 + 1 = 4 ranges, which caps the workers at 4. No
  // rows at all still count as one range.
  const std::int64_t ranges =
      last_row < first_row ? 1 : (std::int64_t{last_row} - first_row) / range_rows_ + 1;
  const std::size_t most = std::min<std::size_t>(std::max<std::size_t>(policy.output_workers, 1),
                                                 static_cast<std::size_t>(ranges));
  std::vector<std::unique_ptr<SheetCursor>> cursors;
  try {
    while (most > 1 && cursors.size() < most) {
      std::unique_ptr<SheetCursor> cursor = sheet.NewCursor();
      if (cursor == nullptr) break;
      cursors.push_back(std::move(cursor));
    }
  } catch (...) {
    // Cursors only make the bytes sooner: without them the sheet is read as
    // it always is, and meets its own failure, if any.
    cursors.clear();
  }
  if (cursors.size() < 2) cursors.clear();
  const std::size_t count = std::max<std::size_t>(cursors.size(), 1);
  for (std::size_t i = 0; i < count; ++i) {
    auto worker = std::make_unique<Worker>();
    if (!cursors.empty()) worker->cursor = std::move(cursors[i]);
    // With first_row 4 and ranges of 250, worker 2 starts at 504. The cap at last_row + 1 marks a
    // worker without rows, as when last_row lies before first_row.
    worker->range_first = static_cast<std::int32_t>(
        std::min<std::int64_t>(first_row + std::int64_t{range_rows_} * static_cast<std::int64_t>(i),
                               std::int64_t{last_row} + 1));
    worker->next_row = worker->range_first;
    workers_.push_back(std::move(worker));
  }
  // The rings come in a second loop because Fill, on their threads, uses workers_.size() to find a
  // worker's next range; the vector must have its final length before the first thread runs.
  for (const std::unique_ptr<Worker>& worker : workers_) {
    Worker* const w = worker.get();
    w->ring = std::make_unique<Ring<Batch>>(
        Ring<Batch>::Role::kThreadFills,
        Ring<Batch>::Batches(
            workers_.size() > 1 ? policy.output_batches_per_worker : policy.batches_per_ring,
            [&](Batch& batch) { batch.bytes.reserve(policy.output_batch_bytes + (64u << 10)); }),
        [this, w](Batch& batch, const std::stop_token& stop) { return Fill(*w, batch, stop); });
  }
}

CellBytesAhead::~CellBytesAhead() { Stop(); }

bool CellBytesAhead::Fill(Worker& worker, Batch& batch, const std::stop_token& stop) {
  const ThreadPolicy& policy = CurrentThreadPolicy();
  batch.first_row = worker.next_row;
  batch.rows = 0;
  batch.ends_range = false;
  batch.bytes.clear();
  batch.cells.clear();
  batch.failures.clear();
  const std::int32_t range_last = static_cast<std::int32_t>(
      std::min<std::int64_t>(std::int64_t{worker.range_first} + range_rows_ - 1, last_row_));
  while (worker.next_row <= range_last && !stop.stop_requested()) {
    const bool more = MakeRow(worker, batch, worker.next_row);
    ++batch.rows;
    ++worker.next_row;
    // The broken row still counts in rows: MakeRow has given each of its cells an entry, so the
    // index Read computes stays right.
    if (!more) return false;
    // Tested after a whole row, so a batch never splits a row and can pass the limit by up to one
    // row's bytes.
    if (batch.bytes.size() >= policy.output_batch_bytes) break;
  }
  if (worker.next_row > range_last) {
    batch.ends_range = true;
    // Skips the ranges of the other workers: with 4 workers and ranges of 250, a worker done with
    // rows 4 to 253 goes on at 1004. A lone worker simply gets the next range.
    const std::int64_t next =
        std::int64_t{worker.range_first} +
        std::int64_t{range_rows_} * static_cast<std::int64_t>(workers_.size());
    worker.range_first = static_cast<std::int32_t>(std::min<std::int64_t>(next, last_row_ + 1LL));
    worker.next_row = worker.range_first;
  }
  return worker.next_row <= last_row_ && !stop.stop_requested();
}

bool CellBytesAhead::MakeRow(Worker& worker, Batch& batch, std::int32_t row) {
  const auto end = [&] { return static_cast<std::uint32_t>(batch.bytes.size()); };
  for (std::int32_t column = 1; column <= columns_; ++column) {
    try {
      if (worker.cursor != nullptr) {
        worker.cursor->ReadCellText(row, column, worker.text);
      } else {
        sheet_.ReadCellText(row, column, worker.text);
      }
      if (!worker.text.empty()) AppendEscapedGbk(worker.text, batch.bytes);
      batch.cells.push_back(end());
      continue;
    } catch (const SpreadsheetError& error) {
      // A cell's value fails alone; anything else may fail every cell after
      // it too, which the run then reads itself.
      if (error.code() == SpreadsheetFailure::kCellValue) {
        batch.failures.emplace_back(batch.cells.size(), std::current_exception());
        batch.cells.push_back(kFailed | end());
        continue;
      }
      if (worker.cursor == nullptr) {
        batch.failures.emplace_back(batch.cells.size(), std::current_exception());
        batch.cells.push_back(kFailed | end());
        // Steps past the failed cell, which has its entry already, so that the loop below marks
        // just the cells after it.
        ++column;
      }
    } catch (...) {
      if (worker.cursor == nullptr) {
        batch.failures.emplace_back(batch.cells.size(), std::current_exception());
        batch.cells.push_back(kFailed | end());
        ++column;
      }
    }
    // A cursor's failure is not the sheet's: the run reads the cell there.
    for (; column <= columns_; ++column) batch.cells.push_back(kNotMade | end());
    return false;
  }
  return true;
}

const CellBytesAhead::Batch* CellBytesAhead::BatchOf(std::int32_t row) {
  for (;;) {
    Ring<Batch>& ring = *workers_[taking_]->ring;
    if (current_ == nullptr) {
      current_ = ring.Take();  // the threads raise nothing: failures are the cells'
      if (current_ == nullptr) return nullptr;
    }
    if (row < current_->first_row) return nullptr;
    if (row < current_->first_row + current_->rows) return current_;
    // ends_range is read and current_ cleared before Give, since the worker's thread may refill
    // the batch once it is handed back.
    const bool next_worker = current_->ends_range;
    current_ = nullptr;
    ring.Give();
    if (next_worker) taking_ = (taking_ + 1) % workers_.size();
  }
}

void CellBytesAhead::Read(std::int32_t row, std::int32_t column, std::string& bytes) {
  if (!workers_.empty() && column >= 1 && column <= columns_) {
    if (const Batch* batch = BatchOf(row)) {
      // With 3 columns, the second cell of a batch's third row is entry 2 * 3 + 1 = 7; its bytes
      // run from the end held in entry 6 to its own.
      const std::size_t index =
          static_cast<std::size_t>(row - batch->first_row) * static_cast<std::size_t>(columns_) +
          static_cast<std::size_t>(column - 1);
      const std::uint32_t cell = batch->cells[index];
      if ((cell & (kFailed | kNotMade)) == 0) {
        const std::uint32_t start = index == 0 ? 0 : batch->cells[index - 1] & kEnd;
        bytes.assign(batch->bytes, start, cell - start);
        return;
      }
      if ((cell & kFailed) != 0) {
        for (const auto& [at, failure] : batch->failures) {
          if (at == index) std::rethrow_exception(failure);
        }
      }
    }
  }
  Stop();
  ReadDirectly(row, column, bytes);
}

void CellBytesAhead::Stop() {
  // current_ points into a ring's batch, so it must not outlive the workers.
  current_ = nullptr;
  workers_.clear();  // each ring stops its thread before its cursor goes
}

void CellBytesAhead::ReadDirectly(std::int32_t row, std::int32_t column, std::string& bytes) {
  sheet_.ReadCellText(row, column, read_text_);
  bytes.clear();
  AppendEscapedGbk(read_text_, bytes);
}

}  // namespace tuvo
