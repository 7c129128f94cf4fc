// The cells of a large sheet as the output file takes them (escaped GBK),
// made ahead on a thread of their own: while the engine writes the rows of
// one batch, the rows after it are read back from the rows kept while
// counting, and each cell's bytes, or the failure reading it gives, are made
// ready. A batch is one buffer, written front to back and read front to back,
// so the bytes pass between the cores as a stream (rows scattered over many
// small buffers would cost a cache miss on every one). Rows reach the caller
// in order; a cell's failure is raised when that cell is read, a failure of
// the rows themselves after every row before it.
#pragma once

#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <exception>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "spreadsheet/xlsx/cell_value.h"
#include "spreadsheet/xlsx/sheet_reader.h"

namespace tuvo::xlsx {

class OutputTextAhead {
 public:
  // `context` (and what it points to) must outlive this object; `strings`
  // keeps the shared strings it points to alive meanwhile.
  OutputTextAhead(std::unique_ptr<SheetRowReader> reader, const CellValueContext& context,
                  std::shared_ptr<const SharedStrings> strings);
  // Stops the thread once the batch it is making is done.
  ~OutputTextAhead();
  OutputTextAhead(const OutputTextAhead&) = delete;
  OutputTextAhead& operator=(const OutputTextAhead&) = delete;

  // Moves to the next row holding a value; false after the last. Raises a
  // failure of the rows (the same as SheetRowReader::NextRow).
  bool NextRow();
  // The current row's number.
  std::int32_t row_number() const { return row_number_; }
  // The bytes of the cell in `column` of the current row, written into
  // `bytes` (nothing for a cell without a value). Raises the cell's failure.
  void CellBytes(std::int32_t column, std::string& bytes) const;

  // The reader's path after the rows handed over so far.
  ReadPath path() const { return path_; }

 private:
  struct Batch {
    // Rows one after another: the row number and cell count, then for each
    // cell its column, failure (an index into failures, or -1), byte count
    // and bytes; all numbers 4 bytes in the machine's order.
    std::string data;
    std::vector<std::exception_ptr> failures;
    bool end = false;  // the rows ended (or failed: error) after these
    std::exception_ptr error;
    ReadPath path = ReadPath::kFast;  // the reader's path after these rows
  };
  void Produce();
  void Fill(Batch& batch, SheetRow& row, std::u16string& text);

  std::unique_ptr<SheetRowReader> reader_;
  CellValueContext context_;
  std::shared_ptr<const SharedStrings> strings_;
  ReadPath path_;
  std::vector<Batch> batches_;  // a ring: filled_ batches from head_ on wait for the caller

  std::mutex mutex_;
  std::condition_variable filled_cv_;
  std::condition_variable emptied_cv_;
  std::size_t head_ = 0;
  std::size_t filled_ = 0;
  bool stop_ = false;

  Batch* current_ = nullptr;   // the batch being read
  std::size_t next_row_ = 0;   // offset in current_->data of the row after the current one
  std::size_t row_cells_ = 0;  // offset of the current row's first cell
  std::uint32_t cell_count_ = 0;
  std::int32_t row_number_ = 0;
  std::thread thread_;  // last: started once everything else is set up
};

}  // namespace tuvo::xlsx
