// The motor vehicle invoice document (kind 3): one body per data row.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/causes.h"
#include "engine/convert_to_xml.h"
#include "support/fake_spreadsheet.h"
#include "support/recording_ui.h"
#include "support/scratch_dir.h"
#include "support/test_sheets.h"

namespace tuvo::testing {
namespace {

// Fills a fake sheet with vehicle rows from row 3 on, converts it and checks the result, the
// warnings and the document. A good run returns the number of data rows, since no row joins the
// one above. A row whose column 4, the buyer name, is empty ends the run with -1 and leaves no
// file.
TEST(VehicleInvoiceDocument, EveryDataRowIsOneDocument) {
  FakeSpreadsheet sheet;
  PutTitleAndHeader(sheet, VehicleSheet());
  for (std::int32_t row = 3; row <= 5; ++row) {
    PutMarkedRow(sheet, row, 24);
    sheet.SetCell(row, 25, u"never read");
  }
  const Outcome run = ConvertSheet(sheet);
  EXPECT_EQ(run.result, 3);
  EXPECT_EQ(run.file, ExpectedDocument(InvoiceKind::kVehicleInvoice)
                          .Row(MarkedTexts(3))
                          .Row(MarkedTexts(4))
                          .Row(MarkedTexts(5))
                          .Text());
  // The one-row document of the ways-out tests is the first row of this one.
  EXPECT_EQ(ExpectedDocument(InvoiceKind::kVehicleInvoice).Row(MarkedTexts(3)).Text(),
            OneMarkedDocument(InvoiceKind::kVehicleInvoice));
  for (std::int32_t row = 1; row <= 5; ++row) EXPECT_FALSE(sheet.WasRead(row, 25));
}

TEST(VehicleInvoiceDocument, RowWithoutABuyerNameStopsTheRun) {
  struct Case {
    const char* what;
    std::int32_t used_rows;
    bool row_empty;  // else row 7 holds its 单据号 only
    const char* code;
    const char* detail;
  };
  const Case cases[] = {
      {"an empty row 7 after four good rows", 9, true, "empty-rows", "第7行是只设置了格式"},
      {"formatted but empty rows below the last filled row", 8, true, "empty-rows",
       "第7行到第8行（共2行）是只设置了格式"},
      {"row 7 without its name", 9, false, "name-missing", "D7单元格"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    FakeSpreadsheet sheet;
    PutTitleAndHeader(sheet, VehicleSheet());
    for (std::int32_t row = 3; row <= c.used_rows; ++row) {
      if (row < 7 || (row > 7 && c.used_rows == 9)) PutMarkedRow(sheet, row, 24);
    }
    if (!c.row_empty) sheet.SetCell(7, 1, u"7");
    sheet.SetUsedRows(c.used_rows);
    const Outcome run = ConvertSheet(sheet);
    EXPECT_EQ(run.result, -1);
    EXPECT_EQ(run.ui.warnings,
              std::vector<std::string>{tuvo::FirstLine(tuvo::Cause::kNameMissing, 7)});
    ASSERT_EQ(run.ui.shown.size(), 1u);
    EXPECT_EQ(run.ui.shown[0].code, c.code);
    EXPECT_NE(run.ui.shown[0].detail.find(c.detail), std::string::npos) << run.ui.shown[0].detail;
    EXPECT_FALSE(run.file.has_value());  // no document was put in place
    // The run stopped at row 7: of a filled row 8 at most its first cell was
    // read, to tell where the empty rows end.
    if (c.used_rows == 9) {
      EXPECT_FALSE(sheet.WasRead(8, 4));
    }
  }
}

TEST(VehicleInvoiceDocument, BuyerNameOfBlanksPassesAndIsWrittenAsItIs) {
  FakeSpreadsheet sheet;
  PutTitleAndHeader(sheet, VehicleSheet());
  sheet.SetCell(3, 4, u"   ");
  const Outcome run = ConvertSheet(sheet);
  EXPECT_EQ(run.result, 1);
  EXPECT_EQ(run.file,
            ExpectedDocument(InvoiceKind::kVehicleInvoice).Row(TextsFrom(4, {"   "})).Text());
}

}  // namespace
}  // namespace tuvo::testing
