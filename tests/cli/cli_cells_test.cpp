// tuvo-cli cells prints the cells as a conversion reads them: the examples
// and the corpus files whose texts the reader tests check.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "cli/run_cli.h"
#include "support/scratch_dir.h"
#include "support/workbook_writer.h"

namespace {

using tuvo::testing::Lines;
using tuvo::testing::RunCli;
using tuvo::testing::ScratchDir;

const std::string kRoot = TUVO_SOURCE_DIR;

TEST(CliCells, PrintsTheExamplesRowByRow) {
  ScratchDir dir;
  // The range includes both ends: rows 4, 5 and 6 give the three lines, with the header first.
  const auto run = RunCli(dir, "cells '" + kRoot + "/examples/vat-invoices.xlsx' --rows 4-6");
  ASSERT_EQ(run.status, 0) << run.err;
  const std::vector<std::string> lines = Lines(run.out);
  ASSERT_EQ(lines.size(), 3u) << run.out;
  EXPECT_EQ(
      lines[0],
      "单据号\t购方企业名称\t购方税号\t购方银行帐号\t购方地址电话\t备注\t复核人\t收款人\t序号\t"
      "商品名称\t规格型号\t计量单位\t单价\t数量\t金额\t税率");
  EXPECT_EQ(lines[1].rfind("FP20261201001\t上海启明精密仪器有限公司\t91310115MA1H7KQ23X\t", 0), 0u)
      << lines[1];
  // Row 6 is a further goods line: its cells A to H are empty, so eight tabs stand before the "2"
  // of column I.
  EXPECT_EQ(lines[2], "\t\t\t\t\t\t\t\t2\t探头 <10:1>\tPP-510\t支\t180.5\t4\t722\t0.13");

  // This covers the --rows=1 spelling and a single row as well. row_count stays 4, the count for
  // the sheet, while rows holds just the row asked for.
  const auto json =
      RunCli(dir, "cells --json '" + kRoot + "/examples/vehicle-invoices.xlsx' --rows=1");
  EXPECT_EQ(json.out, "{\"workbook\":\"" + kRoot +
                          "/examples/vehicle-invoices.xlsx\",\"sheet\":"
                          "\"机动车发票\",\"row_count\":4,\"rows\":[{\"row\":1,\"cells\":"
                          "[\"机动车销售统一发票\"]}]}\n");
}

TEST(CliCells, EscapesTabLineFeedAndBackslash) {
  ScratchDir dir;
  const std::string path = dir.File("cells.xlsx");
  {
    tuvo::testing::WorkbookWriter writer(path);
    lxw_worksheet* sheet = writer.AddSheet("Sheet1");
    worksheet_write_string(sheet, 0, 0, "a\tb", nullptr);
    worksheet_write_string(sheet, 0, 2, "c\nd\\e", nullptr);
    worksheet_write_number(sheet, 1, 1, 1e16, nullptr);
    // The last argument is the result stored with the formula; the command prints that 2 and not
    // the text =1+1.
    worksheet_write_formula_num(sheet, 2, 0, "=1+1", nullptr, 2);
    writer.Close();
  }
  const auto run = RunCli(dir, "cells '" + path + "'");
  EXPECT_EQ(run.status, 0) << run.err;
  // A tab inside a cell comes out as \t, so a real tab in the output separates two cells. Row 1
  // has two real tabs, around the empty B1, and row 2 starts with one for the empty A2.
  EXPECT_EQ(run.out, "a\\tb\t\tc\\nd\\\\e\n\t1E+16\n2\n");
  // A range that runs backwards is a usage mistake, status 2; a missing workbook is a failed run,
  // status 1.
  EXPECT_EQ(RunCli(dir, "cells '" + path + "' --rows 3-2").status, 2);
  EXPECT_EQ(RunCli(dir, "cells '" + dir.File("missing.xlsx") + "'").status, 1);
}

// Every column up to the last the used range reaches, in every format (here
// a cell in column 100, past the 64 a template could use), or --columns N.
TEST(CliCells, PrintsEveryColumnTheSheetUsesOrThoseAskedFor) {
  ScratchDir dir;
  const std::string path = dir.File("wide.xlsx");
  {
    tuvo::testing::WorkbookWriter writer(path);
    lxw_worksheet* sheet = writer.AddSheet("Sheet1");
    worksheet_write_string(sheet, 0, 0, "a", nullptr);
    worksheet_write_number(sheet, 1, 99, 7, nullptr);
    writer.Close();
  }
  const auto run = RunCli(dir, "cells '" + path + "'");
  EXPECT_EQ(run.status, 0) << run.err;
  // 99 tabs lead to column 100. Row 1 ends right after "a", because empty cells at the end of a
  // row print no tabs.
  EXPECT_EQ(run.out, "a\n" + std::string(99, '\t') + "7\n");
  // With 99 columns the 7 is cut off, yet row 2 still prints, as an empty line.
  EXPECT_EQ(RunCli(dir, "cells '" + path + "' --columns 99").out, "a\n\n");
  for (const char* bad : {"0", "x", "16385"}) {
    EXPECT_EQ(RunCli(dir, "cells '" + path + "' --columns " + bad).status, 2) << bad;
  }
  EXPECT_EQ(RunCli(dir, "convert '" + path + "' --columns 3").status, 2);
  // Columns Q to Z of the formula fixture, past the template's 16.
  const auto formulas = RunCli(
      dir, "cells '" + kRoot + "/tests/spreadsheet/xlsx/fixtures/openpyxl-formulas.xlsx' --rows 5");
  // The last "\t1263.6" in the line marks where column Q begins, and ten values follow up to Z. A
  // backslash in a cell's own text is printed doubled, so the single one in \E cannot be mistaken
  // for text.
  EXPECT_EQ(Lines(formulas.out).at(0).substr(Lines(formulas.out).at(0).rfind("\t1263.6")),
            "\t1263.6\t大额\t11042\tFP20261201001-1\t180.50\t1236.5\t0.0999999999999943\t"
            "26.9252077562327\t\\E=VLOOKUP(A5,A5:B9,2,FALSE)\t\\E#DIV/0!");
}

// The texts the reader tests check in corpus files, as the command prints them.
TEST(CliCells, PrintsTheCorpusTextsTheReaderTestsCheck) {
  const std::filesystem::path corpus(TUVO_CORPUS_DIR);
  if (!std::filesystem::is_directory(corpus)) GTEST_SKIP() << "no corpus at " << corpus;
  ScratchDir dir;
  struct Case {
    const char* file;
    std::int32_t row;
    std::size_t column;  // from 1
    std::string text;
  };
  const Case cases[] = {
      {"xlsx/sheetjs_phonetic_text.xlsx", 1, 1, "漢字"},
      {"xlsx/calamine_rph.xlsx", 1, 1, "課きく\xE3\x80\x80毛こ"},
      {"xlsx/calamine_has_x000D_.xlsx", 1, 1, "ABC\r\nDEF"},
      {"xlsx/sheetjs_minimal_112.xlsx", 2, 2, "1.23"},
      {"xlsx/calamine_issues.xlsx", 2, 1, "0"},  // the active sheet is the second
      {"xlsx/calamine_formula.issue.xlsx", 14, 10, "US"},
      {"xlsx/calamine_date_1904.xlsx", 1, 1, "2021/1/1"},
      {"xls/calamine_gh548_incorrect_sst_unique_count.xls", 10, 3, "11th May 2023"},
      {"xls/sheetjs_phonetic_text.xls", 1, 1, "漢字"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    const auto run =
        RunCli(dir, "cells '" + (corpus / c.file).string() + "' --rows " + std::to_string(c.row));
    EXPECT_EQ(run.status, 0) << run.err;
    const std::vector<std::string> lines = Lines(run.out);
    ASSERT_EQ(lines.size(), 1u) << run.out;
    // Starting with one empty cell and adding another at each tab keeps the empty cells, so column
    // - 1 is the right index.
    std::vector<std::string> cells(1);
    for (const char ch : lines[0]) {
      if (ch == '\t') {
        cells.emplace_back();
      } else {
        cells.back() += ch;
      }
    }
    ASSERT_GE(cells.size(), c.column) << lines[0];
    std::string escaped;
    // No text in the table holds a tab or a backslash, so the line feed is all that needs
    // escaping; the CR of "ABC\r\nDEF" is expected as it is.
    for (const char ch : c.text) escaped += ch == '\n' ? std::string("\\n") : std::string(1, ch);
    EXPECT_EQ(cells[c.column - 1], escaped);
  }
}

}  // namespace
