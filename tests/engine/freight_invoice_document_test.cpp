// The freight transport invoice document (kind 2): document rows and fee rows.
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

// A fee row: columns 16 to 18, and texts in the columns a fee row ignores
// (too long for any of them).
void PutFeeRow(FakeSpreadsheet& sheet, std::int32_t row) {
  const std::u16string ignored(200, u'x');
  for (const int column : {1, 2, 3, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15}) {
    sheet.SetCell(row, column, ignored);
  }
  for (const int column : {16, 17, 18}) sheet.SetCell(row, column, Mark(row, column));
}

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
  EXPECT_EQ(run.file, Crlf({
                          R"(<?xml version="1.0" encoding="gbk"?>)",
                          "<business>",
                          " <body>",
                          "  <djh>r3c1</djh >",
                          "  <fpdm>r3c2</fpdm>",
                          "  <fphm>r3c3</fphm>",
                          "  <shrmc>r3c4</shrmc>",
                          "  <shrsbh>r3c5</shrsbh>",
                          "  <fhrmc>r3c6</fhrmc>",
                          "  <fhrsbh>r3c7</fhrsbh>",
                          "  <spfmc>r3c8</spfmc>",
                          "  <spfsbh>r3c9</spfsbh>",
                          "  <hjje>r3c10</hjje>",
                          "  <slv>r3c11</slv>",
                          "  <se>r3c12</se>",
                          "  <jshj>r3c13</jshj>",
                          "  <skr>r3c14</skr>",
                          "  <fhr>r3c15</fhr>",
                          "  <group>",
                          "   <xh>r3c16</xh>",
                          "   <xmmc>r3c17</xmmc>",
                          "   <je>r3c18</je>",
                          "  </group>",
                          "  <group>",
                          "   <xh>r4c16</xh>",
                          "   <xmmc>r4c17</xmmc>",
                          "   <je>r4c18</je>",
                          "  </group>",
                          " </body>",
                          " <body>",
                          "  <djh>r5c1</djh >",
                          "  <fpdm>r5c2</fpdm>",
                          "  <fphm>r5c3</fphm>",
                          "  <shrmc>r5c4</shrmc>",
                          "  <shrsbh>r5c5</shrsbh>",
                          "  <fhrmc>r5c6</fhrmc>",
                          "  <fhrsbh>r5c7</fhrsbh>",
                          "  <spfmc>r5c8</spfmc>",
                          "  <spfsbh>r5c9</spfsbh>",
                          "  <hjje>r5c10</hjje>",
                          "  <slv>r5c11</slv>",
                          "  <se>r5c12</se>",
                          "  <jshj>r5c13</jshj>",
                          "  <skr>r5c14</skr>",
                          "  <fhr>r5c15</fhr>",
                          "  <group>",
                          "   <xh>r5c16</xh>",
                          "   <xmmc>r5c17</xmmc>",
                          "   <je>r5c18</je>",
                          "  </group>",
                          "  <group>",
                          "   <xh>r6c16</xh>",
                          "   <xmmc>r6c17</xmmc>",
                          "   <je>r6c18</je>",
                          "  </group>",
                          "  <group>",
                          "   <xh>r7c16</xh>",
                          "   <xmmc>r7c17</xmmc>",
                          "   <je>r7c18</je>",
                          "  </group>",
                          " </body>",
                          "</business>",
                      }));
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
  sheet.SetUsedRows(6);  // rows 4 and 6 blank
  const Outcome run = ConvertSheet(sheet);
  EXPECT_EQ(run.result, 2);
  const std::string empty_group =
      Crlf({"  <group>", "   <xh></xh>", "   <xmmc></xmmc>", "   <je></je>", "  </group>"});
  EXPECT_NE(run.file->find("   <je>r3c18</je>\r\n  </group>\r\n" + empty_group + " </body>\r\n"),
            std::string::npos)
      << *run.file;
  EXPECT_TRUE(run.file->ends_with("   <je>r5c18</je>\r\n  </group>\r\n" + empty_group +
                                  " </body>\r\n</business>\r\n"))
      << *run.file;
}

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
       messages::BuyerNameMissing(3)},
      {"row 3 with only an identification number",
       {{3, {u"d", none, none, none, u"id"}}},
       -1,
       messages::BuyerNameMissing(3)},
      {"a later row with an identification number and no consignee",
       {{4, {}}, {5, {u"d", none, none, none, u"id"}}, {6, {none, none, none, u"c"}}},
       -1,
       messages::BuyerNameMissing(5)},
      {"a consignee of one blank starts an invoice", {{4, {none, none, none, u" "}}}, 2, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    FakeSpreadsheet sheet;
    PutTitleAndHeader(sheet, FreightSheet());
    PutMarkedRow(sheet, 3, 18);
    for (const auto& [row, texts] : c.rows) {
      for (int column = 1; column <= 18; ++column) sheet.SetCell(row, column, u"");
      sheet.SetRow(row, texts);
    }
    const Outcome run = ConvertSheet(sheet);
    EXPECT_EQ(run.result, c.result);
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
