#include "spreadsheet/xlsx/counted_sheet.h"

#include "engine/spreadsheet_port.h"
#include "spreadsheet/xlsx/row_read_ahead.h"

namespace tuvo::xlsx {
namespace {

// Whether a failure is the sheet's own (a broken part, not a worksheet),
// which counting alone meets as well.
bool IsSheetFailure(const SpreadsheetError& e) {
  return e.code() == SpreadsheetFailure::kCorrupt || e.code() == SpreadsheetFailure::kNotAWorksheet;
}

// Moves the rows of `stream` into `kept` until they end or `stop` is
// requested (false then); the stream's count once they end.
template <typename Rows>
bool KeepRows(Rows& rows, RowLog& kept, const std::stop_token& stop) {
  SheetRow row;
  while (rows.NextRow(row)) {
    if (stop.stop_requested()) return false;
    kept.Append(row);
  }
  return true;
}

CountedSheet CountAndKeepOnPath(const SheetSource& source, ReadPath path,
                                const std::stop_token& stop) {
  CountedSheet sheet;
  sheet.rows =
      std::make_unique<RowLog>(static_cast<std::size_t>(source.limits.kept_rows_memory_bytes));
  auto stream = std::make_unique<SheetStream>(source, SheetStream::Mode::kValues, path);
  try {
    if (stream->reads_ahead()) {
      // A large part: parsed on a thread of its own while rows are kept here.
      RowReadAhead ahead(std::move(stream));
      if (!KeepRows(ahead, *sheet.rows, stop)) return {};
      sheet.used = ahead.stream().used();
    } else {
      if (!KeepRows(*stream, *sheet.rows, stop)) return {};
      sheet.used = stream->used();
    }
  } catch (const SpreadsheetError& e) {
    if (IsSheetFailure(e)) throw;
    // Met by keeping alone: raised when the rows are read up to it.
    SheetStream count(source, SheetStream::Mode::kUsedRows, path);
    sheet.used = count.ScanUsedRows();
    sheet.rows->FinishWithFailure(std::current_exception());
    return sheet;
  }
  sheet.rows->Finish();
  return sheet;
}

}  // namespace

CountedSheet CountAndKeepRows(const SheetSource& source, ReadPath path,
                              const std::stop_token& stop) {
  return ReadFastOrReference(
      path, [&] { return CountAndKeepOnPath(source, ReadPath::kFast, stop); },
      [&] { return CountAndKeepOnPath(source, ReadPath::kReference, stop); });
}

}  // namespace tuvo::xlsx
