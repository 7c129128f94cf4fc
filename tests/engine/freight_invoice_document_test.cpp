// The freight transport invoice document (kind 2): document rows and fee rows.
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

// A fee row: columns 16 to 18, and texts in the columns a fee row ignores
// (too long for any of them).
void PutFeeRow(FakeSpreadsheet& sheet, std::int32_t row) {
  // Two hundred characters in columns a fee row should pass over. If one of them were written or
  // measured against its column's length, the document or the warnings would change.
  const std::u16string ignored(200, u'x');
  // Columns 4 and 5 are left out because they decide what the row is: text in column 4 would start
  // an invoice, and text in column 5 alone would stop the conversion.
  for (const int column : {1, 2, 3, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15}) {
    sheet.SetCell(row, column, ignored);
  }
  for (const int column : {16, 17, 18}) sheet.SetCell(row, column, Mark(row, column));
}

// Rows 3 and 5 each start an invoice. Row 4 adds a group to the first, rows 6 and 7 to the second,
// so five rows give a result of 2: invoices are counted, not rows.
TEST(FreightInvoiceDocument, FeeRowsAddGroupsToTheInvoiceAbove) {
  FakeSpreadsheet sheet;
  PutTitleAndHeader(sheet, FreightSheet());
  PutMarkedRow(sheet, 3, 18);
  PutFeeRow(sheet, 4);
  PutMarkedRow(sheet, 5, 18);
  PutFeeRow(sheet, 6);
  PutFeeRow(sheet, 7);
  for (std::int32_t row = 3; row <= 7; ++row) sheet.SetCell(row, 19, u"never read");
  const Outcome run = ConvertSheet(sheet);
  EXPECT_EQ(run.result, 2);
  EXPECT_TRUE(run.ui.warnings.empty());
  EXPECT_EQ(run.file, ExpectedDocument(InvoiceKind::kFreightInvoice)
                          .Row(MarkedTexts(3))
                          .Line(MarkedTexts(4))
                          .Row(MarkedTexts(5))
                          .Line(MarkedTexts(6))
                          .Line(MarkedTexts(7))
                          .Text());
  // Only columns 4 and 5 may be read here, as the row has to be told from an invoice row. The rest
  // must not be fetched at all, not merely dropped later.
  for (const std::int32_t row : {4, 6, 7}) {
    for (int column = 1; column <= 15; ++column) {
      EXPECT_EQ(sheet.WasRead(row, column), column == 4 || column == 5) << row << "," << column;
    }
  }
  for (std::int32_t row = 3; row <= 7; ++row) EXPECT_FALSE(sheet.WasRead(row, 19)) << row;
}

TEST(FreightInvoiceDocument, BlankRowsAreFeeRowsWithEmptyValues) {
  FakeSpreadsheet sheet;
  PutTitleAndHeader(sheet, FreightSheet());
  PutMarkedRow(sheet, 3, 18);
  PutMarkedRow(sheet, 5, 18);
  // Row 6 holds no cell, so it belongs to the sheet only because the used range is stretched to
  // it.
  sheet.SetUsedRows(6);  // rows 4 and 6 blank
  const Outcome run = ConvertSheet(sheet);
  EXPECT_EQ(run.result, 2);
  const std::string empty_group =
      Crlf({"  <group>", "   <xh></xh>", "   <xmmc></xmmc>", "   <je></je>", "  </group>"});
  // The group of row 4 has to close the first body, before the invoice of row 5 begins.
  EXPECT_NE(run.file->find("   <je>r3c18</je>\r\n  </group>\r\n" + empty_group + " </body>\r\n"),
            std::string::npos)
      << *run.file;
  EXPECT_TRUE(run.file->ends_with("   <je>r5c18</je>\r\n  </group>\r\n" + empty_group +
                                  " </body>\r\n</business>\r\n"))
      << *run.file;
}

// Empty and blank differ: an empty column 4 never starts an invoice, while a single blank does. In
// the third case row 4 is cleared and passes as a fee row, row 5 stops the conversion, and the
// valid row 6 cannot save it.
TEST(FreightInvoiceDocument, ColumnFourDecidesTheRowAsItReads) {
  struct Case {
    const char* what;
    std::vector<std::pair<std::int32_t, std::vector<std::u16string>>> rows;
    std::int32_t result;
    std::string warning;
  };
  const std::u16string none;
  const Case cases[] = {
      {"row 3 without a consignee",
       {{3, {u"d", none, none, none, none}}},
       -1,
       tuvo::FirstLine(tuvo::Cause::kNameMissing, 3)},
      {"row 3 with only an identification number",
       {{3, {u"d", none, none, none, u"id"}}},
       -1,
       tuvo::FirstLine(tuvo::Cause::kNameMissing, 3)},
      {"a later row with an identification number and no consignee",
       {{4, {}}, {5, {u"d", none, none, none, u"id"}}, {6, {none, none, none, u"c"}}},
       -1,
       tuvo::FirstLine(tuvo::Cause::kNameMissing, 5)},
      {"a consignee of one blank starts an invoice", {{4, {none, none, none, u" "}}}, 2, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    FakeSpreadsheet sheet;
    PutTitleAndHeader(sheet, FreightSheet());
    PutMarkedRow(sheet, 3, 18);
    for (const auto& [row, texts] : c.rows) {
      // Clears the marks set in row 3 above, so that the row holds just the texts of the case.
      for (int column = 1; column <= 18; ++column) sheet.SetCell(row, column, u"");
      sheet.SetRow(row, texts);
    }
    const Outcome run = ConvertSheet(sheet);
    EXPECT_EQ(run.result, c.result);
    // No warning marks the case that succeeds. Its blank is kept in shrmc, and the space inside
    // the end tag of djh belongs to the expected bytes.
    if (c.warning.empty()) {
      EXPECT_TRUE(run.ui.warnings.empty());
      EXPECT_NE(run.file->find(" </body>\r\n <body>\r\n  <djh></djh >\r\n  <fpdm></fpdm>\r\n  "
                               "<fphm></fphm>\r\n  <shrmc> </shrmc>\r\n"),
                std::string::npos)
          << *run.file;
    } else {
      EXPECT_EQ(run.ui.warnings, std::vector<std::string>{c.warning});
      EXPECT_FALSE(run.file.has_value());  // no document was put in place
    }
  }
}

}  // namespace
}  // namespace tuvo::testing
