// Formulas that openpyxl wrote without their results (fixtures/
// make_fixtures.py) are computed when their cells are read (the workbook
// converts exactly as its twin with the results stored, vat-invoices.xlsx:
// ../twin_documents_test.cpp);
// a formula this program does not compute fails naming the cell and the
// formula, and one whose result is an error value names that value.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "spreadsheet/file_spreadsheet.h"
#include "support/scratch_dir.h"
#include "support/sheet_reading.h"
#include "support/zip_rewrite.h"

namespace tuvo::testing {
namespace {

std::string Fixture(const std::string& name) {
  return std::string(TUVO_XLSX_WRITER_FIXTURES) + "/" + name;
}

TEST(XlsxFormulas, WithoutStoredResultsAreComputedAsExcelDoes) {
  const std::vector<std::string> cells =
      testing::SheetCells(Fixture("openpyxl-formulas.xlsx"), 26, 10);
  const char* const expected[] = {
      // 金额 =M*N on every goods row.
      "O5 9720", "O6 722", "O7 600", "O8 7800", "O9 36000", "O10 9000",
      // ROUND over a rate on another sheet, IF, SUM of a range, &, TEXT,
      // VALUE, ROUNDUP - ROUNDDOWN in IEEE doubles, MAX / MIN.
      "Q5 1263.6", "R5 大额", "S5 11042", "T5 FP20261201001-1", "U5 180.50", "V5 1236.5",
      "W5 0.0999999999999943", "X5 26.9252077562327",
      // Left to a spreadsheet program; an error result.
      "Y5 failure 9", "Z5 failure 9"};
  for (const char* cell : expected) {
    EXPECT_NE(std::find(cells.begin(), cells.end(), cell), cells.end()) << cell;
  }
}

// A shared formula (as Excel saves a formula filled down) without results:
// its later cells read the first cell's formula with their references moved.
TEST(XlsxFormulas, SharedWithoutStoredResultsAreComputedInEveryCell) {
  const ScratchDir dir;
  const std::string path = dir.File("shared.xlsx");
  WriteWholeFile(path, ReadWholeFile(Fixture("openpyxl-formulas.xlsx")).value());
  RewriteZipPart(path, "xl/worksheets/sheet1.xml", [](std::string xml) {
    for (int row = 5; row <= 10; ++row) {
      const std::string r = std::to_string(row);
      const std::string cell = "<c r=\"O" + r + "\"><f>M" + r + "*N" + r + "</f><v></v></c>";
      const std::size_t at = xml.find(cell);
      EXPECT_NE(at, std::string::npos) << cell;
      if (at == std::string::npos) continue;
      xml.replace(at, cell.size(),
                  row == 5 ? "<c r=\"O5\"><f t=\"shared\" ref=\"O5:O10\" si=\"0\">M5*$N5</f></c>"
                           : "<c r=\"O" + r + "\"><f t=\"shared\" si=\"0\"/></c>");
    }
    return xml;
  });
  const std::vector<std::string> cells = testing::SheetCells(path, 15, 10);
  for (const char* cell : {"O5 9720", "O6 722", "O7 600", "O8 7800", "O9 36000", "O10 9000"}) {
    EXPECT_NE(std::find(cells.begin(), cells.end(), cell), cells.end()) << cell;
  }
}

TEST(XlsxFormulas, ThatCannotBeComputedNameTheCellAndTheFormula) {
  OpenSheet open = OpenActiveSheet(FileSpreadsheetFactory(), Fixture("openpyxl-formulas.xlsx"));
  std::u16string text;
  const auto y5 = FailureOf([&] { open.sheet->ReadCellText(5, 25, text); });
  ASSERT_TRUE(y5.has_value());
  EXPECT_EQ(y5->code(), SpreadsheetFailure::kCellValue);
  EXPECT_NE(y5->description().find("Y5"), std::string::npos) << y5->description();
  EXPECT_NE(y5->description().find("=VLOOKUP(A5,A5:B9,2,FALSE)"), std::string::npos)
      << y5->description();
  EXPECT_NE(y5->description().find("never stored"), std::string::npos) << y5->description();
  EXPECT_EQ(y5->found(), "=VLOOKUP(A5,A5:B9,2,FALSE)");
  const auto z5 = FailureOf([&] { open.sheet->ReadCellText(5, 26, text); });
  ASSERT_TRUE(z5.has_value());
  EXPECT_EQ(z5->code(), SpreadsheetFailure::kCellValue);
  EXPECT_EQ(z5->found(), "#DIV/0!");
  EXPECT_NE(z5->description().find("=O5/(N5-2)"), std::string::npos) << z5->description();
  // The cells read before and after are not disturbed.
  open.sheet->ReadCellText(6, 15, text);
  EXPECT_EQ(text, u"722");
  open.sheet->ReadCellText(5, 1, text);
  EXPECT_EQ(text, u"FP20261201001");
}

}  // namespace
}  // namespace tuvo::testing
