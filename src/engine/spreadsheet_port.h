// The spreadsheet port: what the conversion run asks of a workbook reader.
//
// The run creates an application, opens one workbook by path, takes its active
// sheet, counts the rows of the sheet's used range and reads cells one at a time
// by row and column (both counted from 1, from the top left cell of the sheet).
// At the end it closes the workbook without saving and quits the application.
// Every failure of any of these operations is raised as SpreadsheetError.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

namespace tuvo {

// Why a spreadsheet operation failed. The numbers are stable: they are shown in
// the trace and in the command line's JSON output.
enum class SpreadsheetFailure : std::int32_t {
  kUnavailable = 1,    // the application could not be created or has gone
  kCannotOpen = 2,     // the file cannot be opened or read (missing, no permission, I/O error)
  kNotAWorkbook = 3,   // the file is readable but is not a workbook of a known format;
                       // found() names the extensions of the formats read, separated by
                       // spaces (".xlsx .xlsm .xls .ods .xml"), when the reader knows them
  kCorrupt = 4,        // the workbook's structure is broken (bad zip, bad XML, bad records)
  kUnsupported = 5,    // a valid file with a feature this reader does not handle
  kEncrypted = 6,      // the workbook is protected by a password
  kTooLarge = 7,       // a limit protecting memory or time was exceeded
  kNotAWorksheet = 8,  // the active sheet is a chart, macro or dialog sheet
  kCellValue = 9,      // a cell's value cannot be turned into text (an error value, no cached
                       // result); found() is the error value ("#N/A") or the formula ("=...")
  kCallFailed = 10,    // any other failing call (for example after Close or Quit)
};

// What a reader found, beside the failure code, where a clerk is better told
// more: why a file cannot be opened, and what a file that is not a workbook
// looks like.
enum class FileFinding : std::int32_t {
  kNone = 0,
  kMissing,          // kCannotOpen: no such file
  kNoPermission,     // kCannotOpen: not allowed to read it
  kFolder,           // kCannotOpen: a folder
  kNotAFile,         // kCannotOpen: a pipe, device or socket
  kEmpty,            // kNotAWorkbook: 0 bytes
  kText,             // kNotAWorkbook: plain text or CSV
  kHtml,             // kNotAWorkbook: a web page
  kPdf,              // kNotAWorkbook: a PDF document
  kZip,              // kNotAWorkbook: a zip package without a workbook
  kOlderThanExcel5,  // kUnsupported: an Excel 2.x to 4.0 file; found() names the version
};

// The one exception type of the spreadsheet layer: a failure code and a
// description for the diagnostic trace. The description names the file, and
// where it applies the sheet and the cell, and says what is wrong. `found`
// is the value at fault where one is (an error value such as "#N/A").
class SpreadsheetError : public std::runtime_error {
 public:
  SpreadsheetError(SpreadsheetFailure code, const std::string& description,
                   FileFinding finding = FileFinding::kNone, std::string found = {})
      : std::runtime_error(description), code_(code), finding_(finding), found_(std::move(found)) {}
  SpreadsheetFailure code() const noexcept { return code_; }
  FileFinding finding() const noexcept { return finding_; }
  const std::string& found() const noexcept { return found_; }
  std::string description() const { return what(); }

 private:
  SpreadsheetFailure code_;
  FileFinding finding_;
  std::string found_;
};

// A second reader of a worksheet's cells (Worksheet::NewCursor), for a
// thread of its own: the sheet and its other cursors may be read on other
// threads meanwhile. It gives each cell the text the sheet's ReadCellText
// gives, and the same failure where the cell's value has no text
// (kCellValue); any other failure it raises may be its own, and the caller
// reads that cell on the sheet to meet the sheet's. Valid while its sheet is.
class SheetCursor {
 public:
  virtual ~SheetCursor() = default;
  virtual void ReadCellText(std::int32_t row, std::int32_t column, std::u16string& text) = 0;
};

// The active sheet of an open workbook. Valid while its workbook is open.
class Worksheet {
 public:
  virtual ~Worksheet() = default;
  // The sheet's name as its tab shows it (UTF-8); empty when not known.
  virtual std::string Name() const { return {}; }
  // Number of rows of the used range, counted from row 1 of the sheet when the
  // used range begins there (the last row the sheet uses). 0 for an empty sheet.
  virtual std::int32_t UsedRangeRowCount() = 0;
  // The last column of the used range, counted from column A (the rightmost
  // column holding a cell that counts for it); 0 for an empty sheet, or when
  // the reader cannot tell. Only `tuvo-cli cells` asks.
  virtual std::int32_t UsedRangeLastColumn() { return 0; }
  // The text of cell (row, column), both from 1, as UTF-16 code units, written
  // into `text` (replacing its content). An empty cell gives empty text.
  virtual void ReadCellText(std::int32_t row, std::int32_t column, std::u16string& text) = 0;
  // True when cell (row, column) holds a number (a number shown as text by
  // its format included); false for text, an empty cell, or when the reader
  // cannot tell. Only a check asks (for its advice on identifiers).
  virtual bool HoldsNumber(std::int32_t row, std::int32_t column) {
    (void)row;
    (void)column;
    return false;
  }
  // A cursor over the sheet's cells for another thread, or nullptr when the
  // reader has none: its cells are then read on the sheet alone. Asked for
  // once the rows are counted; only a conversion's cell bytes ahead asks.
  virtual std::unique_ptr<SheetCursor> NewCursor() { return nullptr; }
};

// A worksheet's name and the text of its cell A1.
struct SheetFirstCell {
  std::string name;  // UTF-8
  std::u16string a1;
};

class Workbook {
 public:
  virtual ~Workbook() = default;
  // The active sheet; raises kNotAWorksheet when it is not a worksheet.
  virtual std::unique_ptr<Worksheet> ActiveSheet() = 0;
  // The first cell of every worksheet other than the active one, in tab
  // order (at most kMaxSheetsLooked of them), for telling a clerk which sheet
  // holds a template title when the active one does not. A sheet whose A1
  // cannot be read is left out; empty when the reader cannot tell. Called
  // after ActiveSheet.
  virtual std::vector<SheetFirstCell> OtherSheetsFirstCells() { return {}; }
  static constexpr std::size_t kMaxSheetsLooked = 64;
  // Closes the workbook without saving. Sheets taken from it are no longer valid.
  virtual void Close() = 0;
};

class SpreadsheetApplication {
 public:
  virtual ~SpreadsheetApplication() = default;
  // Opens the workbook at `path` (a file system path, bytes as the platform takes them).
  virtual std::unique_ptr<Workbook> Open(const std::string& path) = 0;
  // Ends the application. Workbooks opened from it are no longer valid.
  virtual void Quit() = 0;
};

// Creates the application for one run. May raise SpreadsheetError (kUnavailable).
using SpreadsheetFactory = std::function<std::unique_ptr<SpreadsheetApplication>()>;

}  // namespace tuvo
