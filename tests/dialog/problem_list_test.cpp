// The window's check and its problem list, over the in-memory sheet: the
// findings problems first and then advice, in sheet order; the four columns;
// the copied text; the list saved as a workbook and read back by the
// project's own reader; a second check after the sheet changed.
#include "dialog/problem_list.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/causes.h"
#include "engine/invoice_kind.h"
#include "engine/utf8.h"
#include "sheet_with_mistakes.h"
#include "spreadsheet/file_spreadsheet.h"
#include "support/fake_spreadsheet.h"
#include "support/scratch_dir.h"
#include "support/sheet_reading.h"
#include "support/test_sheets.h"

namespace {

using tuvo::dialog::CheckFindings;
using tuvo::dialog::ProblemList;
using tuvo::testing::FakeSpreadsheet;
using tuvo::testing::FillSheetWithMistakes;

// Tests a ProblemList from check to saved workbook: CheckFindings reads a sheet through a factory,
// and the list built on its result is asked for rows, a verdict, copied text and a workbook file.
// The list takes the factory too, so that Recheck can read the sheet again without being given
// anything. The tests share one sheet with two problems and one piece of advice, except for a lone
// unknown title and a check filled in by hand. Cells gathers a column from top to bottom, so that
// the order of the rows can be compared in one step.
std::vector<std::string> Cells(const ProblemList& list, int column) {
  std::vector<std::string> cells;
  for (int row = 0; row < list.rows(); ++row) cells.push_back(list.Text(row, column));
  return cells;
}

TEST(ProblemList, ProblemsComeFirstThenAdviceEachInSheetOrder) {
  FakeSpreadsheet fake;
  FillSheetWithMistakes(fake);
  const ProblemList list(CheckFindings("/srv/十二月.xlsx", fake.Factory()), fake.Factory());
  // Any other count ends the test here, because rows 0 to 2 are asked for by number below.
  ASSERT_EQ(list.rows(), 3);
  EXPECT_EQ(list.check().problems, 2);
  EXPECT_EQ(list.check().advice, 1);
  // While a problem stands there is no count of documents and -1 takes its place; with advice
  // alone the count is given, 3 in the test of Recheck.
  EXPECT_EQ(list.check().documents, -1);
  // B5 precedes A7 because sheet order goes by row before column. O6 lies between them in the
  // sheet but comes last, being advice.
  EXPECT_EQ(Cells(list, ProblemList::kCell), (std::vector<std::string>{"B5", "A7", "O6"}));
  EXPECT_EQ(Cells(list, ProblemList::kHeader),
            (std::vector<std::string>{"购方企业名称", "单据号", "金额"}))
      << list.Text(0, ProblemList::kProblem);
  EXPECT_FALSE(list.advice(1));
  EXPECT_TRUE(list.advice(2));
  EXPECT_EQ(list.WorkbookName(), "十二月.xlsx");
  EXPECT_EQ(list.Verdict(), "不能转换：2个问题，1条建议");
  for (int row = 0; row < list.rows(); ++row) {
    SCOPED_TRACE(row);
    const std::string problem = list.Text(row, ProblemList::kProblem);
    EXPECT_NE(problem.find(list.Text(row, ProblemList::kCell)), std::string::npos) << problem;
    // A finding takes one line of the copied text, so a line feed inside it would split its row.
    EXPECT_EQ(problem.find('\n'), std::string::npos);
    EXPECT_FALSE(list.Text(row, ProblemList::kFix).empty());
  }
  // Row 6 has 1.5 x 2 = 3 but an amount of 5, which gives this advice.
  EXPECT_EQ(list.Text(2, ProblemList::kFix), "请核对单价、数量和金额。");
  // The warning of a parametrised text keeps it; the detail follows.
  EXPECT_EQ(list.Text(1, ProblemList::kProblem).rfind("表格第7行第1列长度超出", 0), 0u);
}

TEST(ProblemList, FixedWarningsShowTheirDetailOnly) {
  FakeSpreadsheet fake;
  fake.SetCell(1, 1, u"发票");  // no template's title
  const ProblemList list(CheckFindings("a.xlsx", fake.Factory()), fake.Factory());
  ASSERT_EQ(list.rows(), 1);
  const std::string problem = list.Text(0, ProblemList::kProblem);
  EXPECT_EQ(problem.find(tuvo::lines::kUnknownTitle), std::string::npos) << problem;
  EXPECT_NE(problem.find("发票"), std::string::npos) << problem;
}

TEST(ProblemList, CopiesTheChosenRowsAsTabSeparatedText) {
  FakeSpreadsheet fake;
  FillSheetWithMistakes(fake);
  const ProblemList list(CheckFindings("a.xlsx", fake.Factory()), fake.Factory());
  // The rows are copied in the order asked for, 2 before 0, below a line of column titles. Every
  // line ends in a line feed, the last one too.
  const std::string text = list.CopyText({2, 0});
  const std::string expected = "单元格\t表头\t问题\t怎么改\n" + std::string("O6\t金额\t") +
                               list.Text(2, 2) + "\t" + list.Text(2, 3) + "\n" +
                               "B5\t购方企业名称\t" + list.Text(0, 2) + "\t" + list.Text(0, 3) +
                               "\n";
  EXPECT_EQ(text, expected);
}

TEST(ProblemList, TheSavedWorkbookReadsBackAsTheList) {
  FakeSpreadsheet fake;
  FillSheetWithMistakes(fake);
  const ProblemList list(CheckFindings("a.xlsx", fake.Factory()), fake.Factory());
  tuvo::testing::ScratchDir dir;
  const std::string path = dir.File("检查结果.xlsx");
  ASSERT_EQ(list.Save(path), std::nullopt);
  tuvo::testing::OpenSheet saved =
      tuvo::testing::OpenActiveSheet(tuvo::FileSpreadsheetFactory(), path);
  EXPECT_EQ(saved.Rows(), 1 + list.rows());
  for (int column = 0; column < ProblemList::kColumns; ++column) {
    EXPECT_EQ(saved.Cell(1, column + 1), ProblemList::ColumnTitle(column));
    for (int row = 0; row < list.rows(); ++row) {
      // Sheet rows and columns count from 1 and the titles fill row 1, so list row 0 is read back
      // from sheet row 2.
      EXPECT_EQ(saved.Cell(row + 2, column + 1), list.Text(row, column)) << row << "," << column;
    }
  }
  // Save tells of a failure by returning a value, here for a folder that does not exist; nullopt
  // means the workbook was written.
  EXPECT_TRUE(list.Save(dir.File("no such folder/a.xlsx")).has_value());
}

TEST(ProblemList, ACheckAgainSeesTheSavedChanges) {
  FakeSpreadsheet fake;
  FillSheetWithMistakes(fake);
  ProblemList list(CheckFindings("a.xlsx", fake.Factory()), fake.Factory());
  // Fills the empty B5 and shortens the 21-byte number in A7. O6 stays as it was, so one piece of
  // advice must remain.
  fake.SetCell(5, 2, u"购方一");
  fake.SetCell(7, 1, u"N3");
  list.Recheck();
  EXPECT_EQ(list.rows(), 1);
  EXPECT_EQ(list.check().documents, 3);
  EXPECT_EQ(list.Verdict(), "可以转换（1条建议）");
}

// 100,000 findings: every row is there, and a row's texts are made when asked.
TEST(ProblemList, ALongListKeepsEveryFinding) {
  tuvo::dialog::WorkbookCheck check;
  check.workbook = "big.xlsx";
  for (int i = 0; i < 100000; ++i) {
    check.findings.push_back({true, "O" + std::to_string(i + 5), "金额",
                              "表格第行的金额与单价×数量不符!", "amount-differs",
                              "金额与单价×数量不符。请核对。"});
  }
  check.advice = 100000;
  check.documents = 100000;
  // An empty factory is enough here, since the rows and their texts come from the findings and
  // Recheck is not called.
  const ProblemList list(std::move(check), {});
  EXPECT_EQ(list.rows(), 100000);
  // Row i was given the cell O(i + 5), so the last one, i = 99999, is O100004.
  EXPECT_EQ(list.Text(99999, ProblemList::kCell), "O100004");
  EXPECT_EQ(list.Text(99999, ProblemList::kFix), "请核对。");
}

}  // namespace
