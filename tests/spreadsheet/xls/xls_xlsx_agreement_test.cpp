// The corpus's pairs saved as .xlsx and as .xls by one program read alike:
// the same row count and the same text (or failure) in every cell (the
// fixtures' twins in every format: ../twin_cells_test.cpp and
// ../twin_documents_test.cpp). Both files of a pair are opened the way a run
// opens them, through the application that picks the reader by content.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "spreadsheet/file_spreadsheet.h"
#include "support/scratch_dir.h"
#include "xls_test_support.h"

namespace tuvo::testing {
namespace {

using namespace tuvo::xls;

namespace fs = std::filesystem;

// What a reader gives for one sheet: the row count and, for each cell of the
// first `columns` columns of the used range, its text or its failure code.
struct SheetContent {
  std::int32_t rows = 0;
  std::vector<std::string> cells;
};

SheetContent ReadSheet(const std::string& path, int columns) {
  auto app = CreateFileSpreadsheet();
  auto book = app->Open(path);
  auto sheet = book->ActiveSheet();
  SheetContent content;
  content.rows = sheet->UsedRangeRowCount();
  std::u16string text;
  for (std::int32_t row = 1; row <= content.rows; ++row) {
    for (std::int32_t column = 1; column <= columns; ++column) {
      try {
        sheet->ReadCellText(row, column, text);
        content.cells.push_back(Utf8(text));
      } catch (const SpreadsheetError& e) {
        content.cells.push_back("failure " + std::to_string(static_cast<int>(e.code())));
      }
    }
  }
  book->Close();
  app->Quit();
  return content;
}

void ExpectSameContent(const std::string& xlsx, const std::string& xls, int columns) {
  SCOPED_TRACE(xls);
  const SheetContent a = ReadSheet(xlsx, columns);
  const SheetContent b = ReadSheet(xls, columns);
  ASSERT_EQ(a.rows, b.rows);
  ASSERT_EQ(a.cells.size(), b.cells.size());
  for (std::size_t i = 0; i < a.cells.size(); ++i) {
    const int row = static_cast<int>(i) / columns + 1;
    const int column = static_cast<int>(i) % columns + 1;
    EXPECT_EQ(a.cells[i], b.cells[i]) << "row " << row << " column " << column;
  }
}

TEST(XlsAgreesWithXlsx, CorpusTwins) {
  const std::string corpus = TUVO_CORPUS_DIR;
  if (!fs::is_directory(corpus)) GTEST_SKIP() << "no corpus at " << corpus;
  // Pairs that one program saved in both formats.
  for (const char* name : {"calamine_any_sheets", "calamine_date", "calamine_date_1904",
                           "calamine_issues", "calamine_merge_cells", "sheetjs_phonetic_text",
                           "sheetjs_text_and_numbers", "sheetjs_wps_write"}) {
    ExpectSameContent(corpus + "/xlsx/" + name + ".xlsx", corpus + "/xls/" + name + ".xls", 16);
  }
}

}  // namespace
}  // namespace tuvo::testing
