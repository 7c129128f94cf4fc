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

// The 26 lines of one body holding the marked cells of `row`, from the
// element table of the document.
std::vector<std::string> MarkedBody(std::int32_t row) {
  static const char* const kTags[] = {"djh",   "fpdm",   "fphm",  "gfdwmc", "sfzhm",  "gfdwsbh",
                                      "cllx",  "cpxh",   "cd",    "hgzh",   "jkzmsh", "sjdh",
                                      "fdjhm", "clsbdh", "jshj",  "dh",     "zh",     "dz",
                                      "khyh",  "zzssl",  "zzsse", "bhsj",   "dw",     "xcrs"};
  std::vector<std::string> lines = {" <body>"};
  for (int column = 1; column <= 24; ++column) {
    const std::string tag = kTags[column - 1];
    const std::string close = column == 1 ? "</djh >" : "</" + tag + ">";
    lines.push_back("  <" + tag + ">" + MarkBytes(row, column) + close);
  }
  lines.push_back(" </body>");
  return lines;
}

TEST(VehicleInvoiceDocument, EveryDataRowIsOneDocument) {
  FakeSpreadsheet sheet;
  PutTitleAndHeader(sheet, VehicleSheet());
  for (std::int32_t row = 3; row <= 5; ++row) {
    PutMarkedRow(sheet, row, 24);
    sheet.SetCell(row, 25, u"never read");
  }
  const Outcome run = ConvertSheet(sheet);
  EXPECT_EQ(run.result, 3);
  std::vector<std::string> lines = {R"(<?xml version="1.0" encoding="gbk"?>)", "<business>"};
  for (std::int32_t row = 3; row <= 5; ++row) {
    const std::vector<std::string> body = MarkedBody(row);
    lines.insert(lines.end(), body.begin(), body.end());
  }
  lines.push_back("</business>");
  EXPECT_EQ(run.file, Crlf(lines));
  // The one-row document of the ways-out tests, typed line by line, agrees.
  EXPECT_EQ(Crlf(std::vector<std::string>{lines.begin(), lines.begin() + 28}) + "</business>\r\n",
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
  EXPECT_EQ(run.file, Crlf({
                          R"(<?xml version="1.0" encoding="gbk"?>)",
                          "<business>",
                          " <body>",
                          "  <djh></djh >",
                          "  <fpdm></fpdm>",
                          "  <fphm></fphm>",
                          "  <gfdwmc>   </gfdwmc>",
                          "  <sfzhm></sfzhm>",
                          "  <gfdwsbh></gfdwsbh>",
                          "  <cllx></cllx>",
                          "  <cpxh></cpxh>",
                          "  <cd></cd>",
                          "  <hgzh></hgzh>",
                          "  <jkzmsh></jkzmsh>",
                          "  <sjdh></sjdh>",
                          "  <fdjhm></fdjhm>",
                          "  <clsbdh></clsbdh>",
                          "  <jshj></jshj>",
                          "  <dh></dh>",
                          "  <zh></zh>",
                          "  <dz></dz>",
                          "  <khyh></khyh>",
                          "  <zzssl></zzssl>",
                          "  <zzsse></zzsse>",
                          "  <bhsj></bhsj>",
                          "  <dw></dw>",
                          "  <xcrs></xcrs>",
                          " </body>",
                          "</business>",
                      }));
}

}  // namespace
}  // namespace tuvo::testing
