// One conversion run: the frame that every conversion shares, and the steps
// that the three document writers take from it (ReadCellText, the progress
// rule, the cell-text path, AbortConversion and the common ending).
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

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "engine/causes.h"
#include "engine/invoice_advice.h"
#include "engine/invoice_kind.h"
#include "engine/output_file.h"
#include "engine/spreadsheet_port.h"
#include "engine/ui_port.h"

namespace tuvo {

class CellBytesAhead;

enum class RunMode {
  kConvert,  // write the document
  kCheck,    // write nothing; report every problem, and advice, instead of stopping at the first
};

class ConversionRun {
 public:
  ConversionRun(const std::string& excel_path, const std::string& xml_path, UserInterface& ui,
                const SpreadsheetFactory& spreadsheet, RunMode mode = RunMode::kConvert);
  ConversionRun(const ConversionRun&) = delete;
  ConversionRun& operator=(const ConversionRun&) = delete;
  ~ConversionRun();

  // The whole run, every way out included: the document count, or -1.
  std::int32_t Execute();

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
  void WriteLine(std::string_view text) {
    if (mode_ == RunMode::kConvert) out_file_.WriteLine(text);
  }
  // Writes the element line of the value prepared last: before, value, after.
  void WriteElement(const ElementTags& tags);
  // Overwrites `bytes` at `offset` of the document (output_file.h).
  void OverwriteAt(std::uint64_t offset, std::string_view bytes);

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
  // A check: the text of cell (row, column) of the row StartRow read; a
  // cell holding an error value is shown as a problem the first time it is
  // asked for and reads as its error text.
  const std::u16string& CheckedText(std::int32_t row, int column);
  // A check: the finding on the empty rows from empty_from_ to empty_to_.
  void EndEmptyRows();
  // The last row of the run of wholly empty rows that starts at `row`, read
  // from the sheet; 0 when `row` holds anything.
  std::int32_t EmptyRowsEnd(std::int32_t row);
  bool RowIsEmpty(std::int32_t row);
  // The problems a check of the workbook finds beside the one being shown.
  int OtherProblems();
  // Sets the warning's count of OtherProblems and ends its detail with it.
  void AddOtherProblems(Warning& warning);
  // Shows `warning`, ending its detail with OtherProblems in a conversion.
  void ShowProblem(Warning warning, bool count_others);
  // A check: shows `piece`, advice on data row `row`.
  void Advise(std::int32_t row, Advice piece);
  std::int32_t WriteDocument();
  std::int32_t AbortConversion();
  // Shows the warning of `cause`: its first line with `row`, `column` and
  // `limit`, and its detail with `facts`.
  void Warn(Cause cause, DetailFacts facts, std::int32_t row = 0, int column = 0, int limit = 0);
  // Gives the advice of the value of cell (row, column) (a check only).
  void AdviseOn(std::int32_t row, int column);
  void ApplyProgressRule(std::int32_t row);
  // The detail of `cause`: `facts` with the run's file, sheet and output,
  // and whether an existing output file is kept.
  std::string DetailOf(Cause cause, DetailFacts facts) const;
  // The header text of `column` in the recognised template.
  std::string HeaderText(int column) const;
  // Closes the workbook without saving, quits the application, releases both.
  void CloseAndQuit();
  void ReleaseReferences() noexcept;
  // The bytes of cell (row, column) as the output takes them (a conversion):
  // made ahead on a thread for a long sheet (cell_bytes_ahead.h), else read
  // and escaped here.
  void ReadOutputBytes(std::int32_t row, std::int32_t column, std::string& bytes);
  // Traces `trace`, shows the fault message of `cause` with its detail.
  std::int32_t FaultPath(Cause cause, DetailFacts facts, const std::string& trace);
  std::int32_t SpreadsheetFault(const SpreadsheetError& error);
  std::int32_t OutputFault(const OutputFileError& error);

  const std::string& excel_path_;
  const std::string& xml_path_;
  UserInterface& ui_;
  const SpreadsheetFactory& spreadsheet_;
  const RunMode mode_;
  std::int32_t warnings_ = 0;  // warnings shown

  std::unique_ptr<SpreadsheetApplication> application_;
  std::unique_ptr<Workbook> workbook_;
  std::unique_ptr<Worksheet> worksheet_;
  // A conversion of a long sheet: the data rows' output bytes made ahead on a
  // thread that reads worksheet_ (dropped before it).
  std::unique_ptr<CellBytesAhead> ahead_;
  bool ahead_started_ = false;

  InvoiceKind kind_ = InvoiceKind::kVatInvoice;
  bool recognised_ = false;             // kind_ was taken from the title
  std::int32_t row_count_ = 0;          // R
  std::int32_t progress_interval_ = 1;  // S
  std::int32_t document_count_ = 0;
  Masterplate masterplate_;
  std::string sheet_name_;
  // The cell being read, named when reading it fails.
  std::int32_t reading_row_ = 0;
  std::int32_t reading_column_ = 0;

  std::string value_;  // temp: the current cell's text (s1) after EscapeXml, in GBK
  std::string
      flag_;  // a flag cell (flag1, flag2) as the output takes it: only its emptiness counts
  std::u16string text_;                    // a check: the text of the cell read last
  std::unique_ptr<InvoiceAdvice> advice_;  // a check: the rules of the advice
  // A check: the row StartRow read. For each column, its text, whether the
  // workbook holds a number there, and whether it holds an error value
  // (shown once: kErrorShown).
  enum class CellState : std::uint8_t { kRead, kError, kErrorShown };
  std::int32_t row_read_ = 0;
  bool row_empty_ = false;
  Masterplate row_texts_;
  std::array<bool, kMasterplateSize> row_numbers_{};
  std::array<CellState, kMasterplateSize> row_states_{};
  std::array<std::string, kMasterplateSize> row_errors_;  // the error value's text
  // A check: the run of wholly empty rows not yet reported (0: none).
  std::int32_t empty_from_ = 0;
  std::int32_t empty_to_ = 0;
  OutputFile out_file_;
};

}  // namespace tuvo
