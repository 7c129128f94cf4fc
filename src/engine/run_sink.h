// Where a run's steps take the cells they read and put the lines the writer
// writes: one run, two sinks, chosen once by the run's mode.
//   - a conversion's sink (document_sink.h) reads each value's output bytes
//     (made ahead on a thread for a long sheet), writes the document into the
//     output file, sums its totals as it goes, and stops at the first problem,
//     dropping the document;
//   - a check's sink (findings_sink.h) reads each data row whole, hands the
//     findings on the rows and values to the run, writes nothing, and goes on
//     after every problem.
// The writers (invoice_kind.h) call the run's steps (conversion_run.h), which
// call the sink; no step asks which mode it is in.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "engine/document_totals.h"
#include "engine/invoice_kind.h"
#include "engine/output_file.h"
#include "engine/spreadsheet_port.h"

namespace tuvo {

// The cell being read, named when reading it fails.
struct CellPlace {
  std::int32_t row = 0;
  std::int32_t column = 0;
};

class RunSink {
 public:
  virtual ~RunSink() = default;

  // True for a conversion, which stops at its first problem in the workbook
  // (and counts the others with a check of its own, conversion_run.h); false
  // for a check, which shows each problem and goes on.
  virtual bool StopsAtFirstProblem() const = 0;
  // Before the workbook is opened; raises OutputFileError for an output path
  // that cannot name a file.
  virtual void BeforeReading() = 0;
  // The template of `sheet` is recognised and its data rows follow (up to
  // row `row_count`); raises OutputFileError when the output cannot be opened.
  virtual void Start(Worksheet& sheet, const TemplateLayout& layout, std::int32_t row_count) = 0;
  // At the start of data row `row`, before the writer reads any of its cells.
  virtual void StartRow(std::int32_t row) = 0;

  // Whether cell (row, column) is empty; raises as reading its text does.
  virtual bool IsCellEmpty(std::int32_t row, int column) = 0;
  // The value of cell (row, column) as the document takes it (escaped GBK)
  // into `bytes`. False when the cell holds an error value that a check has
  // shown as a problem (`bytes` then empty); a conversion raises instead.
  virtual bool ReadValue(std::int32_t row, int column, std::string& bytes) = 0;
  // After the value read last passed its column's limit (or failed it in a
  // check): a check's advice on it.
  virtual void AdviseOnValue(std::int32_t row, int column) = 0;

  // One line of the document; a line end follows.
  virtual void WriteLine(std::string_view text) = 0;
  // The element line of the value of `column`: before, value, after.
  virtual void WriteElement(int column, const ElementTags& tags, std::string_view value) = 0;
  // Overwrites `bytes` at `offset` of the document (output_file.h).
  virtual void OverwriteAt(std::uint64_t offset, std::string_view bytes) = 0;

  // True when data row `row`, which names no buyer, is told of with its run
  // of wholly empty rows instead (a check).
  virtual bool LeavesToEmptyRows(std::int32_t row) const = 0;
  // The last row of the run of wholly empty rows that starts at `row` (a
  // conversion reads the rest of the sheet for it); 0 when `row` holds
  // anything, or when it is not looked for (a check).
  virtual std::int32_t EmptyRowsEnd(std::int32_t row) = 0;

  // After the writer's last line: the document completed (raises
  // OutputFileError when it cannot be), or a check's last findings.
  virtual void Finish() = 0;
  // Drops the document: the output file stays as it was. Never raises.
  virtual void Discard() noexcept = 0;
  // Stops reading the sheet on another thread (before it is released, or read
  // by someone else). Never raises.
  virtual void StopReadingAhead() noexcept = 0;

  // The output file being written; null for a check.
  virtual const OutputFile* output() const = 0;
  // The totals of the document written so far; null for a check.
  virtual const DocumentTotals* totals() const = 0;
};

}  // namespace tuvo
