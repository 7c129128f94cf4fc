/*
 * Packs rows into byte buffers ahead of their use and hands them back one at a time. Fill writes
 * batches, ring_ passes them on, and NextRow and CellBytes read them in place. A row is its number
 * and cell count, then for each cell its column, failure index, byte length and bytes, the numbers
 * being 32 bits in the machine's own order. OutputRowsCursor turns this forward-only flow into
 * lookups by row and column, starting again for a row already passed.
 */
#include "spreadsheet/output_rows_ahead.h"

#include <cstring>
#include <utility>

#include "engine/escaped_gbk.h"

namespace tuvo {
namespace {

constexpr std::size_t kBatches = 4;
constexpr std::size_t kBatchBytes = 256u << 10;  // a batch ends after the row that passes this

void PutU32(std::string& data, std::uint32_t value) {
  char bytes[4];
  std::memcpy(bytes, &value, 4);
  data.append(bytes, 4);
}

void SetU32(std::string& data, std::size_t at, std::uint32_t value) {
  std::memcpy(data.data() + at, &value, 4);
}

std::uint32_t GetU32(const std::string& data, std::size_t at) {
  std::uint32_t value;
  std::memcpy(&value, data.data() + at, 4);
  return value;
}

}  // namespace

void OutputRowsAhead::RowWriter::StartRow(std::int32_t number) {
  // An offset and not a pointer, since appending may move the buffer.
  row_ = data_->size();
  PutU32(*data_, static_cast<std::uint32_t>(number));
  PutU32(*data_, 0);  // cells, counted as they come
}

void OutputRowsAhead::RowWriter::Text(std::int32_t column, std::u16string_view text) {
  // Column, no failure and a length to be set: one append.
  std::uint32_t head[3] = {static_cast<std::uint32_t>(column), static_cast<std::uint32_t>(-1), 0};
  data_->append(reinterpret_cast<const char*>(head), sizeof head);
  const std::size_t length_at = data_->size() - 4;
  AppendEscapedGbk(text, *data_);
  // The length is known only after encoding, so it is filled in afterwards: 6 bytes of output
  // leave the size at length_at + 10, which gives 6.
  SetU32(*data_, length_at, static_cast<std::uint32_t>(data_->size() - length_at - 4));
  SetU32(*data_, row_ + 4, GetU32(*data_, row_ + 4) + 1);
}

// Keeps the exception beside the data and stores its index in the cell. It is thrown only if that
// cell is read.
void OutputRowsAhead::RowWriter::Failure(std::int32_t column, std::exception_ptr failure) {
  PutU32(*data_, static_cast<std::uint32_t>(column));
  PutU32(*data_, static_cast<std::uint32_t>(failures_->size()));
  PutU32(*data_, 0);
  failures_->push_back(std::move(failure));
  SetU32(*data_, row_ + 4, GetU32(*data_, row_ + 4) + 1);
}

std::vector<OutputRowsAhead::Batch> OutputRowsAhead::MakeBatches() {
  std::vector<Batch> batches(kBatches);
  // The extra 64 KiB leaves room for the row that passes the limit, so the buffer seldom has to
  // grow.
  for (Batch& batch : batches) batch.data.reserve(kBatchBytes + (64u << 10));
  return batches;
}

OutputRowsAhead::OutputRowsAhead(RowMaker make_row)
    : make_row_(std::move(make_row)),
      ring_(MakeBatches(), [this](Batch& batch) { return Fill(batch); }) {}

bool OutputRowsAhead::Fill(Batch& batch) {
  batch.data.clear();
  batch.failures.clear();
  batch.end = false;
  batch.error = nullptr;
  RowWriter writer;
  writer.data_ = &batch.data;
  writer.failures_ = &batch.failures;
  std::size_t row_start = 0;
  try {
    while (batch.data.size() < kBatchBytes) {
      row_start = batch.data.size();
      if (!make_row_(writer)) {
        // Drops anything the row maker wrote before it reported the end.
        batch.data.resize(row_start);
        batch.end = true;
        break;
      }
    }
  } catch (...) {
    // Rows end with the last whole one; the failure comes after them.
    batch.data.resize(row_start);
    batch.error = std::current_exception();
    batch.end = true;
  }
  return !batch.end;
}

bool OutputRowsAhead::NextRow() {
  for (;;) {
    if (current_ == nullptr) {
      current_ = &ring_.Take();
      next_row_ = 0;
    }
    const std::string& data = current_->data;
    if (next_row_ < data.size()) {
      row_number_ = static_cast<std::int32_t>(GetU32(data, next_row_));
      cell_count_ = GetU32(data, next_row_ + 4);
      row_cells_ = next_row_ + 8;
      std::size_t at = row_cells_;
      // Steps over the cells to find the next row: two cells of 3 and 5 bytes make a row of 8 + 15
      // + 17 = 40 bytes.
      for (std::uint32_t i = 0; i < cell_count_; ++i) at += 12 + GetU32(data, at + 8);
      next_row_ = at;
      return true;
    }
    // Looked at only when the batch's rows are used up, so rows made before a failure are still
    // delivered. The batch is kept, and a further call ends the same way.
    if (current_->end) {
      if (current_->error) std::rethrow_exception(current_->error);
      return false;
    }
    // Forgotten before the release, because the buffer may then be filled again.
    current_ = nullptr;
    ring_.Release();
  }
}

// Needs a row from NextRow. Appends nothing when the column is absent, and throws the stored
// failure when the cell has one.
void OutputRowsAhead::CellBytes(std::int32_t column, std::string& bytes) const {
  const std::string& data = current_->data;
  std::size_t at = row_cells_;
  for (std::uint32_t i = 0; i < cell_count_; ++i) {
    const std::uint32_t length = GetU32(data, at + 8);
    if (static_cast<std::int32_t>(GetU32(data, at)) == column) {
      const auto failure = static_cast<std::int32_t>(GetU32(data, at + 4));
      if (failure >= 0) {
        std::rethrow_exception(current_->failures[static_cast<std::size_t>(failure)]);
      }
      bytes.append(data, at + 12, length);
      return;
    }
    at += 12 + length;
  }
}

void OutputRowsCursor::CellBytes(std::int32_t row, std::int32_t column, std::string& bytes) {
  // floor_ is the last row passed over. With row 4 passed and row 7 current, a request for 5 finds
  // nothing without a restart, while one for 3 starts again.
  if (ahead_ == nullptr || row <= floor_) {
    ahead_.reset();  // the old thread stops before the new one starts
    ahead_ = start_();
    floor_ = 0;
    valid_ = false;
    at_end_ = false;
  }
  while (!at_end_ && (!valid_ || ahead_->row_number() < row)) {
    if (valid_) floor_ = ahead_->row_number();
    try {
      valid_ = ahead_->NextRow();
    } catch (...) {
      // The rows fail again at the same place when next read.
      ahead_.reset();
      valid_ = false;
      throw;
    }
    if (!valid_) at_end_ = true;
  }
  if (valid_ && ahead_->row_number() == row) ahead_->CellBytes(column, bytes);
}

}  // namespace tuvo
