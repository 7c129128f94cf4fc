// Real workbooks written by many programs, and broken or hostile files: each
// opens and gives the text of every cell of its active sheet's used range, or
// fails with a SpreadsheetError. Nothing may crash, hang or throw anything else.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "spreadsheet/file_spreadsheet.h"
#include "spreadsheet/xlsx/xlsx_workbook.h"
#include "support/sheet_reading.h"

namespace tuvo {
namespace {

namespace fs = std::filesystem;

fs::path CorpusDir() { return fs::path(TUVO_CORPUS_DIR); }

struct Outcome {
  bool opened = false;
  std::int32_t rows = 0;
  std::int64_t cells_read = 0;
  std::int64_t cells_with_text = 0;
  std::map<SpreadsheetFailure, int> cell_failures;
  std::string failure;  // when not opened
  SpreadsheetFailure code{};
  double seconds = 0;
  std::map<std::pair<std::int32_t, std::int32_t>, std::string> text;  // the first few hundred cells
};

bool IsZip(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  char head[2] = {};
  in.read(head, 2);
  return in.gcount() == 2 && head[0] == 'P' && head[1] == 'K';
}

Outcome ReadWholeSheet(const fs::path& path) {
  Outcome outcome;
  const auto start = std::chrono::steady_clock::now();
  try {
    auto open = testing::OpenActiveSheet(FileSpreadsheetFactory(), path.string());
    outcome.rows = open.Rows();
    // The port gives no column count; the .xlsx reader can say which columns
    // its used range spans. Reading starts at A1, as the engine does.
    std::int32_t last_row = outcome.rows;
    std::int32_t last_column = 64;
    if (IsZip(path)) {
      auto range = xlsx::UsedRangeOf(*xlsx::OpenXlsxWorkbook(path.string())->ActiveSheet());
      last_row = range->last_row;
      last_column = range->last_column;
    }
    outcome.opened = true;
    std::u16string text;
    for (std::int32_t row = 1; row <= last_row; ++row) {
      for (std::int32_t column = 1; column <= last_column; ++column) {
        ++outcome.cells_read;
        try {
          open.sheet->ReadCellText(row, column, text);
        } catch (const SpreadsheetError& error) {
          ++outcome.cell_failures[error.code()];
          continue;
        }
        if (!text.empty()) {
          ++outcome.cells_with_text;
          if (outcome.text.size() < 400) outcome.text[{row, column}] = testing::ToUtf8(text);
        }
      }
    }
  } catch (const SpreadsheetError& error) {
    outcome.opened = false;
    outcome.failure = error.description();
    outcome.code = error.code();
  }
  outcome.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  return outcome;
}

// Files expected to be read today; everything else in the corpus must fail
// cleanly (the .ods reader is not here yet, encrypted .xlsx files are compound
// files, and some .xls files are encrypted, older than Excel 5.0 or have a
// chart sheet active).
bool ExpectedToOpen(const fs::path& path) {
  static const std::set<std::string> kEncrypted = {
      "xlnt_5_encrypted_agile.xlsx", "xlnt_6_encrypted_libre.xlsx", "xlnt_8_encrypted_numbers.xlsx",
      "lo_simple-encryption-2007.xlsx"};
  static const std::set<std::string> kXlsFailing = {"poi_xor-encryption-abc.xls",
                                                    "phpss_pwtest.xls",
                                                    "phpss_pwtest2.xls",
                                                    "poi_35897-type4.xls",
                                                    "sheetjs_biff5_password_2002_40_xor.xls",
                                                    "poi_testEXCEL_3.xls",
                                                    "xlrd_biff4_no_format_no_window2.xls",
                                                    "phpss_chartsheet.xls"};
  static const std::set<std::string> kBadButReadable = {"calamine_OOM_alloc.xls",
                                                        "calamine_OOM_alloc2.xls",
                                                        "calamine_malformed_format.xls",
                                                        "calamine_ptgexp-truncated-operand.xls",
                                                        "poi_poi-fuzz.xls",
                                                        "xlrd_corrupted_error.xls"};
  const std::string folder = path.parent_path().filename().string();
  const std::string name = path.filename().string();
  if (folder == "xlsx") return kEncrypted.count(name) == 0;
  if (folder == "xls") return kXlsFailing.count(name) == 0;
  if (folder == "bad") return kBadButReadable.count(name) != 0;
  return false;
}

// Texts the corpus index states for some cells of the active sheet.
struct KnownCell {
  const char* file;
  std::int32_t row, column;
  const char* text;
};
const KnownCell kKnownCells[] = {
    {"xlsx/sheetjs_phonetic_text.xlsx", 1, 1, "漢字"},
    {"xlsx/sheetjs_phonetic_text.xlsx", 2, 1, "漢字withColor"},
    {"xlsx/calamine_rph.xlsx", 1, 1, "課きく\xE3\x80\x80毛こ"},
    {"xlsx/calamine_has_x000D_.xlsx", 1, 1, "ABC\r\nDEF"},
    {"xlsx/closedxml_googlesheets_file1.xlsx", 1, 1, "test1"},
    {"xlsx/closedxml_googlesheets_file1.xlsx", 1, 2, "aaa"},
    {"xlsx/closedxml_googlesheets_file1.xlsx", 2, 1, "test2"},
    {"xlsx/sheetjs_minimal_112.xlsx", 1, 2, "JS"},
    {"xlsx/sheetjs_minimal_112.xlsx", 2, 1, "123"},
    {"xlsx/sheetjs_minimal_112.xlsx", 2, 2, "1.23"},
    {"xlsx/sheetjs_minimal_112.xlsx", 3, 1, "-1"},
    {"xlsx/sheetjs_wps_write.xlsx", 1, 3, "3"},
    {"xlsx/sheetjs_wps_write.xlsx", 2, 2, "0"},
    {"xlsx/sheetjs_wps_write.xlsx", 2, 4, "sheetjs"},
    {"xlsx/sheetjs_wps_write.xlsx", 3, 4, "0.3"},
    {"xlsx/calamine_issues.xlsx", 2, 1, "0"},  // the active sheet is the second, Sheet1
    {"xlsx/sheetjs_formulae_test_simple.xlsx", 6, 2, "55"},
    {"xlsx/poi_InlineStrings.xlsx", 2, 4, "12"},
    {"xlsx/closedxml_InlineStrings_inputfile.xlsx", 2, 1, "BF_STD_STATE"},
    {"xlsx/closedxml_InlineStrings_inputfile.xlsx", 3, 2, "64"},
    {"xlsx/calamine_formula.issue.xlsx", 1, 1, "23"},
    {"xlsx/calamine_formula.issue.xlsx", 14, 10, "US"},
    {"xlsx/lo_xlsx-export-single-cell-at-last-row.xlsx", 1048576, 1,
     "This is the only non-empty cell"},
    {"xlsx/lo_export-millon-rows.xlsx", 80000, 1, "80000"},
    {"xlsx/calamine_date.xlsx", 3, 1, "10.6320601851852"},
    {"xlsx/calamine_date_1904.xlsx", 1, 1, "2021/1/1"},
    {"xlsx/calamine_date.xlsx", 1, 1, "2021/1/1"},
    {"xlsx/closedxml_Date1904System.xlsx", 2, 1, "2017/10/27 21:00:00"},
};

TEST(XlsxCorpus, EveryFileReadsOrFailsCleanly) {
  if (!fs::is_directory(CorpusDir())) GTEST_SKIP() << "no corpus at " << CorpusDir();
  std::vector<fs::path> files;
  for (const char* folder : {"xlsx", "bad", "xls", "ods"}) {
    if (!fs::is_directory(CorpusDir() / folder)) continue;
    for (const auto& entry : fs::directory_iterator(CorpusDir() / folder)) {
      if (entry.is_regular_file()) files.push_back(entry.path());
    }
  }
  std::sort(files.begin(), files.end());
  ASSERT_FALSE(files.empty());

  std::map<std::string, Outcome> outcomes;
  int opened = 0;
  for (const fs::path& path : files) {
    const std::string name =
        path.parent_path().filename().string() + "/" + path.filename().string();
    Outcome outcome;
    try {
      outcome = ReadWholeSheet(path);
    } catch (const std::exception& e) {
      ADD_FAILURE() << name << ": threw something other than a SpreadsheetError: " << e.what();
      continue;
    }
    std::cout << (outcome.opened ? "read  " : "error ") << name << " (" << outcome.seconds << " s)";
    if (outcome.opened) {
      ++opened;
      std::cout << ": " << outcome.rows << " rows, " << outcome.cells_read << " cells read, "
                << outcome.cells_with_text << " with text";
      for (const auto& [code, count] : outcome.cell_failures) {
        std::cout << ", " << count << " failed with code " << static_cast<int>(code);
      }
    } else {
      std::cout << ": [" << static_cast<int>(outcome.code) << "] " << outcome.failure;
      EXPECT_EQ(outcome.failure.rfind(path.string() + ": ", 0), 0u)
          << name << ": the description does not start with the file: " << outcome.failure;
    }
    std::cout << "\n";
    EXPECT_EQ(outcome.opened, ExpectedToOpen(path)) << name << ": " << outcome.failure;
    outcomes[name] = std::move(outcome);
  }
  std::cout << opened << " of " << files.size() << " files opened\n";

  for (const KnownCell& known : kKnownCells) {
    auto it = outcomes.find(known.file);
    if (it == outcomes.end() || !it->second.opened) {
      ADD_FAILURE() << known.file << " did not open";
      continue;
    }
    auto cell = it->second.text.find({known.row, known.column});
    const std::string text = cell == it->second.text.end() ? "" : cell->second;
    EXPECT_EQ(text, known.text) << known.file << " row " << known.row << " column " << known.column;
  }
}

}  // namespace
}  // namespace tuvo
