// The rows of a large worksheet read ahead on a thread of their own: while
// the caller converts one batch of rows, the next batches are being parsed
// on the other core (and inflated on a third thread, read_ahead.h). Rows
// reach the caller in order, and a failure of the stream reaches it only
// after every row before the failure.
#pragma once

#include <condition_variable>
#include <cstddef>
#include <exception>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "spreadsheet/xlsx/sheet_row.h"
#include "spreadsheet/xlsx/sheet_stream.h"

namespace tuvo::xlsx {

class RowReadAhead {
 public:
  explicit RowReadAhead(std::unique_ptr<SheetStream> stream);
  // Stops the thread once the row it is parsing is done.
  ~RowReadAhead();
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
    bool end = false;       // the stream ended (or failed: error) after them
    std::exception_ptr error;
  };
  void Produce();

  std::unique_ptr<SheetStream> stream_;
  std::vector<Batch> batches_;  // a ring: filled_ batches from head_ on wait for the caller

  std::mutex mutex_;
  std::condition_variable filled_cv_;
  std::condition_variable emptied_cv_;
  std::size_t head_ = 0;
  std::size_t filled_ = 0;
  bool stop_ = false;

  Batch* current_ = nullptr;  // the batch being read
  std::size_t next_row_ = 0;
  std::thread thread_;  // last: started once everything else is set up
};

}  // namespace tuvo::xlsx
