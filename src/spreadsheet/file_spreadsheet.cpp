#include "spreadsheet/file_spreadsheet.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "platform/files.h"
#include "spreadsheet/workbook_formats.h"
#include "spreadsheet/xls/old_excel.h"

namespace tuvo {
namespace {

[[noreturn]] void Fail(SpreadsheetFailure code, std::string description,
                       FileFinding finding = FileFinding::kNone, std::string found = {}) {
  throw SpreadsheetError(code, std::move(description), finding, std::move(found));
}

// What a file that is no workbook looks like, from its first bytes: a PDF
// document, a web page, plain text (CSV included), or something else.
FileFinding LookOf(const unsigned char* head, std::size_t n) {
  const std::string_view bytes(reinterpret_cast<const char*>(head), n);
  if (bytes.rfind("%PDF", 0) == 0) return FileFinding::kPdf;
  std::string lower;
  for (const char c : bytes.substr(0, 1024)) {
    lower.push_back(c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c);
  }
  const std::size_t start = lower.find_first_not_of(" \t\r\n\xEF\xBB\xBF");
  if (start != std::string::npos && lower[start] == '<' &&
      (lower.find("<html") != std::string::npos ||
       lower.find("<!doctype html") != std::string::npos ||
       lower.find("<table") != std::string::npos)) {
    return FileFinding::kHtml;
  }
  // Text: no NUL and no other control bytes but tab, line ends and form feed.
  for (const unsigned char c : bytes) {
    if (c < 0x20 && c != '\t' && c != '\n' && c != '\r' && c != '\f') return FileFinding::kNone;
  }
  return FileFinding::kText;
}

std::string_view LookName(FileFinding look) {
  switch (look) {
    case FileFinding::kPdf:
      return "a PDF document";
    case FileFinding::kHtml:
      return "a web page (HTML)";
    case FileFinding::kText:
      return "plain text (CSV, perhaps)";
    default:
      return "";
  }
}

FileFinding OpenFinding(const platform::SystemError& error) {
  switch (error.kind) {
    case platform::SystemError::Kind::kMissing:
      return FileFinding::kMissing;
    case platform::SystemError::Kind::kNoPermission:
      return FileFinding::kNoPermission;
    default:
      return FileFinding::kNone;
  }
}

[[noreturn]] void FailOpen(const std::string& path, const platform::SystemError& error) {
  throw SpreadsheetError(SpreadsheetFailure::kCannotOpen,
                         path + ": cannot open the file: " + error.text, OpenFinding(error));
}

OpenedWorkbook OpenWorkbookFile(const std::string& path) {
  platform::SystemError error;
  const std::optional<platform::FileStatus> status = platform::StatusOf(path, &error);
  if (!status) FailOpen(path, error);
  if (status->folder) {
    Fail(SpreadsheetFailure::kCannotOpen, path + ": cannot open the file: it is a folder",
         FileFinding::kFolder);
  }
  // A pipe, device or socket could keep the open, or the reading, waiting forever.
  if (!status->regular) {
    Fail(SpreadsheetFailure::kCannotOpen,
         path + ": cannot open the file: it is not a regular file (a pipe, device or socket)",
         FileFinding::kNotAFile);
  }
  platform::InputFile file;
  if (!file.Open(path)) FailOpen(path, file.error());
  unsigned char head[kFileHeadBytes];
  std::size_t n = 0;
  while (n < sizeof head) {
    const std::int64_t got = file.Read(head + n, sizeof head - n);
    if (got < 0) Fail(SpreadsheetFailure::kCannotOpen, path + ": cannot read the file");
    if (got == 0) break;
    n += static_cast<std::size_t>(got);
  }
  file.Close();
  if (n == 0) {
    Fail(SpreadsheetFailure::kNotAWorkbook, path + ": the file is empty (0 bytes), not a workbook",
         FileFinding::kEmpty);
  }
  FileHead file_head(path, std::span<const unsigned char>(head, n));
  for (const WorkbookFormat& format : WorkbookFormats()) {
    if (!format.recognise(file_head)) continue;
    try {
      return format.open(file_head);
    } catch (const SpreadsheetError& failure) {
      // A reader that finds no workbook of its format does not know the others.
      if (failure.code() != SpreadsheetFailure::kNotAWorkbook ||
          failure.finding() != FileFinding::kNone || !failure.found().empty()) {
        throw;
      }
      Fail(failure.code(), failure.description(), failure.finding(), AllExtensions());
    }
  }
  if (const char* version = xls::OldExcelVersion(std::span<const std::uint8_t>(head, n))) {
    Fail(SpreadsheetFailure::kUnsupported,
         path + ": an " + std::string(version) +
             " worksheet, a format older than Excel 5.0 that this reader does not read",
         FileFinding::kOlderThanExcel5, version);
  }
  // Only what the file looks like is said, never its bytes: it may be any
  // file a link or a typing slip led to.
  const FileFinding look = LookOf(head, n);
  const std::string_view looks_like = LookName(look);
  Fail(SpreadsheetFailure::kNotAWorkbook,
       path + ": not a workbook: the file " +
           (looks_like.empty() ? std::string("starts as no workbook format does")
                               : "looks like " + std::string(looks_like)) +
           ", while a workbook starts with " + StartsOfWorkbooks(),
       look, AllExtensions());
}

// Runs a reader's call; memory running out there is a failure of the
// workbook ("book.xlsx: ran out of memory while reading the active sheet"),
// told as one, never an abort or a bare std::bad_alloc.
template <typename Call>
auto WithinMemory(const std::string& file, const char* what, Call&& call) {
  try {
    return call();
  } catch (const std::bad_alloc&) {
    Fail(SpreadsheetFailure::kTooLarge,
         file + ": ran out of memory while reading " + what +
             "; the workbook needs more memory than this computer has free");
  }
}

// Every call after Quit fails, as calls into a spreadsheet program that has
// ended do. The guards below pass calls through while the application runs.
struct ApplicationState {
  bool quit = false;
};

void CheckRunning(const ApplicationState& app, const char* call) {
  if (app.quit) {
    Fail(SpreadsheetFailure::kCallFailed,
         std::string(call) + " was called after the spreadsheet application quit");
  }
}

// What a workbook and the sheet taken from it share for their guards.
struct WorkbookState {
  std::string file;
  std::int32_t max_rows = 0;  // 0: the reader checks cells itself
  std::int32_t max_columns = 0;
  bool closed = false;  // Close was called (guarded where max_rows is set)
};

// Every call after Close fails, as calls into a spreadsheet program's closed
// workbook do.
void CheckOpen(const WorkbookState& book, const char* call) {
  if (book.max_rows != 0 && book.closed) {
    Fail(SpreadsheetFailure::kCallFailed,
         book.file + ": " + call + " was called after the workbook was closed");
  }
}

class GuardedWorksheet final : public Worksheet {
 public:
  GuardedWorksheet(std::shared_ptr<ApplicationState> app, std::shared_ptr<WorkbookState> book,
                   std::unique_ptr<Worksheet> sheet)
      : app_(std::move(app)), book_(std::move(book)), sheet_(std::move(sheet)) {}
  std::string Name() const override { return sheet_->Name(); }
  std::int32_t UsedRangeRowCount() override {
    CheckRunning(*app_, "UsedRangeRowCount");
    CheckOpen(*book_, "UsedRangeRowCount");
    return WithinMemory(book_->file, "the sheet's rows",
                        [&] { return sheet_->UsedRangeRowCount(); });
  }
  std::int32_t UsedRangeLastColumn() override {
    CheckRunning(*app_, "UsedRangeLastColumn");
    CheckOpen(*book_, "UsedRangeLastColumn");
    return sheet_->UsedRangeLastColumn();
  }
  // Called for every cell: the checks that pass cost a few comparisons, and
  // a failing one is raised out of line, in the order the checks are made.
  void ReadCellText(std::int32_t row, std::int32_t column, std::u16string& text) override {
    if (!CallAllowed(row, column)) [[unlikely]]
      FailCall("ReadCellText", row, column, &text);
    text.clear();
    WithinMemory(book_->file, "the sheet's cells",
                 [&] { sheet_->ReadCellText(row, column, text); });
  }
  bool HoldsNumber(std::int32_t row, std::int32_t column) override {
    if (!CallAllowed(row, column)) [[unlikely]]
      FailCall("HoldsNumber", row, column, nullptr);
    return sheet_->HoldsNumber(row, column);
  }
  std::unique_ptr<SheetCursor> NewCursor() override {
    std::unique_ptr<SheetCursor> cursor = sheet_->NewCursor();
    if (cursor == nullptr) return nullptr;
    return std::make_unique<GuardedCursor>(*this, std::move(cursor));
  }

 private:
  // A cell the sheet's guards would refuse is refused here too; the caller
  // then meets the refusal itself on the sheet.
  class GuardedCursor final : public SheetCursor {
   public:
    GuardedCursor(const GuardedWorksheet& sheet, std::unique_ptr<SheetCursor> cursor)
        : sheet_(sheet), cursor_(std::move(cursor)) {}
    void ReadCellText(std::int32_t row, std::int32_t column, std::u16string& text) override {
      if (!sheet_.CallAllowed(row, column)) [[unlikely]]
        Fail(SpreadsheetFailure::kCallFailed, "ReadCellText refused");
      text.clear();
      cursor_->ReadCellText(row, column, text);
    }

   private:
    const GuardedWorksheet& sheet_;
    std::unique_ptr<SheetCursor> cursor_;
  };

  bool CallAllowed(std::int32_t row, std::int32_t column) const {
    const WorkbookState& book = *book_;
    if (app_->quit) return false;
    if (book.max_rows == 0) return true;
    return !book.closed && row >= 1 && column >= 1 && row <= book.max_rows &&
           column <= book.max_columns;
  }

  // Raises what the first failing check raises (`text`, when given, is
  // emptied once the workbook is found open, as a passing call empties it).
  [[noreturn]] [[gnu::noinline, gnu::cold]] void FailCall(const char* call, std::int32_t row,
                                                          std::int32_t column,
                                                          std::u16string* text) const {
    CheckRunning(*app_, call);
    CheckOpen(*book_, call);
    if (text != nullptr) text->clear();
    CheckCell(row, column);
    Fail(SpreadsheetFailure::kCallFailed, std::string(call) + " failed");  // not reached
  }

  void CheckCell(std::int32_t row, std::int32_t column) const {
    const WorkbookState& book = *book_;
    if (book.max_rows == 0) return;
    if (row < 1 || column < 1 || row > book.max_rows || column > book.max_columns) {
      Fail(SpreadsheetFailure::kCallFailed,
           book.file + ": sheet \"" + sheet_->Name() + "\": row " + std::to_string(row) +
               ", column " + std::to_string(column) + " lies outside a sheet (rows 1 to " +
               std::to_string(book.max_rows) + ", columns 1 to " +
               std::to_string(book.max_columns) + ")");
    }
  }

  std::shared_ptr<ApplicationState> app_;
  std::shared_ptr<WorkbookState> book_;
  std::unique_ptr<Worksheet> sheet_;
};

class GuardedWorkbook : public Workbook {
 public:
  GuardedWorkbook(std::shared_ptr<ApplicationState> app, const std::string& path,
                  OpenedWorkbook opened)
      : app_(std::move(app)), book_(std::move(opened.book)) {
    state_->file = path;
    state_->max_rows = opened.max_rows;
    state_->max_columns = opened.max_columns;
  }
  std::unique_ptr<Worksheet> ActiveSheet() override {
    CheckRunning(*app_, "ActiveSheet");
    CheckOpen(*state_, "ActiveSheet");
    return std::make_unique<GuardedWorksheet>(
        app_, state_,
        WithinMemory(state_->file, "the active sheet", [&] { return book_->ActiveSheet(); }));
  }

  std::vector<SheetFirstCell> OtherSheetsFirstCells() override {
    CheckRunning(*app_, "OtherSheetsFirstCells");
    CheckOpen(*state_, "OtherSheetsFirstCells");
    return book_->OtherSheetsFirstCells();
  }
  void Close() override {
    CheckRunning(*app_, "Close");
    CheckOpen(*state_, "Close");
    book_->Close();
    state_->closed = true;
  }

 private:
  std::shared_ptr<ApplicationState> app_;
  std::shared_ptr<WorkbookState> state_ = std::make_shared<WorkbookState>();
  std::unique_ptr<Workbook> book_;
};

class FileSpreadsheet : public SpreadsheetApplication {
 public:
  std::unique_ptr<Workbook> Open(const std::string& path) override {
    CheckRunning(*app_, "Open");
    return std::make_unique<GuardedWorkbook>(
        app_, path, WithinMemory(path, "the workbook", [&] { return OpenWorkbookFile(path); }));
  }
  void Quit() override {
    CheckRunning(*app_, "Quit");
    app_->quit = true;
  }

 private:
  std::shared_ptr<ApplicationState> app_ = std::make_shared<ApplicationState>();
};

}  // namespace

std::unique_ptr<SpreadsheetApplication> CreateFileSpreadsheet() {
  return std::make_unique<FileSpreadsheet>();
}

SpreadsheetFactory FileSpreadsheetFactory() { return &CreateFileSpreadsheet; }

}  // namespace tuvo
