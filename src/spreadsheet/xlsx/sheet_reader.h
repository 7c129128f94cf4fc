// A worksheet read on the fast path, falling back to the reference path
// (libzip and expat) at the fast path's first failure, so that every count,
// row and failure is the one the reference path gives.
//
// - ScanUsedRows reads the whole part on the fast path; should anything fail,
//   it reads the part again on the reference path, whose result or failure
//   stands. A sheet broken in itself (rows out of order, a bad reference)
//   fails at once: the reference path would fail at the same place alike.
// - CountAndKeepRows also keeps the rows it read on the fast path (row_log.h),
//   so that the conversion reads them back instead of the part.
// - SheetRowReader hands over rows from those kept, or from the fast path
//   (parsed on a thread of their own when the part is large); at the first
//   failure it reads the part again on the reference path from the top,
//   passes the rows already handed over, and goes on from there.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>

#include "spreadsheet/xlsx/fast_path.h"
#include "spreadsheet/xlsx/row_log.h"
#include "spreadsheet/xlsx/row_read_ahead.h"
#include "spreadsheet/xlsx/sheet_row.h"
#include "spreadsheet/xlsx/sheet_stream.h"

namespace tuvo::xlsx {

// The used rows of the sheet. `path` becomes kReference when the fast path
// failed, so that later reads of the sheet go straight to the reference path.
UsedRows ScanUsedRows(const SheetSource& source, ReadPath& path);

// The same, and on the fast path the rows holding values are kept in `log`
// as they are counted, for a SheetRowReader to read instead of the part.
// Should the fast path fail in any other way (a row too large, which counting
// alone never reports, included), `log` stays empty and the count is
// ScanUsedRows's.
// Once `cancel` (when given) is set, it stops at the next row with nothing
// counted or kept.
UsedRows CountAndKeepRows(const SheetSource& source, ReadPath& path, std::unique_ptr<RowLog>& log,
                          const std::atomic<bool>* cancel = nullptr);

class SheetRowReader {
 public:
  // On the fast path with `log` (rows kept while counting), reads the log.
  SheetRowReader(const SheetSource& source, ReadPath path, RowLog* log = nullptr);

  // As SheetStream::NextRow: the next row holding a value, false at the end.
  bool NextRow(SheetRow& row);

  // kReference once the fast path has failed.
  ReadPath path() const { return path_; }

 private:
  void StartReference();

  SheetSource source_;
  ReadPath path_;
  std::unique_ptr<SheetStream> stream_;
  std::unique_ptr<RowReadAhead> ahead_;  // owns the fast stream when it reads ahead
  RowLog* log_ = nullptr;                // the rows kept while counting, when read from there
  std::int32_t handed_over_ = 0;         // the last row handed over
};

}  // namespace tuvo::xlsx
