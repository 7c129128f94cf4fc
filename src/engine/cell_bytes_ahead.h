// The output bytes (escaped GBK, escaped_gbk.h) of a conversion's next rows,
// made on a thread of their own: while the run writes the elements of one
// row, the thread reads the cells of the rows after it through the
// spreadsheet port and escapes them. A batch of rows is one buffer written
// front to back and read front to back, so the bytes pass between the cores
// as a stream. The thread reads every cell of the rows in row order, so each
// cell's bytes, or the failure reading it gave, are the ones the port gives
// when the run reads that cell itself; a failure other than a cell's value
// ends the rows made ahead at that cell.
#pragma once

#include <cstdint>
#include <exception>
#include <memory>
#include <stop_token>
#include <string>
#include <utility>
#include <vector>

#include "engine/spreadsheet_port.h"
#include "threads/ring.h"

namespace tuvo {

class CellBytesAhead {
 public:
  // Starts reading cells (first_row..last_row, 1..columns) of `sheet`, which
  // nothing else reads until Stop or the destructor.
  CellBytesAhead(Worksheet& sheet, std::int32_t first_row, std::int32_t last_row,
                 std::int32_t columns);
  // Stops the thread once the batch it is making is done.
  ~CellBytesAhead() = default;
  CellBytesAhead(const CellBytesAhead&) = delete;
  CellBytesAhead& operator=(const CellBytesAhead&) = delete;

  // The bytes of cell (row, column) written into `bytes` (replacing them;
  // empty for an empty cell); raises the failure reading its text gives.
  // Rows are read forward: a cell not made ahead (an earlier row, a column or
  // row outside those asked for, past a failure) stops the thread, and it and
  // every cell after it are read from the sheet here.
  void Read(std::int32_t row, std::int32_t column, std::string& bytes);

  // Stops the thread, so that the caller may read the sheet itself; later
  // reads come from the sheet.
  void Stop();

 private:
  // Each cell of a batch is one number: the end of its bytes in
  // Batch::bytes (they start where the cell before ends), with a flag for a
  // cell whose read failed (its failure in Batch::failures) or that was not
  // read (after a failure that ends the rows).
  static constexpr std::uint32_t kFailed = 1u << 31;
  static constexpr std::uint32_t kNotMade = 1u << 30;
  static constexpr std::uint32_t kEnd = kNotMade - 1;
  struct Batch {
    std::int32_t first_row = 0;
    std::int32_t rows = 0;
    std::string bytes;
    std::vector<std::uint32_t> cells;  // rows × columns, row by row
    std::vector<std::pair<std::size_t, std::exception_ptr>> failures;  // by cell index
  };
  // On the thread: the next rows into `batch`; false after the last.
  bool Fill(Batch& batch, const std::stop_token& stop);
  // On the thread: one row's cells; false when a failure ended the rows.
  bool MakeRow(Batch& batch, std::int32_t row);
  // Waits for the batch holding `row`; null when it was not made.
  const Batch* BatchOf(std::int32_t row);
  void ReadDirectly(std::int32_t row, std::int32_t column, std::string& bytes);

  Worksheet& sheet_;
  const std::int32_t last_row_;
  const std::int32_t columns_;
  std::int32_t next_row_;              // the thread's next row
  std::u16string text_;                // the thread's text
  std::u16string read_text_;           // the caller's text, when it reads directly
  const Batch* current_ = nullptr;     // the batch being read
  std::unique_ptr<Ring<Batch>> ring_;  // null once stopped
};

}  // namespace tuvo
