#include "spreadsheet/xlsx/sheet_reader.h"

#include "engine/spreadsheet_port.h"

namespace tuvo::xlsx {
namespace {

// Whether the fast path stopped because the sheet itself is broken there: the
// scanner hands over the events expat would up to that place, so the
// reference path would stop there too with the same description, and the
// sheet is not read again for it.
bool IsSheetFailure(const SpreadsheetError& e) {
  return e.code() == SpreadsheetFailure::kCorrupt || e.code() == SpreadsheetFailure::kNotAWorksheet;
}

}  // namespace

UsedRows ScanUsedRows(const SheetSource& source, ReadPath& path) {
  if (path == ReadPath::kFast) {
    try {
      SheetStream scan(source, SheetStream::Mode::kUsedRows, ReadPath::kFast);
      return scan.ScanUsedRows();
    } catch (const SpreadsheetError& e) {
      if (IsSheetFailure(e)) throw;
      path = ReadPath::kReference;
      CountReferenceReread();
    } catch (...) {
      // Whatever went wrong, the reference path says what it is, or reads on.
      path = ReadPath::kReference;
      CountReferenceReread();
    }
  }
  SheetStream scan(source, SheetStream::Mode::kUsedRows, ReadPath::kReference);
  return scan.ScanUsedRows();
}

UsedRows CountAndKeepRows(const SheetSource& source, ReadPath& path, std::unique_ptr<RowLog>& log,
                          const std::atomic<bool>* cancel) {
  const auto cancelled = [cancel] {
    return cancel != nullptr && cancel->load(std::memory_order_relaxed);
  };
  log.reset();
  if (path == ReadPath::kFast) {
    try {
      auto kept =
          std::make_unique<RowLog>(static_cast<std::size_t>(source.limits.kept_rows_memory_bytes));
      auto stream =
          std::make_unique<SheetStream>(source, SheetStream::Mode::kValues, ReadPath::kFast);
      SheetRow row;
      UsedRows used;
      if (stream->reads_ahead()) {
        // A large part: parsed on a thread of its own while rows are kept here.
        RowReadAhead ahead(std::move(stream));
        while (ahead.NextRow(row)) {
          if (cancelled()) return UsedRows{};
          kept->Append(row);
        }
        used = ahead.stream().used();
      } else {
        while (stream->NextRow(row)) {
          if (cancelled()) return UsedRows{};
          kept->Append(row);
        }
        used = stream->used();
      }
      kept->Finish();
      log = std::move(kept);
      return used;
    } catch (const FastPathFailure&) {
      // The reference path says what is wrong, or counts.
      path = ReadPath::kReference;
      CountReferenceReread();
    } catch (const SpreadsheetError& e) {
      // A row too large (which counting alone never reports) is counted
      // again without keeping rows.
      if (IsSheetFailure(e)) throw;
    } catch (...) {
      // Counting alone says what went wrong, or counts.
    }
  }
  return ScanUsedRows(source, path);
}

SheetRowReader::SheetRowReader(const SheetSource& source, ReadPath path, RowLog* log)
    : source_(source), path_(path) {
  if (path_ == ReadPath::kFast && log != nullptr) {
    log_ = log;
    log_->Rewind();
    return;
  }
  if (path_ == ReadPath::kFast) {
    try {
      auto stream =
          std::make_unique<SheetStream>(source_, SheetStream::Mode::kValues, ReadPath::kFast);
      if (stream->reads_ahead()) {
        ahead_ = std::make_unique<RowReadAhead>(std::move(stream));
      } else {
        stream_ = std::move(stream);
      }
      return;
    } catch (...) {
      path_ = ReadPath::kReference;
      CountReferenceReread();
    }
  }
  StartReference();
}

void SheetRowReader::StartReference() {
  path_ = ReadPath::kReference;
  ahead_.reset();  // the fast path's threads stop before the reference path reads
  stream_.reset();
  stream_ =
      std::make_unique<SheetStream>(source_, SheetStream::Mode::kValues, ReadPath::kReference);
}

bool SheetRowReader::NextRow(SheetRow& row) {
  if (log_ != nullptr) {
    try {
      const bool more = log_->Next(row);
      if (more) handed_over_ = row.number();
      return more;
    } catch (...) {
      log_ = nullptr;
      CountReferenceReread();
      StartReference();
    }
  }
  if (path_ == ReadPath::kFast) {
    try {
      const bool more = ahead_ ? ahead_->NextRow(row) : stream_->NextRow(row);
      if (more) handed_over_ = row.number();
      return more;
    } catch (...) {
      CountReferenceReread();
      StartReference();
    }
  }
  for (;;) {
    if (!stream_->NextRow(row)) return false;
    if (row.number() > handed_over_) {
      handed_over_ = row.number();
      return true;
    }
  }
}

}  // namespace tuvo::xlsx
