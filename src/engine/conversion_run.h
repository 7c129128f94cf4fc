// One conversion run: the frame that every conversion shares, and the steps
// that the three document writers take from it (ReadCellText, the progress
// rule, the cell-text path, AbortConversion and the common ending). The run
// has one path for both modes: what differs is its sink (run_sink.h), chosen
// once: a conversion's writes the document, a check's records findings.
//
// Ways out of a run and the output file after each:
//   output path cannot name a     trace + fault      untouched                -1
//     file (a device name, a      message; the workbook is not read
//     forbidden character)
//   title names no template       warning            untouched   Close, Quit  -1
//   header wrong                  warning            untouched   Close, Quit  -1
//   no invoice rows (too few)     warning            untouched   Close, Quit  -1
//   a writer's check fails        the writer's       as before   Close, Quit  -1
//   document completed            none               replaced    Close, Quit  count
//   spreadsheet fault, any other  trace + fault      as before                -1
//     exception                   message
//   output file cannot be         trace + fault      as before                -1
//     created, is the workbook,   message
//     read-only or held open by
//     another program
//   output file cannot be         trace + fault      as before                -1
//     written or put in place     message
// "as before": the document is written into a new file that replaces the
// output file only when complete, so an existing file keeps its bytes and
// permissions and none appears where there was none (where the output is
// written in place, see output_file.h, it is emptied instead).
// Every warning is raised as its cause (causes.h) and carries the cause's
// stable code and its detail in the interface's language (ui_port.h). The
// detail of a warning about the workbook's content (all but the title and too
// few rows) ends by saying how many more problems the workbook holds, when it
// holds more: the run counts them with a check of its own (below) before it
// shows the warning.
// On the fault paths the spreadsheet objects are released without Close or Quit.
//
// A check (RunMode::kCheck) takes the same steps and writes nothing: no
// output file is opened, created or touched on any way out. It records every
// problem and goes on; each problem is a warning (ShowWarning), each piece of
// advice a ShowAdvice. Its ways out:
//   title names no template       warning                       Close, Quit  -1
//   too few rows                  warning                       Close, Quit  -1
//   header wrong                  a warning per wrong column, or one for an
//                                 inserted, deleted or swapped column; the
//                                 rows are still checked
//   a writer's check fails        its warning; the run goes on with the next
//   a cell holds an error value   value or row, and ends         Close, Quit  -1
//   empty rows                    one finding for each run of them: a problem
//                                 where a conversion stops on them (the first
//                                 data row, every row of kind 3), else advice
//   every row checked, no warning advice only (ShowAdvice)       Close, Quit  count
//   spreadsheet fault, any other  trace + fault message, saying that the
//     exception                   check stopped there                        -1
// The count is the documents a conversion would write.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "engine/causes.h"
#include "engine/document_totals.h"
#include "engine/findings_sink.h"
#include "engine/invoice_kind.h"
#include "engine/run_sink.h"
#include "engine/spreadsheet_port.h"
#include "engine/ui_port.h"

namespace tuvo {

enum class RunMode {
  kConvert,  // write the document
  kCheck,    // write nothing; report every problem, and advice, instead of stopping at the first
};

class ConversionRun : private FindingsReport {
 public:
  ConversionRun(const std::string& excel_path, const std::string& xml_path, UserInterface& ui,
                const SpreadsheetFactory& spreadsheet, RunMode mode = RunMode::kConvert);
  ConversionRun(const ConversionRun&) = delete;
  ConversionRun& operator=(const ConversionRun&) = delete;
  ~ConversionRun();

  // The whole run, every way out included: the document count, or -1.
  std::int32_t Execute();
  // After a conversion that returned a count: what its document adds up to,
  // summed as it was written. Null for a check.
  const DocumentTotals* totals() const { return sink_->totals(); }

  // --- Steps the writers share ---

  // R: the row count of the active sheet's used range.
  std::int32_t row_count() const { return row_count_; }
  std::int32_t document_count() const { return document_count_; }
  void CountDocument() { ++document_count_; }

  // At the start of data row `row`, before any of its cells is read: when
  // `row` is a multiple of S = R / 10 + 1, sets the progress step to 1 and
  // steps once. A check then reads the whole row once, gives the findings of
  // the row as a whole (empty rows, invoice_advice.h) and serves the writer's
  // reads of the row from what it read.
  void StartRow(std::int32_t row);

  // The text of cell (row, column), both from 1, as read (not escaped).
  void ReadCellText(std::int32_t row, std::int32_t column, std::u16string& text);
  // Whether cell (row, column) is empty; raises as reading its text does.
  bool IsCellEmpty(std::int32_t row, std::int32_t column);

  // The cell-text path of cell (row, column): read, EscapeXml, convert to GBK,
  // test against the column's limit. True when the value may be written (by
  // WriteElement). False after the over-long warning and AbortConversion: the
  // writer then returns -1. A check warns, gives the value's advice
  // (invoice_advice.h) and returns true.
  bool PrepareCellValue(std::int32_t row, int column);

  // Writes one line; a line end follows. A check writes nothing.
  void WriteLine(std::string_view text) { sink_->WriteLine(text); }
  // Writes the element line of the value prepared last: before, value, after.
  void WriteElement(const ElementTags& tags) { sink_->WriteElement(value_column_, tags, value_); }
  // Overwrites `bytes` at `offset` of the document (output_file.h).
  void OverwriteAt(std::uint64_t offset, std::string_view bytes) {
    sink_->OverwriteAt(offset, bytes);
  }

  // Shows the name warning for data row `row`, whose name cell `name_column`
  // is empty. `other_column` is the cell whose being filled made the row
  // faulty (0: every row needs a name). A conversion then performs
  // AbortConversion and this returns false: the writer returns -1; where the
  // row and those after it are wholly empty, the warning says so. A check
  // returns true: the writer goes on with the next row (a wholly empty row is
  // left to the finding on its run of empty rows).
  bool NameMissing(std::int32_t row, int name_column, int other_column);

  // After the writer's last line: completes and closes the output file, sets
  // the progress position to 10 and takes the common ending (Close, Quit).
  // Returns the document count (a check that warned: -1).
  std::int32_t FinishDocument();

 private:
  std::int32_t Run();
  // Reads the header row into masterplate_, and the cell right of it (a check
  // takes an error value in a header cell as one problem and goes on).
  std::u16string ReadHeaderRow(const TemplateLayout& layout);
  // What the check's sink finds (findings_sink.h), worded and shown.
  void CellHoldsError(std::int32_t row, int column, const std::string& found) override;
  void EmptyRows(std::int32_t from, std::int32_t to) override;
  void Advise(std::int32_t row, Advice piece) override;
  // The problems a check of the workbook finds beside the one being shown.
  int OtherProblems();
  // Sets the warning's count of OtherProblems and ends its detail with it.
  void AddOtherProblems(Warning& warning);
  // Shows `warning`, ending its detail with OtherProblems in a conversion.
  void ShowProblem(Warning warning, bool count_others);
  std::int32_t WriteDocument();
  // After a problem in a data row: true when the run goes on (a check); a
  // conversion takes AbortConversion and returns false.
  bool GoesOnAfterProblem();
  std::int32_t AbortConversion();
  // Shows the warning of `cause`: its first line with `row`, `column` and
  // `limit`, and its detail with `facts`.
  void Warn(Cause cause, DetailFacts facts, std::int32_t row = 0, int column = 0, int limit = 0);
  void ApplyProgressRule(std::int32_t row);
  // The detail of `cause`: `facts` with the run's file, sheet and output,
  // and whether an existing output file is kept.
  std::string DetailOf(Cause cause, DetailFacts facts) const;
  // The header text of `column` in the recognised template.
  std::string HeaderText(int column) const;
  // Closes the workbook without saving, quits the application, releases both.
  void CloseAndQuit();
  void ReleaseReferences() noexcept;
  // Traces `trace`, shows the fault message of `cause` with its detail.
  std::int32_t FaultPath(Cause cause, DetailFacts facts, const std::string& trace);
  std::int32_t SpreadsheetFault(const SpreadsheetError& error);
  std::int32_t OutputFault(const OutputFileError& error);

  const std::string& excel_path_;
  const std::string& xml_path_;
  UserInterface& ui_;
  const SpreadsheetFactory& spreadsheet_;
  std::int32_t warnings_ = 0;  // warnings shown
  // The cell being read, named when reading it fails.
  CellPlace reading_;
  // Where the cells come from and the document goes: the mode's sink.
  std::unique_ptr<RunSink> sink_;

  std::unique_ptr<SpreadsheetApplication> application_;
  std::unique_ptr<Workbook> workbook_;
  std::unique_ptr<Worksheet> worksheet_;

  InvoiceKind kind_ = InvoiceKind::kVatInvoice;
  bool recognised_ = false;             // kind_ was taken from the title
  std::int32_t row_count_ = 0;          // R
  std::int32_t progress_interval_ = 1;  // S
  std::int32_t document_count_ = 0;
  Masterplate masterplate_;
  std::string sheet_name_;

  std::string value_;     // temp: the current cell's text (s1) after EscapeXml, in GBK
  int value_column_ = 0;  // the column of value_
};

}  // namespace tuvo
