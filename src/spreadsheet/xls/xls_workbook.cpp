#include "spreadsheet/xls/xls_workbook.h"

#include <cstring>
#include <optional>
#include <vector>

#include "platform/files.h"
#include "spreadsheet/output_rows_ahead.h"
#include "spreadsheet/read_failure.h"
#include "spreadsheet/xls/compound_file.h"
#include "spreadsheet/xls/globals.h"
#include "spreadsheet/xls/old_excel.h"
#include "spreadsheet/xls/page_buffer.h"
#include "spreadsheet/xls/sheet_cells.h"
#include "spreadsheet/xls/text_encoding.h"

namespace tuvo::xls {
namespace {

// What a workbook and the sheet taken from it share; emptied by Close.
struct Book {
  std::string file;
  PageBuffer bytes;                       // the whole file
  std::vector<std::uint8_t> stream_copy;  // the Workbook stream, when it cannot stay in bytes
  std::span<const std::uint8_t> stream;   // the Workbook stream
  WorkbookGlobals globals;
  std::unique_ptr<CodePage> code_page;
  std::size_t output_ahead_from = kOutputAheadFrom;
  bool closed = false;
};

// The size of a sheet in Excel 97-2003 workbooks.
constexpr std::int32_t kMaxRows = 65536;
constexpr std::int32_t kMaxColumns = 256;

[[noreturn]] void FailClosed(const Book& book, const char* call) {
  throw SpreadsheetError(SpreadsheetFailure::kCallFailed,
                         book.file + ": " + call + " was called after the workbook was closed");
}

const char* SheetKindName(std::uint8_t kind) {
  switch (static_cast<SheetKind>(kind)) {
    case SheetKind::kMacroSheet:
      return "a macro sheet";
    case SheetKind::kChart:
      return "a chart sheet";
    case SheetKind::kVbaModule:
      return "a Visual Basic module";
    default:
      return "a sheet of an unknown kind";
  }
}

class XlsWorksheet final : public Worksheet {
 public:
  XlsWorksheet(std::shared_ptr<Book> book, SheetCells cells, std::string name, std::string where)
      : book_(std::move(book)),
        cells_(std::move(cells)),
        name_(std::move(name)),
        where_(std::move(where)) {}

  std::string Name() const override { return name_; }

  std::int32_t UsedRangeRowCount() override {
    if (book_->closed) FailClosed(*book_, "UsedRangeRowCount");
    return cells_.UsedRowCount();
  }

  bool HoldsNumber(std::int32_t row, std::int32_t column) override {
    ahead_.Stop();  // the cells' cursor is read here again
    if (book_->closed) FailClosed(*book_, "HoldsNumber");
    CheckCell(row, column);
    return cells_.HoldsNumber(static_cast<std::uint32_t>(row - 1), static_cast<std::uint32_t>(column - 1));
  }

  void ReadCellText(std::int32_t row, std::int32_t column, std::u16string& text) override {
    text.clear();
    ahead_.Stop();  // the cells' cursor is read here again
    if (book_->closed) FailClosed(*book_, "ReadCellText");
    CheckCell(row, column);
    cells_.AppendCellText(static_cast<std::uint32_t>(row - 1),
                          static_cast<std::uint32_t>(column - 1), book_->globals, *book_->code_page,
                          text);
  }

 private:
  void ReadCellOutputText(std::int32_t row, std::int32_t column, std::string& bytes) override {
    // Made ahead for a large sheet whose records come in order; else
    // converted from the text.
    if (book_->closed) {
      ahead_.Stop();
      FailClosed(*book_, "ReadCellText");
    }
    if (!cells_.ordered() || book_->stream.size() < book_->output_ahead_from) {
      Worksheet::ReadCellOutputText(row, column, bytes);
      return;
    }
    bytes.clear();
    CheckCell(row, column);
    ahead_.CellBytes(row, column, bytes);
  }

 private:
  void CheckCell(std::int32_t row, std::int32_t column) const {
    if (row < 1 || column < 1 || row > kMaxRows || column > kMaxColumns) {
      throw SpreadsheetError(SpreadsheetFailure::kCallFailed,
                             where_ + ": row " + std::to_string(row) + ", column " +
                                 std::to_string(column) +
                                 " lies outside a sheet (rows 1 to 65536, columns 1 to 256)");
    }
  }

  // Makes the cells' output bytes from the top, on a thread that walks the
  // cells' cursor.
  std::unique_ptr<OutputRowsAhead> StartAhead() {
    cells_.Rewind();
    std::vector<std::uint32_t> columns;
    std::u16string text;
    return std::make_unique<OutputRowsAhead>(
        [this, columns, text](OutputRowsAhead::RowWriter& writer) mutable {
          std::uint32_t next = 0;
          if (!cells_.NextFilledRow(next, columns)) return false;
          writer.StartRow(static_cast<std::int32_t>(next) + 1);
          for (const std::uint32_t column : columns) {
            text.clear();
            try {
              cells_.AppendCellText(next, column, book_->globals, *book_->code_page, text);
            } catch (...) {
              writer.Failure(static_cast<std::int32_t>(column) + 1, std::current_exception());
              continue;
            }
            writer.Text(static_cast<std::int32_t>(column) + 1, text);
          }
          return true;
        });
  }

  std::shared_ptr<Book> book_;
  SheetCells cells_;
  std::string name_;
  std::string where_;  // "file: sheet \"name\""
  // The cells' output bytes made ahead; their thread reads cells_ meanwhile.
  OutputRowsCursor ahead_{[this] { return StartAhead(); }};
};

class XlsWorkbook final : public Workbook {
 public:
  explicit XlsWorkbook(std::shared_ptr<Book> book) : book_(std::move(book)) {}

  std::unique_ptr<Worksheet> ActiveSheet() override {
    if (book_->closed) FailClosed(*book_, "ActiveSheet");
    const auto& sheets = book_->globals.sheets;
    if (sheets.empty()) {
      throw SpreadsheetError(SpreadsheetFailure::kCorrupt,
                             book_->file + ": the workbook lists no sheets");
    }
    const std::uint32_t tab = book_->globals.active_tab;
    if (tab >= sheets.size()) {
      throw SpreadsheetError(SpreadsheetFailure::kCorrupt,
                             book_->file + ": the active sheet is tab " + std::to_string(tab) +
                                 " (counted from 0), but the workbook has " +
                                 std::to_string(sheets.size()) +
                                 (sheets.size() == 1 ? " sheet" : " sheets"));
    }
    const BoundSheet& sheet = sheets[tab];
    const std::string where = reading::SheetPlace(book_->file, Utf8(sheet.name));
    if (sheet.kind != static_cast<std::uint8_t>(SheetKind::kWorksheet)) {
      throw SpreadsheetError(
          SpreadsheetFailure::kNotAWorksheet,
          where + ", the active sheet, is " + SheetKindName(sheet.kind) + ", not a worksheet");
    }
    SheetCells cells(book_->stream, sheet.bof_offset, book_->globals.version, where);
    return std::make_unique<XlsWorksheet>(book_, std::move(cells), Utf8(sheet.name), where);
  }

  void Close() override {
    if (book_->closed) FailClosed(*book_, "Close");
    // The memory goes with the last of the workbook and its sheets: a
    // sheet's thread may still be reading it.
    book_->closed = true;
  }

 private:
  std::shared_ptr<Book> book_;
};

// Opens the workbook in `file_bytes`, which the workbook keeps.
std::unique_ptr<Workbook> OpenOwnedBytes(PageBuffer file_bytes, const std::string& name,
                                         std::size_t output_ahead_from) {
  const std::span<const std::uint8_t> bytes = file_bytes.bytes();
  if (!CompoundFile::HasSignature(bytes)) {
    if (OldExcelVersion(bytes) != nullptr) {
      // Excel 2.x to 4.0 wrote their records straight into the file.
      RecordReader reader(bytes, 0, name);
      Record bof;
      if (reader.Next(bof)) BiffVersionOf(bof, name);
    }
    throw SpreadsheetError(
        SpreadsheetFailure::kNotAWorkbook,
        name +
            ": not an Excel 97-2003 workbook (.xls): the file does not start with the "
            "compound file signature D0 CF 11 E0");
  }
  auto book = std::make_shared<Book>();
  book->file = name;
  book->output_ahead_from = output_ahead_from;
  book->bytes = std::move(file_bytes);  // the pages, and so `bytes`, stay where they are
  {
    const CompoundFile container(bytes, name);
    const CompoundFile::Stream* stream = container.FindRootStream(u"Workbook");
    if (stream == nullptr) stream = container.FindRootStream(u"Book");
    if (stream == nullptr) {
      if (container.FindRootStream(u"EncryptedPackage") != nullptr ||
          container.FindRootStream(u"EncryptionInfo") != nullptr) {
        throw SpreadsheetError(
            SpreadsheetFailure::kEncrypted,
            name +
                ": the workbook is encrypted (protected by a password to open); it cannot be "
                "read without the password");
      }
      throw SpreadsheetError(
          SpreadsheetFailure::kNotAWorkbook,
          name +
              ": a compound file without a Workbook or Book stream, so not an Excel workbook "
              "(perhaps another Office document)");
    }
    book->stream = container.TakeStream(*stream, book->bytes.bytes(), book->stream_copy);
  }
  book->globals = ReadGlobals(book->stream, name);
  book->code_page = std::make_unique<CodePage>(book->globals.code_page);
  return std::make_unique<XlsWorkbook>(std::move(book));
}

}  // namespace

std::unique_ptr<Workbook> OpenXlsWorkbookFromBytes(std::span<const std::uint8_t> bytes,
                                                   const std::string& name,
                                                   std::size_t output_ahead_from) {
  PageBuffer copy(bytes.size());
  if (!bytes.empty()) std::memcpy(copy.data(), bytes.data(), bytes.size());
  return OpenOwnedBytes(std::move(copy), name, output_ahead_from);
}

std::unique_ptr<Workbook> OpenXlsWorkbook(const std::string& path) {
  platform::InputFile file;
  if (!file.Open(path)) {
    throw SpreadsheetError(SpreadsheetFailure::kCannotOpen,
                           path + ": cannot open the file: " + file.error().text);
  }
  const auto fail_read = [&] {
    throw SpreadsheetError(SpreadsheetFailure::kCannotOpen,
                           path + ": cannot read the file: " + file.error().text);
  };
  const std::optional<platform::FileStatus> status = file.Status();
  if (!status) fail_read();
  if (status->size > xls::kMaxFileSize) {
    throw SpreadsheetError(SpreadsheetFailure::kTooLarge,
                           path + ": the file is larger than " +
                               std::to_string(xls::kMaxFileSize >> 20) +
                               " MiB, the largest workbook this reader takes");
  }
  // The whole file in one buffer; a file that changes size while it is read
  // is read as far as it goes, up to the size it had.
  xls::PageBuffer bytes(static_cast<std::size_t>(status->size));
  std::size_t got = 0;
  while (got < bytes.size()) {
    const std::int64_t n = file.Read(bytes.data() + got, bytes.size() - got);
    if (n < 0) fail_read();
    if (n == 0) break;
    got += static_cast<std::size_t>(n);
  }
  file.Close();
  bytes.Shrink(got);
  return xls::OpenOwnedBytes(std::move(bytes), path, xls::kOutputAheadFrom);
}

}  // namespace tuvo::xls
