// The motor vehicle invoice document (kind 3): one body per data row.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/convert_to_xml.h"
#include "engine/messages.h"
#include "support/fake_spreadsheet.h"
#include "support/recording_ui.h"
#include "support/scratch_dir.h"
#include "support/test_sheets.h"

namespace tuvo::testing {
namespace {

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
    std::int32_t empty_row;
  };
  const Case cases[] = {
      {"row 7 after four good rows", 9, 7},
      {"a formatted but empty row below the last filled row", 7, 7},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    FakeSpreadsheet sheet;
    PutTitleAndHeader(sheet, VehicleSheet());
    for (std::int32_t row = 3; row <= c.used_rows; ++row) {
      if (row != c.empty_row) PutMarkedRow(sheet, row, 24);
    }
    sheet.SetUsedRows(c.used_rows);
    const Outcome run = ConvertSheet(sheet);
    EXPECT_EQ(run.result, -1);
    EXPECT_EQ(run.ui.warnings, std::vector<std::string>{messages::BuyerNameMissing(7)});
    EXPECT_FALSE(run.file.has_value());  // no document was put in place
    EXPECT_FALSE(sheet.WasRead(7, 1));
    EXPECT_FALSE(sheet.WasRead(8, 4));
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
