#include "spreadsheet/xlsx/sheet_count_ahead.h"

#include <utility>

namespace tuvo::xlsx {

SheetCountAhead::SheetCountAhead(std::shared_ptr<const ZipPackage> package, SheetSource source,
                                 ReadPath path)
    : package_(std::move(package)), source_(std::move(source)), path_(path) {
  thread_ = std::thread([this] {
    try {
      used_ = CountAndKeepRows(source_, path_, log_, &cancel_);
    } catch (...) {
      error_ = std::current_exception();
    }
  });
}

SheetCountAhead::~SheetCountAhead() {
  cancel_.store(true, std::memory_order_relaxed);
  if (thread_.joinable()) thread_.join();
}

UsedRows SheetCountAhead::Take(ReadPath& path, std::unique_ptr<RowLog>& log) {
  thread_.join();
  if (error_) std::rethrow_exception(error_);
  path = path_;
  log = std::move(log_);
  return used_;
}

}  // namespace tuvo::xlsx
