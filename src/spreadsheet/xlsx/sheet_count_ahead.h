// The active sheet counted (and its rows kept) on a thread of its own while
// the workbook's shared strings are read as it opens, so that the two large
// parts are read at once. Only the timing changes: the sheet takes the count,
// or the failure counting met, when it is first read, as if it counted then;
// a workbook that fails to open stops the count unseen. A ring of one batch
// (threads/ring.h) carries the result and the failure.
#pragma once

#include <memory>
#include <string>

#include "spreadsheet/xlsx/counted_sheet.h"
#include "spreadsheet/zip/zip_package.h"
#include "threads/ring.h"

namespace tuvo::xlsx {

class SheetCountAhead {
 public:
  // Starts counting `source` (whose package `package` is, and whose styles
  // must outlive this object).
  SheetCountAhead(std::shared_ptr<const zip::ZipPackage> package, SheetSource source,
                  ReadPath path);
  // Stops the count (at its next row) and waits for the thread.
  ~SheetCountAhead() = default;
  SheetCountAhead(const SheetCountAhead&) = delete;
  SheetCountAhead& operator=(const SheetCountAhead&) = delete;

  const std::string& part() const { return source_.part; }

  // Waits for the count and hands it over; raises what counting raised.
  CountedSheet Take();

 private:
  std::shared_ptr<const zip::ZipPackage> package_;  // outlives the thread
  SheetSource source_;
  ReadPath path_;
  Ring<CountedSheet> ring_;  // last: its thread starts once everything else is set up
};

}  // namespace tuvo::xlsx
