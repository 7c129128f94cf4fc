#include "spreadsheet/xlsx/sheet_reader.h"

namespace tuvo::xlsx {

UsedRows ScanUsedRows(const SheetSource& source, ReadPath& path) {
  if (path == ReadPath::kFast) {
    try {
      SheetStream scan(source, SheetStream::Mode::kUsedRows, ReadPath::kFast);
      return scan.ScanUsedRows();
    } catch (...) {
      // Whatever went wrong, the reference path says what it is, or reads on.
      path = ReadPath::kReference;
      CountReferenceReread();
    }
  }
  SheetStream scan(source, SheetStream::Mode::kUsedRows, ReadPath::kReference);
  return scan.ScanUsedRows();
}

SheetRowReader::SheetRowReader(const SheetSource& source, ReadPath path)
    : source_(source), path_(path) {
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
  stream_ = std::make_unique<SheetStream>(source_, SheetStream::Mode::kValues, ReadPath::kReference);
}

bool SheetRowReader::NextRow(SheetRow& row) {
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
