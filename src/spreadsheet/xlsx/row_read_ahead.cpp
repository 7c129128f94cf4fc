#include "spreadsheet/xlsx/row_read_ahead.h"

#include <utility>

namespace tuvo::xlsx {
namespace {

constexpr std::size_t kBatches = 4;
constexpr std::size_t kRowsPerBatch = 256;

}  // namespace

std::vector<RowReadAhead::Batch> RowReadAhead::MakeBatches() {
  std::vector<Batch> batches(kBatches);
  for (Batch& batch : batches) batch.rows.resize(kRowsPerBatch);
  return batches;
}

RowReadAhead::RowReadAhead(std::unique_ptr<SheetStream> stream)
    : stream_(std::move(stream)),
      ring_(MakeBatches(), [this](Batch& batch) { return Fill(batch); }) {}

bool RowReadAhead::Fill(Batch& batch) {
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
  return !batch.end;
}

bool RowReadAhead::NextRow(SheetRow& row) {
  for (;;) {
    if (current_ == nullptr) {
      current_ = &ring_.Take();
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
    ring_.Release();
  }
}

}  // namespace tuvo::xlsx
