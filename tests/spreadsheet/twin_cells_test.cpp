// Every format against its .xlsx original, cell by cell: the fixtures that a
// spreadsheet program saved from the .xlsx fixtures in every other format the
// readers read give the same active sheet, the same row count and the same
// text (or failure) in every cell, but for the few cells named below, where
// the other program stored something else. (That they convert to the same
// documents is twin_documents_test.cpp.)
#include <gtest/gtest.h>

#include <optional>
#include <set>
#include <string>
#include <vector>

#include "support/scratch_dir.h"
#include "support/sheet_reading.h"
#include "support/zip_rewrite.h"

namespace tuvo::testing {
namespace {

struct Twin {
  const char* fixtures;  // the folder of the twin
  std::string file;      // the twin, saved from xls/fixtures/ORIGINAL.xlsx
  const char* original;
  int columns;
  std::optional<std::int32_t> max_rows =
      std::nullopt;                      // the rows compared; nothing: all, and the count
  std::set<std::string> differing = {};  // cells the twin holds otherwise
  const char* active_table = nullptr;    // .ods: the table its settings name active
};

TEST(TwinCells, EveryFormatReadsAsItsXlsxOriginal) {
  const std::vector<Twin> twins = {
      // LibreOffice's .xls: E5 and F5 hold the error results (#DIV/0!, #N/A)
      // where libxlsxwriter stored 0, as it cannot store an error as a result.
      {TUVO_XLS_FIXTURES, "cells.xls", "cells", 16, std::nullopt, {"E5", "F5"}},
      {TUVO_XLS_FIXTURES, "strings.xls", "strings", 3},
      {TUVO_XLS_FIXTURES, "used_blank.xls", "used_blank", 4},
      {TUVO_XLS_FIXTURES, "used_mulblank.xls", "used_mulblank", 4},
      {TUVO_XLS_FIXTURES, "used_row.xls", "used_row", 4},
      {TUVO_XLS_FIXTURES, "vat-invoices.xls", "vat-invoices", 26},
      {TUVO_XLS_FIXTURES, "freight-invoices.xls", "freight-invoices", 26},
      {TUVO_XLS_FIXTURES, "vehicle-invoices.xls", "vehicle-invoices", 26},
      // LibreOffice's .ods, whose conversion names no active table (the data
      // sheet of cells.xlsx is its second, and the active one): E5 and F5
      // hold the error results it calculated; G6, serial 60, is a date
      // before Excel's 1900-02-29, which LibreOffice has no day for. (A7's
      // "¥"#,##0.00 became a number style with a ¥ text, C7's built-in 7 a
      // currency style with the locale's symbol: both are currency amounts,
      // as in the original.) Formatted empty cells extend the used range as
      // in .xlsx, so the row counts agree.
      {TUVO_ODS_FIXTURES, "cells.ods", "cells", 26, std::nullopt, {"E5", "F5", "G6"}, "数据"},
      {TUVO_ODS_FIXTURES, "strings.ods", "strings", 26},
      {TUVO_ODS_FIXTURES, "used_blank.ods", "used_blank", 26},
      {TUVO_ODS_FIXTURES, "used_mulblank.ods", "used_mulblank", 26},
      {TUVO_ODS_FIXTURES, "used_row.ods", "used_row", 26},
      {TUVO_ODS_FIXTURES, "vat-invoices.ods", "vat-invoices", 26},
      {TUVO_ODS_FIXTURES, "freight-invoices.ods", "freight-invoices", 26},
      {TUVO_ODS_FIXTURES, "vehicle-invoices.ods", "vehicle-invoices", 26},
      // SheetJS's XML Spreadsheet 2003: it keeps no formatted blank cells or
      // rows (rows 9 to 12 of cells.xlsx), so only its first 7 rows compare,
      // and it saves the Chinese built-in formats 31 and 57 (C6, D6) and
      // built-in 7 (C7) as General, so those cells are plain numbers. Every
      // other cell agrees: text, numbers, booleans, formula results, dates,
      // currency and times.
      {TUVO_XMLSS_FIXTURES, "cells.xml", "cells", 26, 7, {"C6", "D6", "C7"}},
      {TUVO_XMLSS_FIXTURES, "strings.xml", "strings", 26},
      {TUVO_XMLSS_FIXTURES, "vat-invoices.xml", "vat-invoices", 26},
      {TUVO_XMLSS_FIXTURES, "freight-invoices.xml", "freight-invoices", 26},
      {TUVO_XMLSS_FIXTURES, "vehicle-invoices.xml", "vehicle-invoices", 26},
  };
  const ScratchDir dir;
  for (const Twin& twin : twins) {
    SCOPED_TRACE(twin.file);
    std::string path = std::string(twin.fixtures) + "/" + twin.file;
    if (twin.active_table != nullptr) {
      const std::string copy = dir.File(twin.file);
      WriteWholeFile(copy, ReadWholeFile(path).value());
      WriteOdsActiveTable(copy, twin.active_table);
      path = copy;
    }
    const std::vector<std::string> read = SheetCells(path, twin.columns, twin.max_rows);
    const std::vector<std::string> original =
        SheetCells(std::string(TUVO_XLS_FIXTURES) + "/" + twin.original + ".xlsx", twin.columns,
                   twin.max_rows);
    ASSERT_EQ(read.size(), original.size());
    std::set<std::string> differed;
    for (std::size_t i = 0; i < read.size(); ++i) {
      const std::string cell = original[i].substr(0, original[i].find(' '));
      if (twin.differing.count(cell) != 0) {
        EXPECT_NE(read[i], original[i]);
        differed.insert(cell);
      } else {
        EXPECT_EQ(read[i], original[i]);
      }
    }
    EXPECT_EQ(differed, twin.differing);  // every cell named is read
  }
}

}  // namespace
}  // namespace tuvo::testing
