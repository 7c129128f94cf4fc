// A check's sink (run_sink.h): writes nothing. It reads each data row whole
// when the row starts, serves the writer's reads of the row from what it read,
// and hands what it finds to the run, which words and shows it: a cell holding
// an error value (the first time the writer asks for it), each run of wholly
// empty rows, the advice on the rows and on the values (invoice_advice.h).
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "engine/invoice_advice.h"
#include "engine/run_sink.h"

namespace tuvo {

// What a check's sink finds, handed to the run.
class FindingsReport {
 public:
  // Cell (row, column) holds an error value; `found` is its text ("#N/A"), a
  // formula that could not be computed ("=VLOOKUP(...)") or empty.
  virtual void CellHoldsError(std::int32_t row, int column, const std::string& found) = 0;
  // Data rows `from` to `to` are wholly empty.
  virtual void EmptyRows(std::int32_t from, std::int32_t to) = 0;
  // A piece of advice on data row `row`.
  virtual void Advise(std::int32_t row, Advice piece) = 0;

 protected:
  ~FindingsReport() = default;
};

class FindingsSink final : public RunSink {
 public:
  // Reports to `report`; sets `reading` to each cell before reading it.
  FindingsSink(FindingsReport& report, CellPlace& reading);

  bool StopsAtFirstProblem() const override { return false; }
  void BeforeReading() override {}
  void Start(Worksheet& sheet, const TemplateLayout& layout, std::int32_t row_count) override;
  // Reads the whole row once and gives the findings of the row as a whole.
  void StartRow(std::int32_t row) override;

  bool IsCellEmpty(std::int32_t row, int column) override {
    return CheckedText(row, column).empty();
  }
  bool ReadValue(std::int32_t row, int column, std::string& bytes) override;
  void AdviseOnValue(std::int32_t row, int column) override;

  // A check writes nothing.
  void WriteLine(std::string_view) override {}
  void WriteElement(int, const ElementTags&, std::string_view) override {}
  void OverwriteAt(std::uint64_t, std::string_view) override {}

  bool LeavesToEmptyRows(std::int32_t row) const override { return row == row_read_ && row_empty_; }
  std::int32_t EmptyRowsEnd(std::int32_t) override { return 0; }

  // Reports the run of empty rows the sheet ends with.
  void Finish() override { EndEmptyRows(); }
  void Discard() noexcept override {}
  void StopReadingAhead() noexcept override {}

  const OutputFile* output() const override { return nullptr; }
  const DocumentTotals* totals() const override { return nullptr; }

 private:
  // The text of cell (row, column) of the row StartRow read; a cell holding
  // an error value is reported the first time it is asked for and reads as
  // its error text. Other cells are read from the sheet.
  const std::u16string& CheckedText(std::int32_t row, int column);
  // Whether (row, column) is a cell of the row StartRow read.
  bool InRowRead(std::int32_t row, int column) const {
    return row == row_read_ && column >= 1 && column <= layout_->columns;
  }
  // Reports the empty rows from empty_from_ to empty_to_, if any.
  void EndEmptyRows();

  FindingsReport& report_;
  CellPlace& reading_;
  Worksheet* sheet_ = nullptr;
  const TemplateLayout* layout_ = nullptr;
  std::unique_ptr<InvoiceAdvice> advice_;
  std::u16string text_;  // the text of the cell read last
  // The row StartRow read. For each column, its text, whether the workbook
  // holds a number there, and whether it holds an error value (reported
  // once: kErrorShown).
  enum class CellState : std::uint8_t { kRead, kError, kErrorShown };
  std::int32_t row_read_ = 0;
  bool row_empty_ = false;
  Masterplate row_texts_;
  std::array<bool, kMasterplateSize> row_numbers_{};
  std::array<CellState, kMasterplateSize> row_states_{};
  std::array<std::string, kMasterplateSize> row_errors_;  // the error value's text
  // The run of wholly empty rows not yet reported (0: none).
  std::int32_t empty_from_ = 0;
  std::int32_t empty_to_ = 0;
};

}  // namespace tuvo
