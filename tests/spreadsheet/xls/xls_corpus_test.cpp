// The .xls reader on the real-world corpus: workbooks from Excel (Windows and
// Mac), WPS, LibreOffice, Gnumeric, Quattro Pro, PlanMaker and fuzzers. The
// expected values are those the files' origins state (corpus INDEX.md).
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <iostream>
#include <map>
#include <string>
#include <vector>

#include "spreadsheet/xls/compound_file.h"
#include "spreadsheet/xls/xls_workbook.h"
#include "xls_test_support.h"

namespace tuvo::testing {
namespace {

using namespace tuvo::xls;

namespace fs = std::filesystem;

std::string CorpusPath(const std::string& name) {
  return std::string(TUVO_CORPUS_DIR) + "/" + name;
}

#define REQUIRE_CORPUS()                             \
  if (!fs::is_directory(TUVO_CORPUS_DIR)) {          \
    GTEST_SKIP() << "no corpus at " TUVO_CORPUS_DIR; \
  }

TEST(XlsCorpus, StatedValues) {
  REQUIRE_CORPUS();
  const struct {
    const char* file;
    int row;
    int column;
    const char* text;
  } cases[] = {
      {"xls/calamine_sst_continue.xls", 136, 1,
       "New CONTINUE block"},  // SST boundary between strings
      {"xls/calamine_sst_continue.xls", 1, 1,
       "This is a long string with a serial number at the end 0001"},
      {"xls/calamine_gh548_incorrect_sst_unique_count.xls", 10, 3, "11th May 2023"},
      {"xls/sheetjs_phonetic_text.xls", 1, 1, "漢字"},           // phonetic block skipped
      {"xls/sheetjs_phonetic_text.xls", 2, 1, "漢字withColor"},  // rich-text runs skipped
      {"xls/poi_61287.xls", 1, 1, "资产负债表"},
      {"xls/calamine_empty-string.xls", 1, 1, ""},
      {"xls/calamine_xls_wrong_decimals.xls", 1, 1, "0.525625"},
      {"xls/calamine_xls_formula.xls", 1, 1, "10"},
      {"xls/calamine_xls_formula.xls", 4, 1, "65"},  // A1+Sheet2!A1
      {"xls/poi_51535.xls", 1, 1, "Top Left Cell"},
      {"xls/poi_51535.xls", 1, 256, "Top Right Cell"},
      {"xls/poi_51535.xls", 65536, 1, "Bottom Left Cell"},
      {"xls/poi_51535.xls", 65536, 256, "Bottom Right Cell"},
      {"xls/calamine_issue_271.xls", 1, 2, ""},
      {"xls/calamine_issue_271.xls", 3, 3, "yyy_name"},
      // BOOLERR booleans and dates, from WPS and LibreOffice (BIFF5).
      {"xls/sheetjs_wps_write.xls", 2, 1, "-1"},
      {"xls/sheetjs_wps_write.xls", 2, 2, "0"},
      {"xls/sheetjs_wps_write.xls", 2, 4, "sheetjs"},
      {"xls/sheetjs_wps_write.xls", 3, 3, "2014/2/19"},
      {"xls/sheetjs_wps_write.xls", 3, 4, "0.3"},
      {"xls/calamine_biff5_write.xls", 2, 1, "-1"},
      {"xls/calamine_biff5_write.xls", 4, 3, "qux"},  // LABEL
      // Dates in both systems; an elapsed time stays a number.
      {"xls/calamine_date.xls", 1, 1, "2021/1/1"},
      {"xls/calamine_date.xls", 3, 1, "10.6320601851852"},
      {"xls/calamine_date_1904.xls", 1, 1, "2021/1/1"},
      {"xls/phpss_1904_Calendar.xls", 1, 1, "2022/1/1"},
      {"xls/phpss_1904_Calendar.xls", 2, 1, "2022/12/31"},
      {"xls/sheetjs_1904.biff5", 1, 2, "1904/1/2"},  // BIFF5, 1904
      {"xls/xlrd_Formate.xls", 2, 1, "Äcker"},
      {"xls/xlrd_Formate.xls", 2, 2, "2005/2/23"},
      // BIFF5 text in its code page (10029, Mac Central European).
      {"xls/phpss_maccentraleurope.biff5.xls", 1, 9, "Ładowność"},
      {"xls/phpss_maccentraleurope.xls", 1, 9, "Ładowność"},
      {"xls/poi_testEXCEL_95.xls", 1, 1, "Sample Excel Worksheet - Numbers and their Squares"},
      {"xls/poi_testEXCEL_95.xls", 10, 3, "25"},
      // RSTRING (BIFF5): the count is in characters and the formatting runs
      // after the text are skipped. The file's CODEPAGE says Mac Roman while
      // its bytes are Shift_JIS ("漢字"), so the first four characters come
      // out as Mac Roman reads those bytes.
      {"xls/sheetjs_biff5_phonetic_text.xls", 2, 1, "äøéöwithCol"},
      // The upper-case "BOOK" stream of a BIFF8 file.
      {"xls/calamine_capitalized_wbook_stream.xls", 1, 1, ""},
      // Bad files that still hold a readable workbook.
      {"bad/calamine_OOM_alloc2.xls", 1, 1, "Sales_Statement_Id"},
      {"bad/calamine_malformed_format.xls", 1, 1, "GENNAIO"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.file) + " row " + std::to_string(c.row) + " column " +
                 std::to_string(c.column));
    auto book = OpenXlsWorkbook(CorpusPath(c.file));
    auto sheet = book->ActiveSheet();
    EXPECT_EQ(CellText(*sheet, c.row, c.column), c.text);
  }
}

TEST(XlsCorpus, UsedRangeRowsComeFromTheCellsNotDimensions) {
  REQUIRE_CORPUS();
  const struct {
    const char* file;
    int rows;
  } cases[] = {
      {"xls/sheetjs_quattro_write_97.xls", 4},  // DIMENSIONS one short
      {"xls/sheetjs_quattro_write_57.xls", 4},  // DIMENSIONS claims only A1
      {"xls/sheetjs_A4X_gnumeric.xls", 1},      // only A4 is used: the range is A4:A4
      {"xls/lo_inline-arrays-softmaker.xls", 31}, {"xls/poi_51535.xls", 65536},
      {"xls/sheetjs_BlankSheetTypes.xls", 0},  // an empty worksheet
      {"xls/calamine_sst_continue.xls", 136},
  };
  for (const auto& c : cases) {
    auto book = OpenXlsWorkbook(CorpusPath(c.file));
    EXPECT_EQ(book->ActiveSheet()->UsedRangeRowCount(), c.rows) << c.file;
  }
}

TEST(XlsCorpus, ErrorValuesFailWhenTheirCellIsRead) {
  REQUIRE_CORPUS();
  auto book = OpenXlsWorkbook(CorpusPath("xls/sheetjs_ErrorTypes.xls"));
  auto sheet = book->ActiveSheet();
  std::u16string text;
  const struct {
    int row;
    int column;
    const char* says;
  } errors[] = {
      {2, 1, "the cell holds the error value #NULL!"},  // BOOLERR
      {3, 1, "#DIV/0!"},
      {4, 1, "#VALUE!"},
      {5, 1, "#REF!"},
      {6, 1, "#NAME?"},
      {7, 1, "#NUM!"},
      {8, 1, "#N/A"},
      {9, 6, "the cell's formula gives the error value #N/A"},  // FORMULA
  };
  for (const auto& e : errors) {
    ExpectFailure([&] { sheet->ReadCellText(e.row, e.column, text); },
                  SpreadsheetFailure::kCellValue,
                  {"sheetjs_ErrorTypes.xls", "sheet \"RawErrors\"", e.says});
  }
  EXPECT_EQ(CellText(*sheet, 9, 1), "#WTF");  // text that looks like an error is text
  EXPECT_EQ(CellText(*sheet, 13, 1), "-1");
}

TEST(XlsCorpus, RefusedWorkbooksSayWhy) {
  REQUIRE_CORPUS();
  const struct {
    const char* file;
    SpreadsheetFailure code;
    const char* says;
  } cases[] = {
      {"xls/poi_xor-encryption-abc.xls", SpreadsheetFailure::kEncrypted, "password"},
      {"xls/phpss_pwtest.xls", SpreadsheetFailure::kEncrypted, "password"},
      {"xls/phpss_pwtest2.xls", SpreadsheetFailure::kEncrypted, "password"},
      {"xls/poi_35897-type4.xls", SpreadsheetFailure::kEncrypted, "password"},
      {"xls/sheetjs_biff5_password_2002_40_xor.xls", SpreadsheetFailure::kEncrypted, "password"},
      {"bad/poi_crash-9bf3cd4bd6f50a8a9339d363c2c7af14b536865c.xlsx",
       SpreadsheetFailure::kEncrypted, "encrypted"},
      {"xls/poi_testEXCEL_3.xls", SpreadsheetFailure::kUnsupported, "Excel 3.0"},
      {"xls/xlrd_biff4_no_format_no_window2.xls", SpreadsheetFailure::kUnsupported, "Excel 4.0"},
      {"xls/phpss_chartsheet.xls", SpreadsheetFailure::kNotAWorksheet,
       "sheet \"Chart1\", the active sheet, is a chart"},
      {"bad/phpss_oleloop.xls", SpreadsheetFailure::kCorrupt, "loops"},
      {"bad/phpss_pr.4687.excel.badendian.xls", SpreadsheetFailure::kCorrupt, "byte order"},
      {"bad/calamine_OOM_alloc3.xls", SpreadsheetFailure::kCorrupt, "outside"},
      {"bad/calamine_too_small.xls", SpreadsheetFailure::kNotAWorkbook,
       "not an Excel 97-2003 workbook"},
      {"bad/openpyxl_null_file.xlsx", SpreadsheetFailure::kNotAWorkbook,
       "not an Excel 97-2003 workbook"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.file);
    ExpectFailure(
        [&] {
          auto book = OpenXlsWorkbook(CorpusPath(c.file));
          book->ActiveSheet();
        },
        c.code, {fs::path(c.file).filename().string(), c.says});
  }
}

// Window1's active tab moved onto each of the other sheets of a workbook that
// has one sheet of every kind: a chart, an Excel 4 macro sheet and a dialog
// sheet are not worksheets; a tab past the last sheet is damage.
TEST(XlsCorpus, ActiveSheetOfEveryKind) {
  REQUIRE_CORPUS();
  const std::string path = CorpusPath("xls/sheetjs_BlankSheetTypes.xls");
  const auto original = ReadBytes(path);
  // Window1: type 0x003D, 18 bytes; itabCur at data offset 10.
  const std::vector<std::uint8_t> window1 = {0x3D, 0x00, 0x12, 0x00};
  const auto found = std::search(original.begin(), original.end(), window1.begin(), window1.end());
  ASSERT_NE(found, original.end());
  const std::size_t tab_at = static_cast<std::size_t>(found - original.begin()) + 4 + 10;
  ASSERT_EQ(original[tab_at], 0);
  const struct {
    std::uint8_t tab;
    SpreadsheetFailure code;
    const char* says;
  } cases[] = {
      {1, SpreadsheetFailure::kNotAWorksheet,
       "sheet \"Chart1\", the active sheet, is a chart sheet"},
      {2, SpreadsheetFailure::kNotAWorksheet,
       "sheet \"Macro1\", the active sheet, is a macro sheet"},
      {3, SpreadsheetFailure::kNotAWorksheet, "sheet \"Dialog1\" is a dialog sheet"},
      {4, SpreadsheetFailure::kCorrupt,
       "the active sheet is tab 4 (counted from 0), but the workbook has 4 sheets"},
  };
  for (const auto& c : cases) {
    auto bytes = original;
    bytes[tab_at] = c.tab;
    ExpectFailure([&] { OpenXlsWorkbookFromBytes(bytes, "types.xls")->ActiveSheet(); }, c.code,
                  {"types.xls", c.says});
  }
}

// Every file of the corpus's xls/ and bad/ folders opens and gives every cell
// of its active sheet's used range, or fails with a SpreadsheetError; the
// .xls files expected to read do.
TEST(XlsCorpus, EveryFileReadsOrFailsCleanly) {
  REQUIRE_CORPUS();
  const std::map<std::string, SpreadsheetFailure> expected_failures = {
      {"poi_xor-encryption-abc.xls", SpreadsheetFailure::kEncrypted},
      {"phpss_pwtest.xls", SpreadsheetFailure::kEncrypted},
      {"phpss_pwtest2.xls", SpreadsheetFailure::kEncrypted},
      {"poi_35897-type4.xls", SpreadsheetFailure::kEncrypted},
      {"sheetjs_biff5_password_2002_40_xor.xls", SpreadsheetFailure::kEncrypted},
      {"poi_testEXCEL_3.xls", SpreadsheetFailure::kUnsupported},
      {"xlrd_biff4_no_format_no_window2.xls", SpreadsheetFailure::kUnsupported},
      {"phpss_chartsheet.xls", SpreadsheetFailure::kNotAWorksheet},
  };
  int opened = 0;
  int failed = 0;
  long cells = 0;
  long cell_failures = 0;
  for (const char* folder : {"xls", "bad"}) {
    std::vector<fs::path> files;
    for (const auto& entry : fs::directory_iterator(CorpusPath(folder)))
      files.push_back(entry.path());
    std::sort(files.begin(), files.end());
    for (const auto& file : files) {
      const std::string name = file.filename().string();
      std::string outcome;
      try {
        auto book = OpenXlsWorkbook(file.string());
        auto sheet = book->ActiveSheet();
        const std::int32_t rows = sheet->UsedRangeRowCount();
        std::u16string text;
        for (std::int32_t row = 1; row <= rows; ++row) {
          for (std::int32_t column = 1; column <= 256; ++column) {
            ++cells;
            try {
              sheet->ReadCellText(row, column, text);
            } catch (const SpreadsheetError& e) {
              ++cell_failures;
              EXPECT_TRUE(e.code() == SpreadsheetFailure::kCellValue ||
                          e.code() == SpreadsheetFailure::kCorrupt)
                  << e.description();
            }
          }
        }
        book->Close();
        ++opened;
        outcome = "read, " + std::to_string(rows) + " rows";
        if (std::string(folder) == "xls") {
          EXPECT_EQ(expected_failures.count(name), 0u) << name << " should fail";
        }
      } catch (const SpreadsheetError& e) {
        ++failed;
        outcome = "failed (" + std::to_string(static_cast<int>(e.code())) + "): " + e.description();
        EXPECT_NE(e.description().find(name), std::string::npos) << e.description();
        if (std::string(folder) == "xls") {
          const auto want = expected_failures.find(name);
          if (want == expected_failures.end()) {
            ADD_FAILURE() << name << " should read: " << e.description();
          } else {
            EXPECT_EQ(static_cast<int>(e.code()), static_cast<int>(want->second))
                << e.description();
          }
        }
      }
      std::cout << folder << "/" << name << ": " << outcome << "\n";
    }
  }
  std::cout << opened << " files read (" << cells << " cells, " << cell_failures
            << " cell failures), " << failed << " failed\n";
}

}  // namespace
}  // namespace tuvo::testing
