// The OpenDocument reader (that the .ods files LibreOffice saved from the
// .xlsx fixtures read and convert as the originals is tested with every
// format, in ../twin_cells_test.cpp and ../twin_documents_test.cpp): other
// writers' files read as their .xlsx twins, the corpus's .ods files read as
// its index states or end with a named cause; repeats cost only what holds a
// value.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "spreadsheet/file_spreadsheet.h"
#include "support/scratch_dir.h"
#include "support/sheet_reading.h"
#include "support/zip_rewrite.h"

namespace tuvo::testing {
namespace {

std::string OdsFixture(const std::string& name) {
  return std::string(TUVO_ODS_FIXTURES) + "/" + name;
}
std::string WriterTwin(const std::string& name) {
  return std::string(TUVO_WRITER_TWINS) + "/" + name;
}

// A part that declares a document type is refused before anything is read,
// and the description says which file and which part.
TEST(OpenDocument, ADocumentTypeDeclarationIsRefusedNamingTheFileAndPart) {
  const ScratchDir dir;
  const std::string ods = dir.File("doctype.ods");
  WriteWholeFile(ods, ReadWholeFile(OdsFixture("vat-invoices.ods")).value());
  testing::WriteZipPart(ods, "content.xml",
                        "<?xml version=\"1.0\"?><!DOCTYPE x [<!ENTITY a \"aaaa\">]>"
                        "<office:document-content "
                        "xmlns:office=\"urn:oasis:names:tc:opendocument:xmlns:office:1.0\"/>");
  const std::optional<SpreadsheetError> error =
      testing::FailureOf([&] { testing::SheetCells(ods, 1); });
  ASSERT_TRUE(error.has_value());
  EXPECT_EQ(error->code(), SpreadsheetFailure::kCorrupt);
  const std::string description = error->description();
  EXPECT_NE(description.find(ods), std::string::npos) << description;
  EXPECT_NE(description.find("content.xml"), std::string::npos) << description;
  EXPECT_NE(description.find("document type declaration"), std::string::npos) << description;
}

// What LibreOffice and Gnumeric wrote from the formatted invoice workbooks
// (fixtures/make_writer_fixtures.sh): trailing rows filled with a colour
// count as in .xlsx (the VAT sheet's rows 11 and 12 become empty goods lines,
// the vehicle sheet stops at row 5), and the "¥"#,##0.00 price column, a
// number style with a ¥ text, makes currency amounts (M7 600.123456 is
// 600.1235). Every cell agrees with the .xlsx twin (and so does the whole
// conversion: ../twin_documents_test.cpp).
TEST(OpenDocument, WriterFixturesReadAsTheirXlsxTwins) {
  struct Case {
    const char* ods;
    const char* twin;
    std::vector<std::string> cells;  // some of what SheetCells gives
  };
  const Case cases[] = {
      {"lo-formatted-vat-invoices.ods",
       "formatted-vat-invoices.xlsx",
       {"rows 12", "M5 4860", "M7 600.1235", "N7 1", "O7 600", "A12 ", "P12 "}},
      {"gnumeric-formatted-vat-invoices.ods",
       "formatted-vat-invoices.xlsx",
       {"rows 12", "M5 4860", "M7 600.1235", "N7 1", "O7 600", "A12 ", "P12 "}},
      {"lo-formatted-vehicle-invoices.ods",
       "formatted-vehicle-invoices.xlsx",
       {"rows 5", "O3 168000", "D4 张伟", "D5 "}},
      {"gnumeric-formatted-vehicle-invoices.ods",
       "formatted-vehicle-invoices.xlsx",
       {"rows 5", "O3 168000", "D4 张伟", "D5 "}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.ods);
    const std::vector<std::string> read = testing::SheetCells(OdsFixture(c.ods), 26);
    for (const std::string& cell : c.cells) {
      EXPECT_NE(std::find(read.begin(), read.end(), cell), read.end()) << cell;
    }
    EXPECT_EQ(read, testing::SheetCells(WriterTwin(c.twin), 26));
    // Which cells hold numbers (a check's advice on identifiers stored as
    // numbers rests on it), and how far the used range reaches.
    OpenSheet ods = OpenActiveSheet(FileSpreadsheetFactory(), OdsFixture(c.ods));
    OpenSheet xlsx = OpenActiveSheet(FileSpreadsheetFactory(), WriterTwin(c.twin));
    EXPECT_EQ(ods.sheet->UsedRangeLastColumn(), xlsx.sheet->UsedRangeLastColumn());
    int numbers = 0;
    for (std::int32_t row = 1; row <= xlsx.Rows(); ++row) {
      for (std::int32_t column = 1; column <= 26; ++column) {
        const bool number = xlsx.sheet->HoldsNumber(row, column);
        numbers += number ? 1 : 0;
        EXPECT_EQ(ods.sheet->HoldsNumber(row, column), number) << row << " " << column;
      }
    }
    EXPECT_GT(numbers, 0);
  }
}

// Repeated formatted cells extend the used range at the cost of their bounds
// alone, and count within the reader's cap on repeated cells: LibreOffice's
// closing repeat of rows 11 to 1048575, given a cell style in one column,
// makes the used range reach row 1048575 at once; in every column it is over
// the cap and refused.
TEST(OpenDocument, RepeatedFormattedCellsCountWithinTheCap) {
  const ScratchDir dir;
  for (const bool every_column : {false, true}) {
    SCOPED_TRACE(every_column);
    const std::string path = dir.File(every_column ? "wide.ods" : "narrow.ods");
    WriteWholeFile(path, ReadWholeFile(OdsFixture("used_blank.ods")).value());
    testing::RewriteZipPart(path, "content.xml", [&](std::string xml) {
      const std::string closing =
          "<table:table-row table:style-name=\"ro1\" table:number-rows-repeated=\"1048565\">"
          "<table:table-cell table:number-columns-repeated=\"16384\"/></table:table-row>";
      const std::size_t at = xml.find(closing);
      EXPECT_NE(at, std::string::npos);
      if (at == std::string::npos) return xml;
      return xml.replace(at, closing.size(),
                         std::string("<table:table-row table:style-name=\"ro1\" "
                                     "table:number-rows-repeated=\"1048565\"><table:table-cell "
                                     "table:style-name=\"ce1\" table:number-columns-repeated=\"") +
                             (every_column ? "16384" : "1") + "\"/></table:table-row>");
    });
    if (every_column) {
      const std::optional<SpreadsheetError> refused =
          testing::FailureOf([&] { testing::SheetCells(path, 1, 1); });
      ASSERT_TRUE(refused.has_value());
      EXPECT_EQ(refused->code(), SpreadsheetFailure::kTooLarge);
    } else {
      EXPECT_EQ(OpenActiveSheet(FileSpreadsheetFactory(), path).Rows(), 1048575);
    }
  }
}

// A copy of strings.ods whose content.xml holds `tables`, stored (and whose
// settings name `active`, when given).
std::string OdsWith(const ScratchDir& dir, const std::string& tables,
                    const std::string& active = "") {
  const std::string path = dir.File("book.ods");
  WriteWholeFile(path, ReadWholeFile(OdsFixture("strings.ods")).value());
  WriteZipPart(path, "content.xml",
               "<?xml version=\"1.0\" encoding=\"UTF-8\"?><office:document-content "
               "xmlns:office=\"urn:oasis:names:tc:opendocument:xmlns:office:1.0\" "
               "xmlns:table=\"urn:oasis:names:tc:opendocument:xmlns:table:1.0\" "
               "xmlns:text=\"urn:oasis:names:tc:opendocument:xmlns:text:1.0\"><office:body>"
               "<office:spreadsheet>" +
                   tables + "</office:spreadsheet></office:body></office:document-content>",
               /*compress=*/false);
  if (active.empty()) {
    RemoveZipPart(path, "settings.xml");
  } else {
    WriteOdsActiveTable(path, active);
  }
  return path;
}

std::string Table(const std::string& name, const std::string& rows) {
  return "<table:table table:name=\"" + name + "\">" + rows + "</table:table>";
}
std::string Row(const std::string& cells, const std::string& attributes = "") {
  return "<table:table-row" + attributes + ">" + cells + "</table:table-row>";
}
std::string Text(const std::string& text, const std::string& attributes = "") {
  return "<table:table-cell office:value-type=\"string\"" + attributes + "><text:p>" + text +
         "</text:p></table:table-cell>";
}
std::string Float(const std::string& value) {
  return "<table:table-cell office:value-type=\"float\" office:value=\"" + value + "\"/>";
}
std::string Repeat(const std::string& text, int times) {
  std::string all;
  for (int i = 0; i < times; ++i) all += text;
  return all;
}

// What a reader cannot take whole is refused with its place: a sub-table
// (whose rows would be lost), NaN and infinity, and repeats, spaces, texts
// and styles past budgets no real workbook comes near, before their memory
// is taken.
TEST(OpenDocument, RefusesWhatItWouldLoseOrCannotHold) {
  struct Case {
    const char* what;
    std::string tables;
    SpreadsheetFailure code;
    std::string cause;
  };
  const std::string spaces = "<text:s text:c=\"1024\"/>";
  const Case cases[] = {
      {"a sub-table in a cell",
       Table("A", Row(Text("1")) +
                      Row(Text("2") + "<table:table-cell><table:table table:name=\"sub\">" +
                          Row(Text("x")) + "</table:table></table:table-cell>") +
                      Row(Text("3"))),
       SpreadsheetFailure::kUnsupported, "cell B2: the cell holds a table of its own"},
      {"a row inside a cell",
       Table("A", Row("<table:table-cell>" + Row(Text("x")) + "</table:table-cell>")),
       SpreadsheetFailure::kCorrupt, "cell A1: the cell holds a table:table-row of its own"},
      {"NaN", Table("A", Row(Text("x") + Float("NaN"))), SpreadsheetFailure::kCorrupt,
       "cell B1: the stored number NaN is not a number a cell can hold"},
      {"infinity", Table("A", Row(Float("-inf"))), SpreadsheetFailure::kCorrupt,
       "cell A1: the stored number -infinity"},
      {"repeats past the budget",
       Table("A", Row(Text("1") + Text("2"), " table:number-rows-repeated=\"1048576\"")),
       SpreadsheetFailure::kTooLarge, "come to more than 134217728 bytes"},
      {"repeated cells of long text",
       Table("A", Row(Text(std::string(4000, 'x'), " table:number-columns-repeated=\"16384\""),
                      " table:number-rows-repeated=\"3\"")),
       SpreadsheetFailure::kTooLarge, "come to more than 134217728 bytes"},
      {"a cell's text past its bound", Table("A", Row(Text(Repeat(spaces, 1025)))),
       SpreadsheetFailure::kTooLarge, "cell A1: the cell's text is longer than 1048576 bytes"},
      {"spaces past the budget", Table("A", Row(Repeat(Text(Repeat(spaces, 1000)), 70))),
       SpreadsheetFailure::kTooLarge, "come to more than 134217728 bytes"},
      {"styles past their bound",
       "</office:spreadsheet></office:body><office:automatic-styles>" +
           Repeat("<style:style xmlns:style=\"urn:oasis:names:tc:opendocument:xmlns:style:1.0\" "
                  "style:name=\"" +
                      std::string(400000, 's') + "\" style:data-style-name=\"" +
                      std::string(400000, 'd') + "\"/>",
                  42) +
           "</office:automatic-styles><office:body><office:spreadsheet>" +
           Table("A", Row(Text("1"))),
       SpreadsheetFailure::kTooLarge, "the styles come to more than 33554432 bytes"},
  };
  const ScratchDir dir;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string path = OdsWith(dir, c.tables);
    try {
      SheetCells(path, 3);
      ADD_FAILURE() << "read";
    } catch (const SpreadsheetError& e) {
      EXPECT_EQ(e.code(), c.code);
      EXPECT_NE(std::string(e.what()).find(c.cause), std::string::npos) << e.what();
    }
  }
}

// content.xml is read once: the table named active is read wherever it
// comes, the first one when the name is not there, and a fault in a table
// that is not read does not count.
TEST(OpenDocument, ReadsTheNamedTableInOnePass) {
  const ScratchDir dir;
  const std::string tables = Table("A", Row(Text("a") + Float("x"))) +
                             Table("B", Row(Text("b") + Text("   ", "")) +
                                            Row(Text("c"), " table:number-rows-repeated=\"2\""));
  EXPECT_EQ(SheetCells(OdsWith(dir, tables, "B"), 1),
            (std::vector<std::string>{"sheet B", "rows 3", "A1 b", "A2 c", "A3 c"}));
  const std::string first = Table("A", Row(Text("a"))) + Table("B", Row(Text("b")));
  EXPECT_EQ(SheetCells(OdsWith(dir, first, "Z"), 1),
            (std::vector<std::string>{"sheet A", "rows 1", "A1 a"}));
  try {
    SheetCells(OdsWith(dir, tables, "Z"), 2);
    ADD_FAILURE() << "read";
  } catch (const SpreadsheetError& e) {
    EXPECT_NE(std::string(e.what()).find("sheet \"A\", cell B1: the value \"x\""),
              std::string::npos)
        << e.what();
  }
}

// A manifest is read as XML: a comment mentioning encryption data does not
// make a package encrypted.
TEST(OpenDocument, ManifestCommentIsNoEncryption) {
  const ScratchDir dir;
  const std::string path = OdsWith(dir, Table("A", Row(Text("a"))));
  ReplaceInZipPart(path, "META-INF/manifest.xml", "<manifest:file-entry",
                   "<!-- no manifest:encryption-data here --><manifest:file-entry");
  EXPECT_EQ(SheetCells(path, 1), (std::vector<std::string>{"sheet A", "rows 1", "A1 a"}));
  ReplaceInZipPart(path, "META-INF/manifest.xml", "<manifest:file-entry",
                   "<manifest:encryption-data/><manifest:file-entry");
  try {
    SheetCells(path, 1);
    ADD_FAILURE() << "read";
  } catch (const SpreadsheetError& e) {
    EXPECT_EQ(e.code(), SpreadsheetFailure::kEncrypted);
  }
}

// The corpus's .ods files, with what its index says they hold.
TEST(OpenDocument, CorpusFilesReadAsTheirIndexStates) {
  const std::string corpus = std::string(TUVO_CORPUS_DIR) + "/ods/";
  if (!std::filesystem::is_directory(corpus)) GTEST_SKIP() << "no corpus at " << corpus;
  struct Expected {
    const char* file;
    int columns;
    std::int32_t rows;
    std::vector<std::string> cells;  // the first cells, row by row
  };
  const Expected cases[] = {
      {"calamine_date.ods",
       1,
       4,
       {"A1 2021/1/1", "A2 2021/1/1 10:10:10", "A3 0.423726851851852", "A4 0.423728280740741"}},
      // A3 lies under a merge: a covered cell is empty, whatever it holds.
      {"calamine_covered.ods", 1, 2, {"A1 a1", "A2 a2"}},
      {"calamine_special_cells.ods",
       1,
       5,
       {"A1 Split\nLine", "A2 Value  With spaces", "A3 Value   With 3 spaces",
        "A4  Value   With spaces before and after ",
        "A5   Value   With 2 spaces before and after  "}},
      // A4 and A6 are empty cells with number formats of their own (ce8, ce9):
      // they count for the used range, as in .xlsx.
      {"calamine_richtext_issue.ods", 1, 6, {"A1 abc"}},
      {"calamine_with-annotation.ods", 1, 1, {"A1 cell a.1"}},
      {"phpss_RepeatedCells.ods",
       11,
       1,
       {"A1 TestA", "B1 ", "C1 ", "D1 ", "E1 TestE", "F1 ", "G1 TestG", "H1 A", "I1 A", "J1 A",
        "K1 TestK"}},
      {"phpss_RepeatedDataCells.ods",
       11,
       1,
       {"A1 TestA", "B1 ", "C1 ", "D1 ", "E1 TestE", "F1 ", "G1 TestG", "H1 SameValue",
        "I1 SameValue", "J1 SameValue", "K1 TestK"}},
      {"phpss_nomimetype.ods", 2, 1, {"A1 Hello", "B1 World"}},
      // Excel's export styles B:XFD of rows 1-13 and 129-563 with ce2 (a font),
      // which is not the columns' default cell style ce5: those rows count.
      {"calamine_single-empty.ods",
       1,
       563,
       {"A1 StringCol", "A2 bbb", "A3 ccc", "A4 ddd", "A5 eee", "A6 ", "A7 ", "A8 ", "A9 ", "A10 ",
        "A11 ", "A12 ", "A13 zzz"}},
  };
  for (const Expected& c : cases) {
    SCOPED_TRACE(c.file);
    std::vector<std::string> cells = testing::SheetCells(corpus + c.file, c.columns);
    ASSERT_GE(cells.size(), 2u);
    EXPECT_EQ(cells[1], "rows " + std::to_string(c.rows));
    cells.erase(cells.begin(), cells.begin() + 2);
    cells.resize(std::min(cells.size(), c.cells.size()));
    EXPECT_EQ(cells, c.cells);
  }
  // Every other .ods of the corpus opens or ends with a named cause.
  for (const auto& entry : std::filesystem::directory_iterator(corpus)) {
    SCOPED_TRACE(entry.path().filename().string());
    try {
      testing::SheetCells(entry.path().string(), 8, 200);
    } catch (const SpreadsheetError& e) {
      EXPECT_NE(std::string(e.what()).find(entry.path().filename().string()), std::string::npos)
          << e.what();
    }
  }
  const std::optional<SpreadsheetError> encrypted =
      testing::FailureOf([&] { testing::SheetCells(corpus + "calamine_pass_protected.ods", 1); });
  ASSERT_TRUE(encrypted.has_value());
  EXPECT_EQ(encrypted->code(), SpreadsheetFailure::kEncrypted);
}

}  // namespace
}  // namespace tuvo::testing
