// The cells of a large sheet as the output file takes them (escaped GBK),
// made ahead on a thread of their own: while the engine writes the rows of
// one batch, a reader's row maker reads the rows after it and each cell's
// bytes, or the failure reading it gives, are made ready. A batch is one
// buffer, written front to back and read front to back, so the bytes pass
// between the cores as a stream (rows scattered over many small buffers would
// cost a cache miss on every one). Rows reach the caller in order; a cell's
// failure is raised when that cell is read, a failure of the rows themselves
// after every row before it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "spreadsheet/batch_ring.h"

namespace tuvo {

class OutputRowsAhead {
 public:
  // Where a row maker puts one row: its number, then each cell holding a
  // value, as its text or as the failure reading it gave.
  class RowWriter {
   public:
    void StartRow(std::int32_t number);
    void Text(std::int32_t column, std::u16string_view text);
    void Failure(std::int32_t column, std::exception_ptr failure);

   private:
    friend class OutputRowsAhead;
    std::string* data_ = nullptr;
    std::vector<std::exception_ptr>* failures_ = nullptr;
    std::size_t row_ = 0;  // offset of the row being made
  };
  // Makes the next row holding a value into the writer; false after the
  // last. May raise a failure of the rows. Runs on the thread.
  using RowMaker = std::function<bool(RowWriter&)>;

  explicit OutputRowsAhead(RowMaker make_row);
  // Stops the thread once the batch it is making is done.
  ~OutputRowsAhead() = default;
  OutputRowsAhead(const OutputRowsAhead&) = delete;
  OutputRowsAhead& operator=(const OutputRowsAhead&) = delete;

  // Moves to the next row; false after the last. Raises a failure of the rows.
  bool NextRow();
  // The current row's number.
  std::int32_t row_number() const { return row_number_; }
  // The bytes of the cell in `column` of the current row, written into
  // `bytes` (nothing for a cell without a value). Raises the cell's failure.
  void CellBytes(std::int32_t column, std::string& bytes) const;

 private:
  struct Batch {
    // Rows one after another: the row number and cell count, then for each
    // cell its column, failure (an index into failures, or -1), byte count
    // and bytes; all numbers 4 bytes in the machine's order.
    std::string data;
    std::vector<std::exception_ptr> failures;
    bool end = false;  // the rows ended (or failed: error) after these
    std::exception_ptr error;
  };
  static std::vector<Batch> MakeBatches();
  // Fills `batch` with rows; false after the last.
  bool Fill(Batch& batch);

  RowMaker make_row_;
  Batch* current_ = nullptr;   // the batch being read
  std::size_t next_row_ = 0;   // offset in current_->data of the row after the current one
  std::size_t row_cells_ = 0;  // offset of the current row's first cell
  std::uint32_t cell_count_ = 0;
  std::int32_t row_number_ = 0;
  BatchRing<Batch> ring_;  // last: its thread starts once everything else is set up
};

// Cells read by row and column from rows made ahead, forward as the run reads
// them; a row before the ones passed starts the rows again from the top.
class OutputRowsCursor {
 public:
  // `start` starts making the rows from the top.
  using Start = std::function<std::unique_ptr<OutputRowsAhead>()>;
  explicit OutputRowsCursor(Start start) : start_(std::move(start)) {}

  // The bytes of cell (row, column) written into `bytes` (nothing for a cell
  // without a value). Raises the cell's failure, or the rows' failure.
  void CellBytes(std::int32_t row, std::int32_t column, std::string& bytes);
  // Stops the thread; the rows start again from the top when next read.
  void Stop() { ahead_.reset(); }

 private:
  Start start_;
  std::unique_ptr<OutputRowsAhead> ahead_;
  bool valid_ = false;      // ahead_ holds a row
  bool at_end_ = false;     // the rows have all been passed
  std::int32_t floor_ = 0;  // every row up to this one has been passed
};

}  // namespace tuvo
