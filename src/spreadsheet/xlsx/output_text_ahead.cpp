/*
 * Converts rows to escaped GBK on a thread of its own, ahead of the caller. Produce fills a ring
 * of batches and NextRow empties it in the same order, with filled_ under the mutex telling whose
 * turn each batch is. A row is packed as its number and cell count, then for each cell its column,
 * failure index (-1 for none), byte length and bytes. CellBytes searches the current row, so it
 * needs a NextRow that returned true. Failures are stored and rethrown on the caller's thread
 * where they would have been met.
 */
#include "spreadsheet/xlsx/output_text_ahead.h"

#include <cstring>
#include <utility>

#include "engine/escaped_gbk.h"

namespace tuvo::xlsx {
namespace {

constexpr std::size_t kBatches = 4;
constexpr std::size_t kBatchBytes = 256u << 10;  // a batch ends after the row that passes this

// Copied with memcpy in both directions, since numbers follow texts of any length and so may lie
// unaligned.
void PutU32(std::string& data, std::uint32_t value) {
  char bytes[4];
  std::memcpy(bytes, &value, 4);
  data.append(bytes, 4);
}

std::uint32_t GetU32(const std::string& data, std::size_t at) {
  std::uint32_t value;
  std::memcpy(&value, data.data() + at, 4);
  return value;
}

}  // namespace

OutputTextAhead::OutputTextAhead(std::unique_ptr<SheetRowReader> reader,
                                 const CellValueContext& context,
                                 std::shared_ptr<const SharedStrings> strings)
    : reader_(std::move(reader)),
      context_(context),
      strings_(std::move(strings)),
      path_(reader_->path()),
      batches_(kBatches) {
  for (Batch& batch : batches_) batch.data.reserve(kBatchBytes + (64u << 10));
  // Started last, because Produce uses the reader and the batches at once.
  thread_ = std::thread(&OutputTextAhead::Produce, this);
}

OutputTextAhead::~OutputTextAhead() {
  {
    const std::lock_guard<std::mutex> lock(mutex_);
    // Set under the mutex so that the producer cannot miss it between testing its condition and
    // going to sleep. A batch being filled is finished first; the join waits for that.
    stop_ = true;
  }
  emptied_cv_.notify_all();
  thread_.join();
}

void OutputTextAhead::Fill(Batch& batch, SheetRow& row, std::u16string& text) {
  batch.data.clear();
  batch.failures.clear();
  batch.end = false;
  batch.error = nullptr;
  std::size_t row_start = 0;
  try {
    // Tested only between rows, so a row is never split over two batches, and one long row can
    // take a batch well past kBatchBytes.
    while (batch.data.size() < kBatchBytes) {
      row_start = batch.data.size();
      if (!reader_->NextRow(row)) {
        batch.end = true;
        break;
      }
      PutU32(batch.data, static_cast<std::uint32_t>(row.number()));
      PutU32(batch.data, static_cast<std::uint32_t>(row.filled().size()));
      for (const std::int32_t column : row.filled()) {
        PutU32(batch.data, static_cast<std::uint32_t>(column));
        std::int32_t failure = -1;
        text.clear();
        try {
          AppendCellValueText(row, *row.Find(column), column, context_, text);
        } catch (...) {
          // A failing cell does not end the row: its exception is kept and its index stored, to be
          // raised only if that cell is asked for.
          failure = static_cast<std::int32_t>(batch.failures.size());
          batch.failures.push_back(std::current_exception());
        }
        PutU32(batch.data, static_cast<std::uint32_t>(failure));
        const std::size_t length_at = batch.data.size();
        // Holds the place of the length, which is known only after the conversion. With this field
        // at 16 and two bytes of text the size becomes 22, and 22 - 16 - 4 = 2 is written back.
        PutU32(batch.data, 0);
        if (failure < 0) AppendEscapedGbk(text, batch.data);
        const auto length = static_cast<std::uint32_t>(batch.data.size() - length_at - 4);
        std::memcpy(batch.data.data() + length_at, &length, 4);
      }
    }
  } catch (...) {
    // Rows end with the last whole one; the failure comes after them.
    batch.data.resize(row_start);
    batch.error = std::current_exception();
    batch.end = true;
  }
  // Stored with the batch, so the caller sees the path that goes with the rows it is reading, not
  // that of the producer further ahead.
  batch.path = reader_->path();
}

void OutputTextAhead::Produce() {
  SheetRow row;
  std::u16string text;
  std::size_t next = 0;  // the batch filled next
  for (;;) {
    {
      std::unique_lock<std::mutex> lock(mutex_);
      emptied_cv_.wait(lock, [&] { return stop_ || filled_ < batches_.size(); });
      if (stop_) return;
    }
    // The batch is this thread's until it is counted as filled.
    Batch& batch = batches_[next];
    Fill(batch, row, text);
    {
      const std::lock_guard<std::mutex> lock(mutex_);
      // Hands the batch over: the unlock makes its contents visible to NextRow, and the producer
      // must not touch it until it is released.
      ++filled_;
    }
    filled_cv_.notify_one();
    if (batch.end) return;
    next = (next + 1) % batches_.size();
  }
}

bool OutputTextAhead::NextRow() {
  for (;;) {
    if (current_ == nullptr) {
      std::unique_lock<std::mutex> lock(mutex_);
      filled_cv_.wait(lock, [&] { return filled_ > 0; });
      current_ = &batches_[head_];
      next_row_ = 0;
      path_ = current_->path;
    }
    const std::string& data = current_->data;
    if (next_row_ < data.size()) {
      row_number_ = static_cast<std::int32_t>(GetU32(data, next_row_));
      cell_count_ = GetU32(data, next_row_ + 4);
      row_cells_ = next_row_ + 8;
      std::size_t at = row_cells_;
      // Steps over the cells to find the next row: 12 bytes of header plus the text, so a cell
      // with 3 bytes of text takes 15.
      for (std::uint32_t i = 0; i < cell_count_; ++i) at += 12 + GetU32(data, at + 8);
      next_row_ = at;
      return true;
    }
    // The last batch is never released, so a further call ends the same way again, with false or
    // the same exception.
    if (current_->end) {
      if (current_->error) std::rethrow_exception(current_->error);
      return false;
    }
    // The batch goes back to the producer below and may be overwritten from then on, so nothing
    // may point into it any longer.
    current_ = nullptr;
    {
      const std::lock_guard<std::mutex> lock(mutex_);
      head_ = (head_ + 1) % batches_.size();
      --filled_;
    }
    emptied_cv_.notify_one();
  }
}

// Appends nothing when the row has no such column. A cell that failed raises its stored exception
// on each request, leaving `bytes` as it was.
void OutputTextAhead::CellBytes(std::int32_t column, std::string& bytes) const {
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

}  // namespace tuvo::xlsx
