/*
 * Opens an .xls workbook from a path or from bytes in memory and hands out its active sheet. Both
 * entry points put the file into one buffer and pass it to OpenOwnedBytes, which finds the
 * workbook stream in the compound file, reads the globals and then sets up the code page. The
 * result is a Book held by shared pointer: the workbook and each sheet taken from it own it
 * together, because cells are decoded from its stream only when they are read.
 */
#include "spreadsheet/xls/xls_workbook.h"

#include <cstring>
#include <optional>
#include <vector>

#include "platform/files.h"
#include "spreadsheet/reading/read_failure.h"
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
  // Refers to memory held by bytes or stream_copy, so neither may be changed or replaced while a
  // sheet still reads through it.
  std::span<const std::uint8_t> stream;   // the Workbook stream
  WorkbookGlobals globals;
  std::unique_ptr<CodePage> code_page;
};

// A worksheet would also fall to the default text, so callers rule out that kind first.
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

// Reads go through the lookup position kept in cells_, so even a read changes state. With records
// in order, going down the rows is cheap, while a step back to an earlier row starts again from
// the sheet's first record.
class XlsWorksheet final : public Worksheet {
 public:
  XlsWorksheet(std::shared_ptr<Book> book, SheetCells cells, std::string name)
      : book_(std::move(book)), cells_(std::move(cells)), name_(std::move(name)) {}

  std::string Name() const override { return name_; }

  std::int32_t UsedRangeRowCount() override { return cells_.UsedRowCount(); }
  std::int32_t UsedRangeLastColumn() override { return cells_.used().last_column; }

  // Rows and columns are within the sheet, and the workbook open: the guards
  // of file_spreadsheet.cpp see to both.

  bool HoldsNumber(std::int32_t row, std::int32_t column) override {
    // The interface counts from 1 and SheetCells from 0: row 1, column 1 becomes (0, 0).
    return cells_.HoldsNumber(static_cast<std::uint32_t>(row - 1),
                              static_cast<std::uint32_t>(column - 1));
  }

  void ReadCellText(std::int32_t row, std::int32_t column, std::u16string& text) override {
    // AppendCellText only appends, so without this an empty cell would keep the text of the cell
    // read before it.
    text.clear();
    cells_.AppendCellText(static_cast<std::uint32_t>(row - 1),
                          static_cast<std::uint32_t>(column - 1), book_->globals, *book_->code_page,
                          text);
  }

 private:
  // Keeps alive the stream that cells_ views without owning it, even when the workbook object is
  // gone first.
  std::shared_ptr<Book> book_;
  SheetCells cells_;
  std::string name_;
};

class XlsWorkbook final : public Workbook {
 public:
  explicit XlsWorkbook(std::shared_ptr<Book> book) : book_(std::move(book)) {}

  // Nothing is cached: each call walks the sheet's records again and returns a sheet with its own
  // lookup position.
  std::unique_ptr<Worksheet> ActiveSheet() override {
    const auto& sheets = book_->globals.sheets;
    if (sheets.empty()) {
      throw SpreadsheetError(SpreadsheetFailure::kCorrupt,
                             book_->file + ": the workbook lists no sheets");
    }
    // The tab counts sheets of every kind, so it must index the full list, not one filtered down
    // to worksheets.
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
    // The constructor walks the whole sheet, so a cell record that is too short raises its error
    // here and not at the first read of a cell.
    SheetCells cells(book_->stream, sheet.bof_offset, book_->globals.version, where);
    return std::make_unique<XlsWorksheet>(book_, std::move(cells), Utf8(sheet.name));
  }

  std::vector<SheetFirstCell> OtherSheetsFirstCells() override {
    std::vector<SheetFirstCell> cells;
    const auto& sheets = book_->globals.sheets;
    // The limit counts sheets that gave a result; those skipped or failing do not use it up.
    for (std::size_t tab = 0; tab < sheets.size() && cells.size() < kMaxSheetsLooked; ++tab) {
      const BoundSheet& sheet = sheets[tab];
      if (tab == book_->globals.active_tab ||
          sheet.kind != static_cast<std::uint8_t>(SheetKind::kWorksheet)) {
        continue;
      }
      // The try block covers one sheet, so a failure leaves out that sheet and the loop goes on.
      // An error value in A1 also drops the sheet, while an empty A1 still gives an entry, with
      // empty text.
      try {
        SheetCells sheet_cells(book_->stream, sheet.bof_offset, book_->globals.version,
                               reading::SheetPlace(book_->file, Utf8(sheet.name)));
        SheetFirstCell first{Utf8(sheet.name), {}};
        sheet_cells.AppendCellText(0, 0, book_->globals, *book_->code_page, first.a1);
        cells.push_back(std::move(first));
      } catch (const SpreadsheetError&) {
        // A sheet that does not read says nothing of its title.
      }
    }
    return cells;
  }

  // The memory goes with the last of the workbook and its sheets.
  void Close() override {}

 private:
  std::shared_ptr<Book> book_;
};

// Opens the workbook in `file_bytes`, which the workbook keeps.
std::unique_ptr<Workbook> OpenOwnedBytes(PageBuffer file_bytes, const std::string& name) {
  const std::span<const std::uint8_t> bytes = file_bytes.bytes();
  if (!CompoundFile::HasSignature(bytes)) {
    if (OldExcelVersion(bytes) != nullptr) {
      // Excel 2.x to 4.0 wrote their records straight into the file.
      RecordReader reader(bytes, 0, name);
      Record bof;
      // The result is dropped, as the call matters only for the error it may raise. If it returns,
      // or no record can be read, the general failure below is raised instead.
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
  book->bytes = std::move(file_bytes);  // the pages, and so `bytes`, stay where they are
  {
    const CompoundFile container(bytes, name);
    // Excel 97 and later name the stream Workbook, Excel 5.0 and 95 name it Book. A file that
    // holds both is read from Workbook.
    const CompoundFile::Stream* stream = container.FindRootStream(u"Workbook");
    if (stream == nullptr) stream = container.FindRootStream(u"Book");
    if (stream == nullptr) {
      // Password-protected .xlsx files are compound files too, with these streams in place of a
      // workbook stream, so they get the more helpful message.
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
    // The container ends with this block, but the stream stays usable because its bytes belong to
    // the Book. That is why the buffer is moved into the Book before this call.
    book->stream = container.TakeStream(*stream, book->bytes.bytes(), book->stream_copy);
  }
  // The order matters: the globals are read from the stream, and they name the code page that the
  // next line builds.
  book->globals = ReadGlobals(book->stream, name);
  book->code_page = std::make_unique<CodePage>(book->globals.code_page);
  return std::make_unique<XlsWorkbook>(std::move(book));
}

}  // namespace

std::unique_ptr<Workbook> OpenXlsWorkbookFromBytes(std::span<const std::uint8_t> bytes,
                                                   const std::string& name) {
  // The workbook keeps its bytes for later cell reads, so it takes a copy and the caller may
  // release its own.
  PageBuffer copy(bytes.size());
  // An empty span may have a null pointer, which memcpy must not be given even for a size of 0.
  if (!bytes.empty()) std::memcpy(copy.data(), bytes.data(), bytes.size());
  return OpenOwnedBytes(std::move(copy), name);
}

std::unique_ptr<Workbook> OpenXlsWorkbook(const std::string& path) {
  platform::InputFile file;
  if (!file.Open(path)) {
    throw SpreadsheetError(SpreadsheetFailure::kCannotOpen,
                           path + ": cannot open the file: " + file.error().text);
  }
  // Always throws, so the code after a call to it may rely on the check having passed, as the use
  // of status below does.
  const auto fail_read = [&] {
    throw SpreadsheetError(SpreadsheetFailure::kCannotOpen,
                           path + ": cannot read the file: " + file.error().text);
  };
  const std::optional<platform::FileStatus> status = file.Status();
  if (!status) fail_read();
  // Checked before the buffer is made, so an oversized file costs no memory.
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
  // One read may return less than was asked for, so reading goes on until the buffer is full or
  // the file ends. With a size of 10,000, reads of 6,000 and then 0 leave got at 6,000.
  while (got < bytes.size()) {
    const std::int64_t n = file.Read(bytes.data() + got, bytes.size() - got);
    if (n < 0) fail_read();
    if (n == 0) break;
    got += static_cast<std::size_t>(n);
  }
  file.Close();
  // Cuts off the part that was never filled, so that it is not parsed as file content.
  bytes.Shrink(got);
  return xls::OpenOwnedBytes(std::move(bytes), path);
}

}  // namespace tuvo::xls
