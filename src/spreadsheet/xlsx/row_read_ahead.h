// The rows of a large worksheet read ahead on a thread of their own: while
// the caller keeps one batch of rows, the next batches are being parsed on
// the other core (and inflated on a third thread, read_ahead.h). Rows reach
// the caller in order, and a failure of the stream reaches it only after
// every row before the failure (threads/ring.h).
#pragma once

#include <cstddef>
#include <memory>
#include <vector>

#include "spreadsheet/xlsx/sheet_row.h"
#include "spreadsheet/xlsx/sheet_stream.h"
#include "threads/ring.h"

namespace tuvo::xlsx {

class RowReadAhead {
 public:
  explicit RowReadAhead(std::unique_ptr<SheetStream> stream);
  RowReadAhead(const RowReadAhead&) = delete;
  RowReadAhead& operator=(const RowReadAhead&) = delete;

  // As SheetStream::NextRow; `row` is swapped with the row read ahead, so no
  // text is copied.
  bool NextRow(SheetRow& row);

  // The stream; what it counted may be read once NextRow has returned false.
  const SheetStream& stream() const { return *stream_; }

 private:
  struct Batch {
    std::vector<SheetRow> rows;
    std::size_t count = 0;  // rows filled
  };
  // Fills `batch` with rows; false after the last.
  bool Fill(Batch& batch);

  std::unique_ptr<SheetStream> stream_;
  Batch* current_ = nullptr;  // the batch being read
  std::size_t next_row_ = 0;
  Ring<Batch> ring_;  // last: its thread starts once everything else is set up
};

}  // namespace tuvo::xlsx
