// The .xls reader on workbooks that LibreOffice saved as Excel 97-2003 from
// sources our generator wrote (fixtures/README.md says how each was made).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "fixture_strings.h"
#include "spreadsheet/file_spreadsheet.h"
#include "spreadsheet/xls/biff_records.h"
#include "spreadsheet/xls/compound_file.h"
#include "spreadsheet/xls/xls_workbook.h"
#include "xls_test_support.h"

namespace tuvo::testing {
namespace {

using namespace tuvo::xls;

struct ExpectedCell {
  int row;
  int column;
  const char* text;
};

// The active sheet "数据" of cells.xls, cell by cell, as Excel hands the
// values over in a Chinese (PRC) locale.
const ExpectedCell kCells[] = {
    {1, 1, "增值税发票数据"},
    // Text (LABELSST).
    {2, 1, "plain"},
    {2, 2, "中文文本"},
    {2, 3, "  two spaces"},
    {2, 4, "line\nbreak"},
    {2, 5, "北京市海淀区 010-12345678"},
    // Numbers (MULRK, NUMBER, RK), fifteen significant digits.
    {3, 1, "42"},
    {3, 2, "-7"},
    {3, 3, "0.1"},
    {3, 4, "1E+16"},
    {3, 5, "1.23456789012346E+17"},
    {3, 6, "-1234.5"},
    {3, 7, "3.14159265358979"},
    {3, 8, "0.000056789"},
    // Booleans (LibreOffice stores them as formulas with a boolean result).
    {4, 1, "-1"},
    {4, 2, "0"},
    // Formulas: text results in STRING records, a number, an empty text.
    {5, 1, "plainx"},
    {5, 2, "中文"},
    {5, 3, "6"},
    {5, 4, ""},
    // Dates: built-in formats 14 and 22, the Chinese built-ins 31 and 57,
    // custom formats; serial 60 is Excel's 1900-02-29.
    {6, 1, "2015/1/1"},
    {6, 2, "2015/1/1 12:00:00"},
    {6, 3, "2015/1/1"},
    {6, 4, "2015/1/1"},
    {6, 5, "2015/1/1"},
    {6, 6, "2015/1/1 0:00:01"},
    {6, 7, "1900/2/28"},
    // Currency ("¥", [$¥-804], built-in 7) at four decimals; a time-only
    // and a percent format give plain numbers.
    {7, 1, "1.1235"},
    {7, 2, "2.5"},
    {7, 3, "-1234.5679"},
    {7, 4, "0.5"},
    {7, 5, "0.25"},
    // Formatted blanks and rows hold no text; nor does a cell never written.
    {9, 3, ""},
    {10, 4, ""},
    {12, 1, ""},
    {1, 200, ""},
};

TEST(XlsFixture, CellsGiveTheTextsExcelGives) {
  auto book = OpenXlsWorkbook(FixturePath("cells.xls"));
  auto sheet = book->ActiveSheet();  // the second tab, "数据"
  for (const auto& cell : kCells) {
    EXPECT_EQ(CellText(*sheet, cell.row, cell.column), cell.text)
        << "row " << cell.row << " column " << cell.column;
  }
}

TEST(XlsFixture, ErrorResultsFailOnlyWhenTheirCellIsRead) {
  auto book = OpenXlsWorkbook(FixturePath("cells.xls"));
  auto sheet = book->ActiveSheet();
  std::u16string text = u"left over";
  ExpectFailure([&] { sheet->ReadCellText(5, 5, text); }, SpreadsheetFailure::kCellValue,
                {"cells.xls", "sheet \"数据\"", "cell E5", "#DIV/0!"});
  ExpectFailure([&] { sheet->ReadCellText(5, 6, text); }, SpreadsheetFailure::kCellValue,
                {"cell F5", "#N/A"});
  // The cells beside them still read, in any order.
  EXPECT_EQ(CellText(*sheet, 5, 3), "6");
  EXPECT_EQ(CellText(*sheet, 2, 1), "plain");
}

TEST(XlsFixture, UsedRangeCountsFormattedCellsAndRowsButNotRowHeights) {
  const struct {
    const char* file;
    int rows;
  } cases[] = {
      {"cells.xls", 12},         // a formatted row 12; row 14 has only a height
      {"used_blank.xls", 6},     // one formatted blank cell (BLANK)
      {"used_mulblank.xls", 7},  // two formatted blank cells (MULBLANK)
      {"used_row.xls", 8},       // a formatted empty row (ROW)
  };
  for (const auto& c : cases) {
    auto book = OpenXlsWorkbook(FixturePath(c.file));
    EXPECT_EQ(book->ActiveSheet()->UsedRangeRowCount(), c.rows) << c.file;
  }
}

TEST(XlsFixture, SharedStringsAcrossContinueRecords) {
  const std::string path = FixturePath("strings.xls");
  // The fixture must exercise what it is for: a table in many records.
  const auto bytes = ReadBytes(path);
  const CompoundFile container(bytes, path);
  const auto stream = container.ReadStream(*container.FindRootStream(u"Workbook"));
  RecordReader reader(stream, 0, path);
  Record record;
  while (reader.Next(record) && record.type != record::kSst) {
  }
  ASSERT_EQ(record.type, record::kSst);
  int continues = 0;
  while (reader.Next(record) && record.type == record::kContinue) ++continues;
  EXPECT_GE(continues, 10);

  auto book = OpenXlsWorkbook(path);
  auto sheet = book->ActiveSheet();
  ASSERT_EQ(sheet->UsedRangeRowCount(), kFixtureStringRows);
  for (int row = 1; row <= kFixtureStringRows; ++row) {
    ASSERT_EQ(CellText(*sheet, row, 1), FixtureString(row)) << "row " << row;
    ASSERT_EQ(CellText(*sheet, row, 2), std::to_string(row)) << "row " << row;
  }
}

// The guards every reader shares (file_spreadsheet.cpp) on an .xls sheet.
TEST(XlsFixture, CallsOutsideTheSheetOrAfterCloseFail) {
  auto app = CreateFileSpreadsheet();
  auto book = app->Open(FixturePath("cells.xls"));
  auto sheet = book->ActiveSheet();
  std::u16string text;
  ExpectFailure([&] { sheet->ReadCellText(0, 1, text); }, SpreadsheetFailure::kCallFailed,
                {"cells.xls"});
  ExpectFailure([&] { sheet->ReadCellText(1, 257, text); }, SpreadsheetFailure::kCallFailed,
                {"cells.xls"});
  ExpectFailure([&] { sheet->ReadCellText(65537, 1, text); }, SpreadsheetFailure::kCallFailed,
                {"cells.xls"});
  book->Close();
  ExpectFailure([&] { sheet->ReadCellText(1, 1, text); }, SpreadsheetFailure::kCallFailed,
                {"cells.xls", "closed"});
  ExpectFailure([&] { sheet->UsedRangeRowCount(); }, SpreadsheetFailure::kCallFailed, {"closed"});
  ExpectFailure([&] { book->ActiveSheet(); }, SpreadsheetFailure::kCallFailed, {"closed"});
}

TEST(XlsFixture, MissingFileCannotBeOpened) {
  ExpectFailure([] { OpenXlsWorkbook(FixturePath("no-such-file.xls")); },
                SpreadsheetFailure::kCannotOpen, {"no-such-file.xls"});
  ExpectFailure([] { OpenXlsWorkbook(FixturePath("make_fixtures.sh")); },
                SpreadsheetFailure::kNotAWorkbook, {"make_fixtures.sh"});
}

}  // namespace
}  // namespace tuvo::testing
