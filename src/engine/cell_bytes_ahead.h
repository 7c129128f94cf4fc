// The output bytes (escaped GBK, escaped_gbk.h) of a conversion's next rows,
// made on threads of their own: while the run writes the elements of one
// row, the threads read the cells of the rows after it through the
// spreadsheet port and escape them. A batch of rows is one buffer written
// front to back and read front to back, so the bytes pass between the cores
// as a stream.
//
// Where the sheet gives cursors (SheetCursor), several threads make the
// bytes, each through a cursor of its own: the rows from the first are cut
// into ranges of thread_policy.h's output_batch_rows, and thread i makes
// ranges i, i + n, i + 2n, ... (a range passing output_batch_bytes handed
// over in several batches); the run takes the batches in row order. A cell's
// bytes are the ones its text on the sheet gives, and a cell's failure
// (kCellValue) is the one the sheet gives; any other failure a cursor meets
// ends that thread's rows there, and the run reads that cell and every cell
// after it on the sheet itself, meeting the sheet's own failure.
//
// Where it does not, one thread reads the sheet itself, every cell of the
// rows in row order, so each cell's bytes, or the failure reading it gave,
// are the ones the port gives when the run reads that cell itself; a
// failure other than a cell's value ends the rows made ahead at that cell.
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
  // nothing else reads until Stop or the destructor (but for cursors of it).
  CellBytesAhead(Worksheet& sheet, std::int32_t first_row, std::int32_t last_row,
                 std::int32_t columns);
  // Stops the threads once the batches they are making are done.
  ~CellBytesAhead();
  CellBytesAhead(const CellBytesAhead&) = delete;
  CellBytesAhead& operator=(const CellBytesAhead&) = delete;

  // The bytes of cell (row, column) written into `bytes` (replacing them;
  // empty for an empty cell); raises the failure reading its text gives.
  // Rows are read forward: a cell not made ahead (an earlier row, a column or
  // row outside those asked for, past a failure) stops the threads, and it
  // and every cell after it are read from the sheet here.
  void Read(std::int32_t row, std::int32_t column, std::string& bytes);

  // Stops the threads, so that the caller may read the sheet itself; later
  // reads come from the sheet.
  void Stop();

  // How many threads make the bytes (0 once stopped).
  std::size_t threads() const { return workers_.size(); }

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
    bool ends_range = false;  // the next batch is the next thread's
    std::string bytes;
    std::vector<std::uint32_t> cells;  // rows × columns, row by row
    std::vector<std::pair<std::size_t, std::exception_ptr>> failures;  // by cell index
  };
  // One thread and the rows it makes.
  struct Worker {
    std::unique_ptr<SheetCursor> cursor;  // null: it reads the sheet itself
    std::int32_t range_first = 0;         // the first row of the range it makes
    std::int32_t next_row = 0;            // its next row
    std::u16string text;
    std::unique_ptr<Ring<Batch>> ring;  // last: stopped first
  };
  // On a worker's thread: its next rows into `batch`; false after the last.
  bool Fill(Worker& worker, Batch& batch, const std::stop_token& stop);
  // On a worker's thread: one row's cells; false when a failure ended the rows.
  bool MakeRow(Worker& worker, Batch& batch, std::int32_t row);
  // Waits for the batch holding `row`; null when it was not made.
  const Batch* BatchOf(std::int32_t row);
  void ReadDirectly(std::int32_t row, std::int32_t column, std::string& bytes);

  Worksheet& sheet_;
  const std::int32_t last_row_;
  const std::int32_t columns_;
  std::int32_t range_rows_ = 1;                   // rows to a range
  std::u16string read_text_;                      // the caller's text, when it reads directly
  const Batch* current_ = nullptr;                // the batch being read
  std::size_t taking_ = 0;                        // the worker whose batches are read
  std::vector<std::unique_ptr<Worker>> workers_;  // empty once stopped
};

}  // namespace tuvo
