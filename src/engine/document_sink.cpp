#include "engine/document_sink.h"

#include <optional>

#include "engine/escaped_gbk.h"
#include "threads/thread_policy.h"

namespace tuvo {

DocumentSink::DocumentSink(const std::string& xml_path, const std::string& excel_path)
    : xml_path_(xml_path), excel_path_(excel_path) {}

DocumentSink::~DocumentSink() = default;

void DocumentSink::BeforeReading() {
  // An output path that cannot name a file is refused before the workbook is read.
  if (std::optional<OutputFileError> problem = platform::NameProblemOf(xml_path_)) throw *problem;
}

void DocumentSink::Start(Worksheet& sheet, const TemplateLayout& layout, std::int32_t row_count) {
  sheet_ = &sheet;
  columns_ = layout.columns;
  row_count_ = row_count;
  totals_.emplace(layout);
  out_file_.Open(xml_path_, excel_path_);
}

bool DocumentSink::IsCellEmpty(std::int32_t row, int column) {
  // Escaped GBK is empty exactly when the text is; reading it so lets the
  // bytes made ahead serve every read of a data row.
  ReadBytes(row, column, flag_);
  return flag_.empty();
}

bool DocumentSink::ReadValue(std::int32_t row, int column, std::string& bytes) {
  ReadBytes(row, column, bytes);
  return true;
}

void DocumentSink::ReadBytes(std::int32_t row, int column, std::string& bytes) {
  if (ahead_ == nullptr && !ahead_started_) {
    // A long sheet has the rows from the first data row asked for on made
    // ahead; the rest of the sheet is read here.
    ahead_started_ = true;
    if (row_count_ >= CurrentThreadPolicy().output_ahead_from_rows) {
      ahead_ = std::make_unique<CellBytesAhead>(*sheet_, row, row_count_, columns_);
    }
  }
  if (ahead_ != nullptr) {
    ahead_->Read(row, column, bytes);
    return;
  }
  sheet_->ReadCellText(row, column, text_);
  bytes.clear();
  AppendEscapedGbk(text_, bytes);
}

bool DocumentSink::RowIsEmpty(std::int32_t row) {
  for (int column = 1; column <= columns_; ++column) {
    sheet_->ReadCellText(row, column, text_);
    if (!text_.empty()) return false;
  }
  return true;
}

std::int32_t DocumentSink::EmptyRowsEnd(std::int32_t row) {
  ahead_.reset();  // the rest of the sheet is read here, once
  try {
    if (!RowIsEmpty(row)) return 0;
    std::int32_t last = row;
    while (last < row_count_ && RowIsEmpty(last + 1)) ++last;
    return last;
  } catch (const SpreadsheetError&) {
    return 0;  // a cell that cannot be read is not empty
  }
}

}  // namespace tuvo
