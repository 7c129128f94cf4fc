// A conversion's sink (run_sink.h): the document written into the output file
// (output_file.h), each value's bytes read through the port or, for a long
// sheet, made ahead on a thread (cell_bytes_ahead.h), and the document's
// totals summed as its values are written (document_totals.h).
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "engine/cell_bytes_ahead.h"
#include "engine/document_totals.h"
#include "engine/output_file.h"
#include "engine/run_sink.h"

namespace tuvo {

class DocumentSink final : public RunSink {
 public:
  // The document that will replace `xml_path`, made from the workbook at
  // `excel_path` (both as output_file.h takes them).
  DocumentSink(const std::string& xml_path, const std::string& excel_path);
  ~DocumentSink() override;

  bool StopsAtFirstProblem() const override { return true; }
  void BeforeReading() override;
  void Start(Worksheet& sheet, const TemplateLayout& layout, std::int32_t row_count) override;
  void StartRow(std::int32_t) override {}

  bool IsCellEmpty(std::int32_t row, int column) override;
  bool ReadValue(std::int32_t row, int column, std::string& bytes) override;
  void AdviseOnValue(std::int32_t, int) override {}

  void WriteLine(std::string_view text) override { out_file_.WriteLine(text); }
  void WriteElement(int column, const ElementTags& tags, std::string_view value) override {
    out_file_.WriteLine(tags.before, value, tags.after);
    totals_->Take(column, value);
  }
  void OverwriteAt(std::uint64_t offset, std::string_view bytes) override {
    out_file_.OverwriteAt(offset, bytes);
  }

  bool LeavesToEmptyRows(std::int32_t) const override { return false; }
  std::int32_t EmptyRowsEnd(std::int32_t row) override;

  void Finish() override { out_file_.Complete(); }
  void Discard() noexcept override { out_file_.Discard(); }
  void StopReadingAhead() noexcept override { ahead_.reset(); }

  const OutputFile* output() const override { return &out_file_; }
  const DocumentTotals* totals() const override { return totals_ ? &totals_->totals() : nullptr; }

 private:
  // The bytes of cell (row, column): made ahead on a thread for a long sheet,
  // else read and escaped here.
  void ReadBytes(std::int32_t row, int column, std::string& bytes);
  bool RowIsEmpty(std::int32_t row);

  const std::string& xml_path_;
  const std::string& excel_path_;
  Worksheet* sheet_ = nullptr;
  int columns_ = 0;
  std::int32_t row_count_ = 0;
  // A long sheet: the data rows' output bytes made ahead on a thread that
  // reads the sheet (dropped before it).
  std::unique_ptr<CellBytesAhead> ahead_;
  bool ahead_started_ = false;
  std::u16string text_;  // a cell's text, read here
  std::string flag_;     // a flag cell's bytes: only its emptiness counts
  std::optional<RunningTotals> totals_;
  OutputFile out_file_;
};

}  // namespace tuvo
