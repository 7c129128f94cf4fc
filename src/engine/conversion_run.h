// One conversion run: the frame that every conversion shares, and the steps
// that the three document writers take from it (ReadCellText, the progress
// rule, the cell-text path, AbortConversion and the common ending).
//
// Ways out of a run and the output file after each:
//   title names no template       warning            untouched   Close, Quit  -1
//   header wrong                  warning            untouched   Close, Quit  -1
//   too few rows                  none               untouched   Close, Quit  -1
//   a writer's check fails        the writer's       emptied     Close, Quit  -1
//   document completed            none               complete    Close, Quit  count
//   spreadsheet fault, any other  fault message      lines written so far     -1
//     exception                   + trace            (untouched if not opened)
//   output file cannot be         fault message      untouched                -1
//     opened, or is the workbook  + trace
//   output file cannot be         fault message      emptied                  -1
//     written                     + trace
// On the fault paths the spreadsheet objects are released without Close or Quit.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "engine/invoice_kind.h"
#include "engine/output_file.h"
#include "engine/spreadsheet_port.h"
#include "engine/ui_port.h"

namespace tuvo {

// The texts written before and after the value of one element line.
struct ElementTags {
  std::string_view before;
  std::string_view after;
};

class ConversionRun {
 public:
  ConversionRun(const std::string& excel_path, const std::string& xml_path, UserInterface& ui,
                const SpreadsheetFactory& spreadsheet);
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

  // At the start of data row `row`: when `row` is a multiple of S = R / 10 + 1,
  // sets the progress step to 1 and steps once.
  void ApplyProgressRule(std::int32_t row);

  // The text of cell (row, column), both from 1, as read (not escaped).
  void ReadCellText(std::int32_t row, std::int32_t column, std::u16string& text);
  // Whether cell (row, column) is empty; raises as reading its text does.
  bool IsCellEmpty(std::int32_t row, std::int32_t column);

  // The cell-text path of cell (row, column): read, EscapeXml, convert to GBK,
  // test against the column's limit. True when the value may be written (by
  // WriteElement). False after the over-long warning and AbortConversion: the
  // writer then returns -1.
  bool PrepareCellValue(std::int32_t row, int column);

  // Writes one line; a line end follows.
  void WriteLine(std::string_view text) { out_file_.WriteLine(text); }
  // Writes the element line of the value prepared last: before, value, after.
  void WriteElement(const ElementTags& tags);

  OutputFile& out_file() { return out_file_; }

  // Shows `text` as a warning, then performs AbortConversion. Returns -1.
  std::int32_t AbortWithWarning(const std::string& text);

  // After the writer's last line: completes and closes the output file, sets
  // the progress position to 10 and takes the common ending (Close, Quit).
  // Returns the document count.
  std::int32_t FinishDocument();

 private:
  std::int32_t Run();
  std::int32_t WriteDocument();
  std::int32_t AbortConversion();
  // Closes the workbook without saving, quits the application, releases both.
  void CloseAndQuit();
  void ReleaseReferences() noexcept;
  enum class FileOnFault { kKeepWritten, kEmpty };
  std::int32_t FaultPath(FileOnFault file, const std::string& cause);

  const std::string& excel_path_;
  const std::string& xml_path_;
  UserInterface& ui_;
  const SpreadsheetFactory& spreadsheet_;

  std::unique_ptr<SpreadsheetApplication> application_;
  std::unique_ptr<Workbook> workbook_;
  std::unique_ptr<Worksheet> worksheet_;

  InvoiceKind kind_ = InvoiceKind::kVatInvoice;
  std::int32_t row_count_ = 0;          // R
  std::int32_t progress_interval_ = 1;  // S
  std::int32_t document_count_ = 0;
  Masterplate masterplate_;

  std::string value_;  // temp: the current cell's text (s1) after EscapeXml, in GBK
  std::string flag_;   // a flag cell (flag1, flag2) as the output takes it: only its emptiness counts
  OutputFile out_file_;
};

}  // namespace tuvo
