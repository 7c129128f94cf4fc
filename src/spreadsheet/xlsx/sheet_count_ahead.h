// The active sheet counted (and its rows kept) on a thread of its own while
// the workbook's shared strings are read as it opens, so that the two large
// parts are read at once. Only the timing changes: the sheet takes the count,
// or the failure counting met, when its used range is first asked for, as if
// it counted then; a workbook that fails to open stops the count unseen.
#pragma once

#include <atomic>
#include <exception>
#include <memory>
#include <string>
#include <thread>

#include "spreadsheet/xlsx/row_log.h"
#include "spreadsheet/xlsx/sheet_reader.h"
#include "spreadsheet/xlsx/sheet_stream.h"
#include "spreadsheet/xlsx/zip_package.h"

namespace tuvo::xlsx {

class SheetCountAhead {
 public:
  // Starts counting `source` (whose package `package` is, and whose styles
  // must outlive this object) on `path`.
  SheetCountAhead(std::shared_ptr<const ZipPackage> package, SheetSource source, ReadPath path);
  // Stops the count (at its next row) and waits for the thread.
  ~SheetCountAhead();
  SheetCountAhead(const SheetCountAhead&) = delete;
  SheetCountAhead& operator=(const SheetCountAhead&) = delete;

  const std::string& part() const { return source_.part; }

  // Waits for the count and hands it over with the path it ended on and the
  // rows it kept; raises what counting raised.
  UsedRows Take(ReadPath& path, std::unique_ptr<RowLog>& log);

 private:
  std::shared_ptr<const ZipPackage> package_;  // outlives the thread
  SheetSource source_;
  ReadPath path_;
  std::atomic<bool> cancel_{false};
  UsedRows used_;
  std::unique_ptr<RowLog> log_;
  std::exception_ptr error_;
  std::thread thread_;  // last: started once everything else is set up
};

}  // namespace tuvo::xlsx
