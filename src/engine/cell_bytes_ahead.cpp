#include "engine/cell_bytes_ahead.h"

#include <algorithm>

#include "engine/escaped_gbk.h"
#include "threads/thread_policy.h"

namespace tuvo {

CellBytesAhead::CellBytesAhead(Worksheet& sheet, std::int32_t first_row, std::int32_t last_row,
                               std::int32_t columns)
    : sheet_(sheet), last_row_(last_row), columns_(std::max(columns, 1)), next_row_(first_row) {
  const ThreadPolicy& policy = CurrentThreadPolicy();
  ring_ = std::make_unique<Ring<Batch>>(
      Ring<Batch>::Role::kThreadFills,
      Ring<Batch>::Batches(
          policy.batches_per_ring,
          [&](Batch& batch) { batch.bytes.reserve(policy.output_batch_bytes + (64u << 10)); }),
      [this](Batch& batch, const std::stop_token& stop) { return Fill(batch, stop); });
}

bool CellBytesAhead::Fill(Batch& batch, const std::stop_token& stop) {
  const ThreadPolicy& policy = CurrentThreadPolicy();
  batch.first_row = next_row_;
  batch.rows = 0;
  batch.bytes.clear();
  batch.cells.clear();
  batch.failures.clear();
  while (next_row_ <= last_row_ && !stop.stop_requested()) {
    const bool more = MakeRow(batch, next_row_);
    ++batch.rows;
    ++next_row_;
    if (!more) return false;
    if (batch.bytes.size() >= policy.output_batch_bytes ||
        static_cast<std::size_t>(batch.rows) >= policy.output_batch_rows) {
      break;
    }
  }
  return next_row_ <= last_row_ && !stop.stop_requested();
}

bool CellBytesAhead::MakeRow(Batch& batch, std::int32_t row) {
  const auto end = [&] { return static_cast<std::uint32_t>(batch.bytes.size()); };
  for (std::int32_t column = 1; column <= columns_; ++column) {
    try {
      sheet_.ReadCellText(row, column, text_);
      if (!text_.empty()) AppendEscapedGbk(text_, batch.bytes);
      batch.cells.push_back(end());
      continue;
    } catch (const SpreadsheetError& error) {
      batch.failures.emplace_back(batch.cells.size(), std::current_exception());
      batch.cells.push_back(kFailed | end());
      // A cell's value fails alone; anything else may fail every cell after
      // it too, which the run then reads itself.
      if (error.code() == SpreadsheetFailure::kCellValue) continue;
    } catch (...) {
      batch.failures.emplace_back(batch.cells.size(), std::current_exception());
      batch.cells.push_back(kFailed | end());
    }
    for (++column; column <= columns_; ++column) batch.cells.push_back(kNotMade | end());
    return false;
  }
  return true;
}

const CellBytesAhead::Batch* CellBytesAhead::BatchOf(std::int32_t row) {
  for (;;) {
    if (current_ == nullptr) {
      current_ = ring_->Take();  // the thread raises nothing: failures are the cells'
      if (current_ == nullptr) return nullptr;
    }
    if (row < current_->first_row) return nullptr;
    if (row < current_->first_row + current_->rows) return current_;
    current_ = nullptr;
    ring_->Give();
  }
}

void CellBytesAhead::Read(std::int32_t row, std::int32_t column, std::string& bytes) {
  if (ring_ != nullptr && column >= 1 && column <= columns_) {
    if (const Batch* batch = BatchOf(row)) {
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
  current_ = nullptr;
  ring_.reset();
}

void CellBytesAhead::ReadDirectly(std::int32_t row, std::int32_t column, std::string& bytes) {
  sheet_.ReadCellText(row, column, read_text_);
  bytes.clear();
  AppendEscapedGbk(read_text_, bytes);
}

}  // namespace tuvo
