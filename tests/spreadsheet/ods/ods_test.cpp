// The OpenDocument reader: .ods files that LibreOffice saved from the .xlsx
// fixtures read as the .xlsx reader reads the originals (that they convert to
// the same documents is tested with every format, in ../twin_documents_test.cpp);
// the corpus's .ods files read as its index states or end with a named cause;
// repeats cost only what holds a value.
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
std::string XlsxFixture(const std::string& name) {
  return std::string(TUVO_XLSX_FIXTURES) + "/" + name;
}
std::string WriterTwin(const std::string& name) {
  return std::string(TUVO_WRITER_TWINS) + "/" + name;
}

// settings.xml naming `table` the active table, as LibreOffice writes it
// from a window (a conversion without one names none).
std::string SettingsNaming(const std::string& table) {
  return "<?xml version=\"1.0\" encoding=\"UTF-8\"?><office:document-settings "
         "xmlns:config=\"urn:oasis:names:tc:opendocument:xmlns:config:1.0\" "
         "xmlns:office=\"urn:oasis:names:tc:opendocument:xmlns:office:1.0\"><office:settings>"
         "<config:config-item-set "
         "config:name=\"ooo:view-settings\"><config:config-item-map-indexed "
         "config:name=\"Views\"><config:config-item-map-entry><config:config-item "
         "config:name=\"ViewId\" "
         "config:type=\"string\">view1</config:config-item><config:config-item "
         "config:name=\"ActiveTable\" config:type=\"string\">" +
         table +
         "</config:config-item></config:config-item-map-entry></config:config-item-map-indexed>"
         "</config:config-item-set></office:settings></office:document-settings>";
}

TEST(OpenDocument, ReadsAsTheXlsxReaderReadsTheOriginal) {
  const ScratchDir dir;
  // The data sheet of cells.xlsx is its second one, and the active one.
  const std::string cells = dir.File("cells.ods");
  WriteWholeFile(cells, ReadWholeFile(OdsFixture("cells.ods")).value());
  testing::WriteZipPart(cells, "settings.xml", SettingsNaming("数据"));
  for (const std::string name : {"cells", "strings", "used_blank", "used_mulblank", "used_row",
                                 "vat-invoices", "freight-invoices", "vehicle-invoices"}) {
    SCOPED_TRACE(name);
    const std::string ods = name == "cells" ? cells : OdsFixture(name + ".ods");
    // Formatted empty cells extend the used range as in .xlsx: the row
    // counts agree, and so do the cells.
    const std::vector<std::string> read = testing::SheetCells(ods, 26);
    const std::vector<std::string> original = testing::SheetCells(XlsxFixture(name + ".xlsx"), 26);
    ASSERT_EQ(read.size(), original.size());
    for (std::size_t i = 0; i < read.size(); ++i) {
      // Where LibreOffice's file says something else than the original: E5
      // and F5 hold the error results it calculated where libxlsxwriter
      // stored 0; G6, serial 60, is a date before Excel's 1900-02-29, which
      // LibreOffice has no day for. (A7's "¥"#,##0.00 became a number style
      // with a ¥ text, C7's built-in 7 a currency style with the locale's
      // symbol: both are currency amounts, as in the original.)
      const std::string cell = original[i].substr(0, original[i].find(' '));
      if (name == "cells" && (cell == "E5" || cell == "F5" || cell == "G6")) {
        EXPECT_NE(read[i], original[i]);
      } else {
        EXPECT_EQ(read[i], original[i]);
      }
    }
  }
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
