// The XML Spreadsheet 2003 reader (that the workbooks SheetJS saved from the
// .xlsx fixtures read and convert as the originals, given under another
// name, is tested with every format in ../twin_cells_test.cpp and
// ../twin_documents_test.cpp): LibreOffice's exports read as their .xlsx
// twins; broken files end with a cause.
#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "spreadsheet/file_spreadsheet.h"
#include "support/gzip_file.h"
#include "support/scratch_dir.h"
#include "support/sheet_reading.h"

namespace tuvo::testing {
namespace {

std::string XmlFixture(const std::string& name) {
  return std::string(TUVO_XMLSS_FIXTURES) + "/" + name;
}
std::vector<std::string> ReadSheet(const std::string& path, int columns,
                                   std::optional<std::int32_t> max_rows = std::nullopt) {
  return testing::SheetCells(path, columns, max_rows);
}

// LibreOffice's "MS Excel 2003 XML" export of the formatted invoice workbooks
// (tests/spreadsheet/ods/fixtures/make_writer_fixtures.sh, kept compressed): every row of
// the sheet written, up to row 1048576, each ending in an empty
// <Cell ss:Index="16384"/>. Those cells carry no style, so they count for
// nothing; the filled rows' cells carry one and count. The vehicle sheet
// reads as its .xlsx twin (it stops at row 5; the whole conversion:
// ../twin_documents_test.cpp); of the VAT
// sheet's two filled rows the export keeps one (it writes a repeated row
// once) and it drops the price column's format, so it agrees with its twin
// over rows 1 to 11 but for M7.
TEST(XmlSpreadsheet, LibreOfficeExportsReadAsTheirXlsxTwins) {
  const ScratchDir dir;
  struct Case {
    const char* name;
    std::int32_t rows;
  };
  for (const Case& c :
       {Case{"formatted-vat-invoices", 11}, Case{"formatted-vehicle-invoices", 5}}) {
    SCOPED_TRACE(c.name);
    const std::string xml = dir.File(std::string(c.name) + ".xml");
    WriteWholeFile(xml, ReadGzipFile(XmlFixture("lo-" + std::string(c.name) + ".xml.gz")).value());
    const std::string twin = std::string(TUVO_WRITER_TWINS) + "/" + c.name + ".xlsx";
    const std::vector<std::string> read = ReadSheet(xml, 26);
    ASSERT_GE(read.size(), 2u);
    EXPECT_EQ(read[1], "rows " + std::to_string(c.rows));
    // The export writes the "¥"#,##0.00 style as General: M7 is the plain
    // 600.123456 there.
    std::vector<std::string> expected = ReadSheet(twin, 26, c.rows);
    std::replace(expected.begin(), expected.end(), std::string("M7 600.1235"),
                 std::string("M7 600.123456"));
    EXPECT_EQ(ReadSheet(xml, 26, c.rows), expected);
  }
}

TEST(XmlSpreadsheet, BrokenFilesEndWithTheirCause) {
  const std::string head =
      "<?xml version=\"1.0\"?>\n<Workbook xmlns=\"urn:schemas-microsoft-com:office:spreadsheet\" "
      "xmlns:ss=\"urn:schemas-microsoft-com:office:spreadsheet\">";
  struct Case {
    const char* what;
    std::string xml;
    SpreadsheetFailure code;
    const char* cause;
  };
  const auto sheet = [&](const std::string& rows) {
    return head + "<Worksheet ss:Name=\"A\"><Table>" + rows + "</Table></Worksheet></Workbook>";
  };
  const Case cases[] = {
      {"cut short", head + "<Worksheet ss:Name=\"A\"><Table><Row><Cell><Data ss:Type=\"String\">x",
       SpreadsheetFailure::kCorrupt, "not well-formed XML at line 2, column "},
      {"a document type declaration",
       "<?xml version=\"1.0\"?>\n<!DOCTYPE Workbook [<!ENTITY a \"aaaa\">]>\n" + head.substr(22) +
           "</Workbook>",
       SpreadsheetFailure::kCorrupt, "document type declaration"},
      {"an index going back",
       head + "<Worksheet ss:Name=\"A\"><Table><Row ss:Index=\"5\"/><Row "
              "ss:Index=\"3\"/></Table></Worksheet></Workbook>",
       SpreadsheetFailure::kCorrupt, "the index \"3\""},
      {"a number that is none",
       head + "<Worksheet ss:Name=\"A\"><Table><Row><Cell><Data "
              "ss:Type=\"Number\">1,5</Data></Cell></Row></Table></Worksheet></Workbook>",
       SpreadsheetFailure::kCorrupt, "cell A1: the number \"1,5\""},
      {"NaN", sheet("<Row><Cell><Data ss:Type=\"Number\">nan</Data></Cell></Row>"),
       SpreadsheetFailure::kCorrupt, "cell A1: the stored number NaN is not a number"},
      {"infinity",
       sheet("<Row><Cell ss:Index=\"2\"><Data ss:Type=\"Number\">-inf</Data></Cell></Row>"),
       SpreadsheetFailure::kCorrupt, "cell B1: the stored number -infinity"},
      {"a span past the last row", sheet("<Row ss:Index=\"1048570\" ss:Span=\"7\"/>"),
       SpreadsheetFailure::kCorrupt, "row 1048570 (which may span up to row 1048576"},
      {"spans adding up past the last row",
       sheet("<Row ss:Span=\"1048575\"/><Row ss:Span=\"1048575\"/>"), SpreadsheetFailure::kCorrupt,
       "a row comes after row 1048576"},
      {"a row after the last row", sheet("<Row ss:Index=\"1048576\"/><Row/>"),
       SpreadsheetFailure::kCorrupt, "a row comes after row 1048576"},
      {"a merge past the last column",
       sheet("<Row><Cell ss:Index=\"16380\" ss:MergeAcross=\"5\"/></Row>"),
       SpreadsheetFailure::kCorrupt, "cell XEZ1 (which may merge up to column XFD"},
      {"a span that is no number", sheet("<Row ss:Span=\"-3\"/>"), SpreadsheetFailure::kCorrupt,
       "has the span \"-3\""},
      {"a worksheet inside a worksheet",
       head + "<Worksheet ss:Name=\"A\"><Table><Row><Cell><Data "
              "ss:Type=\"String\">x</Data></Cell></Row></Table>"
              "<Worksheet ss:Name=\"B\"/><Table><Row/></Table></Worksheet></Workbook>",
       SpreadsheetFailure::kCorrupt, "sheet \"A\": line 2 opens a Worksheet inside this worksheet"},
      {"a row outside a table",
       sheet("</Table><Row><Cell><Data ss:Type=\"String\">x</Data></Cell></Row><Table>"),
       SpreadsheetFailure::kCorrupt, "holds a Row inside the Worksheet"},
      {"a table inside a cell", sheet("<Row><Cell><Table><Row/></Table></Cell></Row>"),
       SpreadsheetFailure::kCorrupt, "holds a Table inside a Cell"},
      {"more sheets than a workbook holds",
       head +
           [] {
             std::string sheets;
             for (int i = 0; i <= 65536; ++i) sheets += "<Worksheet/>";
             return sheets;
           }() +
           "</Workbook>",
       SpreadsheetFailure::kTooLarge, "holds more than 65536 sheets"},
  };
  const ScratchDir dir;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string path = dir.File("book.xml");
    WriteWholeFile(path, c.xml);
    try {
      ReadSheet(path, 2);
      ADD_FAILURE() << "read";
    } catch (const SpreadsheetError& e) {
      EXPECT_EQ(e.code(), c.code);
      EXPECT_NE(std::string(e.what()).find(c.cause), std::string::npos) << e.what();
    }
  }
}

TEST(XmlSpreadsheet, ReadsIndexGapsMergedCellsErrorsAndTheActiveSheet) {
  const ScratchDir dir;
  const std::string path = dir.File("book.xml");
  WriteWholeFile(
      path,
      "<?xml version=\"1.0\"?>\n<Workbook xmlns=\"urn:schemas-microsoft-com:office:spreadsheet\" "
      "xmlns:x=\"urn:schemas-microsoft-com:office:excel\" "
      "xmlns:ss=\"urn:schemas-microsoft-com:office:spreadsheet\">"
      "<ExcelWorkbook "
      "xmlns=\"urn:schemas-microsoft-com:office:excel\"><ActiveSheet>1</ActiveSheet></"
      "ExcelWorkbook>"
      "<Styles><Style ss:ID=\"d\"><NumberFormat ss:Format=\"Short Date\"/></Style>"
      "<Style ss:ID=\"c\"><NumberFormat ss:Format=\"&quot;¥&quot;#,##0.00\"/></Style></Styles>"
      "<Worksheet ss:Name=\"first\"><Table><Row><Cell><Data "
      "ss:Type=\"String\">no</Data></Cell></Row></Table></Worksheet>"
      "<Worksheet ss:Name=\"发票\"><Table>"
      "<Row><Cell ss:MergeAcross=\"1\"><Data ss:Type=\"String\">a&#10;b</Data></Cell><Cell><Data "
      "ss:Type=\"Boolean\">1</Data></Cell></Row>"
      "<Row ss:Index=\"3\"><Cell ss:Index=\"2\" ss:StyleID=\"d\"><Data "
      "ss:Type=\"DateTime\">2015-01-02T00:00:00.000</Data></Cell>"
      "<Cell ss:StyleID=\"c\"><Data ss:Type=\"Number\">1.123456</Data></Cell>"
      "<Cell><Data ss:Type=\"Error\">#N/A</Data></Cell>"
      "<Cell><ss:Data ss:Type=\"String\" xmlns=\"http://www.w3.org/TR/REC-html40\"><B>rich "
      "</B>text</ss:Data></Cell></Row>"
      "<Row ss:Index=\"6\"><Cell ss:StyleID=\"d\"/></Row>"
      // Empty cells without a style of their own do not count for the used
      // range, as in .xlsx; nor does a row style.
      "<Row ss:Index=\"8\" ss:StyleID=\"d\"><Cell/><Cell ss:StyleID=\"Default\"/>"
      "<Cell ss:Index=\"16384\"/></Row>"
      "</Table></Worksheet></Workbook>");
  EXPECT_EQ(ReadSheet(path, 5),
            (std::vector<std::string>{
                "sheet 发票", "rows 6",       "A1 a\nb",      "B1 ", "C1 -1", "D1 ", "E1 ",
                "A2 ",        "B2 ",          "C2 ",          "D2 ", "E2 ",   "A3 ", "B3 2015/1/2",
                "C3 1.1235",  "D3 failure 9", "E3 rich text", "A4 ", "B4 ",   "C4 ", "D4 ",
                "E4 ",        "A5 ",          "B5 ",          "C5 ", "D5 ",   "E5 ", "A6 ",
                "B6 ",        "C6 ",          "D6 ",          "E6 "}));
  // Numbers and dates hold numbers; texts, booleans and empty cells do not.
  OpenSheet sheet = OpenActiveSheet(FileSpreadsheetFactory(), path);
  EXPECT_TRUE(sheet.sheet->HoldsNumber(3, 2));
  EXPECT_TRUE(sheet.sheet->HoldsNumber(3, 3));
  EXPECT_FALSE(sheet.sheet->HoldsNumber(1, 1));
  EXPECT_FALSE(sheet.sheet->HoldsNumber(1, 3));
  EXPECT_FALSE(sheet.sheet->HoldsNumber(6, 2));
  EXPECT_EQ(sheet.sheet->UsedRangeLastColumn(), 5);
}

// How a file is stored decides what it is said to be: a namespace after a
// long comment is still an XML Spreadsheet; UTF-16 and GBK-declared XML are
// refused for their encoding, not as damaged or as something else; a file
// that is no workbook is described without its bytes.
TEST(XmlSpreadsheet, FilesAreToldByHowTheyAreStored) {
  const std::string body =
      "<Workbook xmlns=\"urn:schemas-microsoft-com:office:spreadsheet\" "
      "xmlns:ss=\"urn:schemas-microsoft-com:office:spreadsheet\"><Worksheet "
      "ss:Name=\"A\"><Table><Row><Cell><Data "
      "ss:Type=\"String\">x</Data></Cell></Row></Table></Worksheet></Workbook>";
  std::string utf16 = "\xFF\xFE";
  for (const char c : "<?xml version=\"1.0\" encoding=\"UTF-16\"?>" + body) {
    utf16 += c;
    utf16 += '\0';
  }
  struct Case {
    const char* what;
    std::string bytes;
    std::optional<SpreadsheetFailure> code;  // nothing: read
    const char* cause;
  };
  const Case cases[] = {
      {"a namespace after 2,048 bytes",
       "<?xml version=\"1.0\"?>\n<!-- " + std::string(5000, 'x') + " -->" + body, std::nullopt, ""},
      {"UTF-16", utf16, SpreadsheetFailure::kUnsupported,
       "an XML Spreadsheet 2003 saved as UTF-16 text"},
      {"GBK", "<?xml version=\"1.0\" encoding=\"GBK\"?>\n" + body, SpreadsheetFailure::kUnsupported,
       "declares its text encoded as \"GBK\""},
      {"no workbook", "secret: 12345678", SpreadsheetFailure::kNotAWorkbook,
       "the file looks like plain text"},
  };
  const ScratchDir dir;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string path = dir.File("book.xml");
    WriteWholeFile(path, c.bytes);
    try {
      EXPECT_EQ(ReadSheet(path, 1), (std::vector<std::string>{"sheet A", "rows 1", "A1 x"}));
      EXPECT_FALSE(c.code) << "read";
    } catch (const SpreadsheetError& e) {
      ASSERT_TRUE(c.code) << e.what();
      EXPECT_EQ(e.code(), *c.code);
      EXPECT_NE(std::string(e.what()).find(c.cause), std::string::npos) << e.what();
      EXPECT_EQ(std::string(e.what()).find("secret"), std::string::npos) << e.what();
      EXPECT_EQ(std::string(e.what()).find("73 65"), std::string::npos) << e.what();
    }
  }
}

// Excel writes ExcelWorkbook and Styles before the worksheets; a file that
// names the active sheet or its styles after them reads the same, and a
// cell's comment is not its text.
TEST(XmlSpreadsheet, ReadsTheActiveSheetAndStylesNamedAfterTheSheets) {
  const std::string head =
      "<?xml version=\"1.0\"?>\n<Workbook xmlns=\"urn:schemas-microsoft-com:office:spreadsheet\" "
      "xmlns:x=\"urn:schemas-microsoft-com:office:excel\" "
      "xmlns:ss=\"urn:schemas-microsoft-com:office:spreadsheet\">";
  const std::string sheets =
      "<Worksheet ss:Name=\"first\"><Table><Row><Cell><Data "
      "ss:Type=\"String\">no</Data></Cell></Row></Table></Worksheet>"
      "<Worksheet ss:Name=\"second\"><Table><Row><Cell ss:StyleID=\"d\"><Data "
      "ss:Type=\"Number\">42005</Data><Comment ss:Author=\"a\"><ss:Data "
      "xmlns=\"http://www.w3.org/TR/REC-html40\"><B>note</B></ss:Data></Comment></Cell></Row>"
      "</Table></Worksheet>";
  const std::string styles =
      "<Styles><Style ss:ID=\"d\"><NumberFormat ss:Format=\"Short Date\"/></Style></Styles>";
  const std::string active =
      "<ExcelWorkbook xmlns=\"urn:schemas-microsoft-com:office:excel\"><ActiveSheet>1</"
      "ActiveSheet></ExcelWorkbook>";
  const std::vector<std::string> expected{"sheet second", "rows 1", "A1 2015/1/1", "B1 "};
  const ScratchDir dir;
  for (const std::string& xml : {head + active + styles + sheets, head + sheets + active + styles,
                                 head + active + sheets + styles}) {
    const std::string path = dir.File("book.xml");
    WriteWholeFile(path, xml + "</Workbook>");
    EXPECT_EQ(ReadSheet(path, 2), expected) << xml;
  }
}

}  // namespace
}  // namespace tuvo::testing
