// Which sheet is active, how many rows its used range has, and how the sheet
// is read: forward, one row at a time, with any column order inside a row.
#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>
#include <string>

#include "spreadsheet/file_spreadsheet.h"
#include "spreadsheet/xlsx/xlsx_workbook.h"
#include "support/scratch_dir.h"
#include "support/sheet_reading.h"
#include "support/workbook_writer.h"
#include "support/zip_rewrite.h"

namespace tuvo {
namespace {

using testing::FailureOf;
using testing::OpenActiveSheet;
using testing::ScratchDir;
using testing::WorkbookWriter;

// Four tabs: a worksheet, a chart sheet, a hidden worksheet and the active
// one, whose A1 names it.
std::string WriteFourTabs(const ScratchDir& dir, int active) {
  // `active` counts tabs from 0 in the order they are added, the chart sheet included: 0 First, 1
  // Chart, 2 Hidden, 3 Last.
  const std::string path = dir.File("tabs.xlsx");
  WorkbookWriter writer(path);
  lxw_worksheet* first = writer.AddSheet("First");
  lxw_chartsheet* chart_sheet = writer.AddChartSheet("Chart");
  lxw_worksheet* hidden = writer.AddSheet("Hidden");
  lxw_worksheet* last = writer.AddSheet("Last");
  worksheet_write_string(first, 0, 0, "first", nullptr);
  // This number in A2 is the data the chart's series refers to.
  worksheet_write_number(first, 1, 0, 1, nullptr);
  worksheet_write_string(hidden, 0, 0, "hidden", nullptr);
  worksheet_write_string(last, 0, 0, "last", nullptr);
  lxw_chart* chart = workbook_add_chart(writer.workbook(), LXW_CHART_COLUMN);
  chart_add_series(chart, nullptr, "=First!$A$2:$A$2");
  chartsheet_set_chart(chart_sheet, chart);
  worksheet_hide(hidden);
  // Only 0, 1 and 3 activate a tab here; with any other value the writer's default stands. The
  // hidden tab is made active by editing the file afterwards.
  switch (active) {
    case 0:
      worksheet_activate(first);
      break;
    case 1:
      chartsheet_activate(chart_sheet);
      break;
    case 3:
      worksheet_activate(last);
      break;
    default:
      break;
  }
  // The callers open and rewrite the file as soon as they have its path, so the writer is closed
  // first.
  writer.Close();
  return path;
}

TEST(XlsxActiveSheet, IsTheFirstViewsTabCountingEverySheetEntry) {
  ScratchDir dir;
  const std::string path = WriteFourTabs(dir, 3);
  auto open = OpenActiveSheet(FileSpreadsheetFactory(), path);
  EXPECT_EQ(open.Cell(1, 1), "last");

  // The hidden sheet counts as a tab, and Excel shows it when it is the active one.
  testing::ReplaceInZipPart(path, "xl/workbook.xml", "activeTab=\"3\"", "activeTab=\"2\"");
  // Tab 2 is Hidden only if the chart sheet is counted as tab 1. Counting worksheets alone would
  // give Last.
  EXPECT_EQ(OpenActiveSheet(FileSpreadsheetFactory(), path).Cell(1, 1), "hidden");

  // No activeTab: the first tab; so is an activeTab of -1, which files from
  // Excel have been seen to carry.
  testing::ReplaceInZipPart(path, "xl/workbook.xml", " activeTab=\"2\"", "");
  EXPECT_EQ(OpenActiveSheet(FileSpreadsheetFactory(), path).Cell(1, 1), "first");
  testing::ReplaceInZipPart(path, "xl/workbook.xml", "<workbookView ",
                            "<workbookView activeTab=\"-1\" ");
  EXPECT_EQ(OpenActiveSheet(FileSpreadsheetFactory(), path).Cell(1, 1), "first");
}

TEST(XlsxActiveSheet, OnlyTheFirstWorkbookViewCounts) {
  ScratchDir dir;
  const std::string path = WriteFourTabs(dir, 3);
  testing::RewriteZipPart(path, "xl/workbook.xml", [](std::string xml) {
    // The added view goes in just before the closing tag, so it follows the one that says 3. If
    // the last view won, A1 would read "first".
    const std::size_t end = xml.find("</bookViews>");
    xml.insert(end, "<workbookView activeTab=\"0\"/>");
    return xml;
  });
  EXPECT_EQ(OpenActiveSheet(FileSpreadsheetFactory(), path).Cell(1, 1), "last");
}

TEST(XlsxActiveSheet, ChartSheetOrTabBeyondTheSheetsFails) {
  ScratchDir dir;
  const std::string path = WriteFourTabs(dir, 1);
  auto app = CreateFileSpreadsheet();
  auto book = app->Open(path);
  // Opening the workbook succeeds with a chart sheet active. The failure belongs to the call that
  // asks for the sheet, and its description names the file, the tab and the kind of sheet.
  auto failure = FailureOf([&] { book->ActiveSheet(); });
  ASSERT_TRUE(failure);
  EXPECT_EQ(failure->code(), SpreadsheetFailure::kNotAWorksheet);
  EXPECT_NE(failure->description().find(path), std::string::npos);
  EXPECT_NE(failure->description().find("sheet \"Chart\""), std::string::npos);
  EXPECT_NE(failure->description().find("chart sheet"), std::string::npos);

  // The workbook has tabs 0 to 3, so 7 points at nothing. That counts as a corrupt file, unlike a
  // tab that exists but is no worksheet.
  testing::ReplaceInZipPart(path, "xl/workbook.xml", "activeTab=\"1\"", "activeTab=\"7\"");
  // The application and the workbook are temporaries that live until the end of this whole
  // expression, so both still exist while ActiveSheet runs.
  failure = FailureOf([&] { CreateFileSpreadsheet()->Open(path)->ActiveSheet(); });
  ASSERT_TRUE(failure);
  EXPECT_EQ(failure->code(), SpreadsheetFailure::kCorrupt);
  EXPECT_NE(failure->description().find("tab 7"), std::string::npos);
  EXPECT_NE(failure->description().find("4 sheets"), std::string::npos);
}

TEST(XlsxActiveSheet, DialogAndMacroSheetsAreNotWorksheets) {
  struct Case {
    const char* type;
    const char* says;
  };
  const Case cases[] = {
      {"http://schemas.openxmlformats.org/officeDocument/2006/relationships/dialogsheet",
       "a dialog sheet"},
      {"http://schemas.microsoft.com/office/2006/relationships/xlMacrosheet", "a macro sheet"},
      {"http://schemas.microsoft.com/office/2006/relationships/xlIntlMacrosheet", "a macro sheet"},
  };
  for (const Case& c : cases) {
    ScratchDir dir;
    const std::string path = WriteFourTabs(dir, 3);
    // The part is called sheet3.xml although its tab is the fourth, because chart sheets are kept
    // apart from the worksheets and do not use up one of their numbers.
    testing::RewriteZipPart(path, "xl/_rels/workbook.xml.rels", [&](std::string xml) {
      // The active sheet's relationship (the fourth sheet's) takes the type.
      const std::string target = "Target=\"worksheets/sheet3.xml\"";
      const std::size_t at = xml.find(target);
      // Without this stop, the backward search below would start from the end of the text and
      // change the type of whichever relationship comes last.
      if (at == std::string::npos) throw std::runtime_error("no " + target);
      // Goes back to the start of the element and then forward to its type, so it does not matter
      // whether Type stands before or after Target. The 6 skips the characters of Type=" and
      // leaves the position on the value.
      const std::size_t begin = xml.rfind("<Relationship ", at);
      const std::size_t type = xml.find("Type=\"", begin) + 6;
      xml.replace(type, xml.find('"', type) - type, c.type);
      return xml;
    });
    auto failure = FailureOf([&] { CreateFileSpreadsheet()->Open(path)->ActiveSheet(); });
    ASSERT_TRUE(failure) << c.type;
    EXPECT_EQ(failure->code(), SpreadsheetFailure::kNotAWorksheet);
    EXPECT_NE(failure->description().find(c.says), std::string::npos) << failure->description();
  }
}

TEST(XlsxUsedRange, CountsValuesFormulasOwnStylesAndFormattedRows) {
  ScratchDir dir;
  const std::string path = dir.File("range.xlsx");
  WorkbookWriter writer(path);
  lxw_worksheet* sheet = writer.AddSheet("Data");
  // libxlsxwriter counts rows and columns from 0, the reader from 1. The used cells are therefore
  // A3, B5 and D7, and the formatted row is 11, which gives 11 - 3 + 1 = 9 rows and columns 1 to
  // 4.
  worksheet_write_string(sheet, 2, 0, "third row", nullptr);
  worksheet_write_formula_num(sheet, 4, 1, "=1+1", nullptr, 2);
  worksheet_write_blank(sheet, 6, 3, writer.Bold());  // a cell with a style of its own
  lxw_row_col_options hidden_row{};
  hidden_row.hidden = LXW_TRUE;
  worksheet_set_row(sheet, 8, 30, nullptr);  // height only: not in the range
  worksheet_set_row_opt(sheet, 9, LXW_DEF_ROW_HEIGHT, nullptr, &hidden_row);  // hidden only
  worksheet_set_row(sheet, 10, LXW_DEF_ROW_HEIGHT, writer.Bold());  // row formatting: in the range
  // Row 13 lies below the last used row, so if a height alone counted, the range would grow to 11
  // rows.
  worksheet_set_row(sheet, 12, 40, nullptr);
  // Column 21 lies right of the last used column; if its width counted, the last column would no
  // longer be 4.
  worksheet_set_column(sheet, 20, 20, 30, nullptr);  // column width only
  writer.Close();

  auto open = OpenActiveSheet(FileSpreadsheetFactory(), path);
  // Rows 3 to 11: the range begins at the first used row.
  EXPECT_EQ(open.Rows(), 9);
  // Rows() gives only the count, so the ends of the range are checked through UsedRangeOf on a
  // second opening of the same file.
  auto range = xlsx::UsedRangeOf(*xlsx::OpenXlsxWorkbook(path)->ActiveSheet());
  ASSERT_TRUE(range);
  EXPECT_EQ(range->first_row, 3);
  EXPECT_EQ(range->last_row, 11);
  EXPECT_EQ(range->first_column, 1);
  EXPECT_EQ(range->last_column, 4);

  // The row count comes from the cells, not from the <dimension> the file claims.
  testing::RewriteZipPart(path, "xl/worksheets/sheet1.xml", [](std::string xml) {
    const std::size_t begin = xml.find("<dimension ");
    // Replaces the whole element, the + 2 taking in its closing "/>". A reader that believed the
    // new claim would report 900 rows instead of 9.
    xml.replace(begin, xml.find("/>", begin) + 2 - begin, "<dimension ref=\"A1:Z900\"/>");
    return xml;
  });
  EXPECT_EQ(OpenActiveSheet(FileSpreadsheetFactory(), path).Rows(), 9);
}

TEST(XlsxUsedRange, EmptySheetHasNoRows) {
  ScratchDir dir;
  const std::string path = dir.File("empty.xlsx");
  WorkbookWriter writer(path);
  writer.AddSheet("Empty");
  writer.Close();
  auto open = OpenActiveSheet(FileSpreadsheetFactory(), path);
  EXPECT_EQ(open.Rows(), 0);
  // Reading a cell of an empty sheet gives empty text and does not fail.
  EXPECT_EQ(open.Cell(1, 1), "");
}

TEST(XlsxUsedRange, LastRowAloneAllocatesNothingForTheRowsBefore) {
  ScratchDir dir;
  const std::string path = dir.File("last-row.xlsx");
  WorkbookWriter writer(path);
  lxw_worksheet* sheet = writer.AddSheet("Data");
  // The last cell a sheet can have, XFD1048576 counted from 1.
  worksheet_write_string(sheet, 1048575, 16383, "corner", nullptr);
  writer.Close();
  auto open = OpenActiveSheet(FileSpreadsheetFactory(), path);
  // The range begins and ends at the last row, so its count is 1 although the row's number is
  // 1048576.
  EXPECT_EQ(open.Rows(), 1);
  EXPECT_EQ(open.Cell(1, 1), "");
  EXPECT_EQ(open.Cell(1048576, 16384), "corner");
}

// A sheet whose rows 1 to 5 hold "r<row>c<column>" in columns 1 to 3.
std::string WriteGrid(const ScratchDir& dir) {
  const std::string path = dir.File("grid.xlsx");
  WorkbookWriter writer(path);
  lxw_worksheet* sheet = writer.AddSheet("Grid");
  for (int row = 1; row <= 5; ++row) {
    // Row 3 gets no cells, but it lies between used rows, so the count is still 5.
    if (row == 3) continue;  // an empty row
    for (int column = 1; column <= 3; ++column) {
      const std::string text = "r" + std::to_string(row) + "c" + std::to_string(column);
      worksheet_write_string(sheet, static_cast<lxw_row_t>(row - 1),
                             static_cast<lxw_col_t>(column - 1), text.c_str(), nullptr);
    }
  }
  writer.Close();
  return path;
}

TEST(XlsxReading, FollowsTheEnginesOrderAndRestartsForAnEarlierRow) {
  ScratchDir dir;
  auto open = OpenActiveSheet(FileSpreadsheetFactory(), WriteGrid(dir));
  EXPECT_EQ(open.Rows(), 5);
  EXPECT_EQ(open.Cell(1, 1), "r1c1");
  // Columns 2, 3 and then 1 of the same row: going back to the left inside a row must work as well
  // as going forward.
  EXPECT_EQ(open.Cell(2, 2), "r2c2");
  EXPECT_EQ(open.Cell(2, 3), "r2c3");
  EXPECT_EQ(open.Cell(2, 1), "r2c1");
  EXPECT_EQ(open.Cell(3, 1), "");
  EXPECT_EQ(open.Cell(4, 9), "");
  EXPECT_EQ(open.Cell(4, 3), "r4c3");
  // Row 7 is past the last row and reads as empty; the step back to row 5 that follows must still
  // find its cells.
  EXPECT_EQ(open.Cell(7, 1), "");
  EXPECT_EQ(open.Cell(5, 2), "r5c2");  // after the end of the sheet
  EXPECT_EQ(open.Cell(1, 2), "r1c2");  // an earlier row: the stream starts again
  EXPECT_EQ(open.Cell(5, 3), "r5c3");

  // The text starts non-empty to show that reading an empty cell clears it and does not leave the
  // previous cell's value behind.
  std::u16string text = u"left over";
  open.sheet->ReadCellText(3, 3, text);
  EXPECT_TRUE(text.empty());
  // Rows count from 1, so row 0 is a wrong call and fails, whereas a row past the end is merely
  // empty.
  auto failure = FailureOf([&] { open.sheet->ReadCellText(0, 1, text); });
  ASSERT_TRUE(failure);
  EXPECT_EQ(failure->code(), SpreadsheetFailure::kCallFailed);
}

TEST(XlsxReading, CellsAndRowsWithoutReferencesFollowThePreviousOne) {
  ScratchDir dir;
  const std::string path = WriteGrid(dir);
  testing::RewriteZipPart(path, "xl/worksheets/sheet1.xml", [](std::string xml) {
    // Drop every r attribute of rows 1 and 2 and their cells; row 4 keeps its own.
    for (const char* r : {" r=\"1\"", " r=\"A1\"", " r=\"B1\"", " r=\"C1\"", " r=\"2\"",
                          " r=\"A2\"", " r=\"C2\"", " r=\"B4\"", " r=\"C4\""}) {
      // Removes the first match only. If a reference is not in the part, find gives npos and erase
      // throws, so the test cannot pass on an unchanged sheet.
      xml.erase(xml.find(r), std::string(r).size());
    }
    return xml;
  });
  auto open = OpenActiveSheet(FileSpreadsheetFactory(), path);
  EXPECT_EQ(open.Rows(), 5);
  EXPECT_EQ(open.Cell(1, 3), "r1c3");
  EXPECT_EQ(open.Cell(2, 1), "r2c1");
  // B2 still has its reference, so this cell gets column 3 by counting on from B2, while A2 before
  // it starts the row at column 1.
  EXPECT_EQ(open.Cell(2, 3), "r2c3");
  // Row 4 needs its own number: row 3 is not written, so a row counted on from row 2 would become
  // row 3. Its columns B and C are counted on from A4.
  EXPECT_EQ(open.Cell(4, 3), "r4c3");
}

TEST(XlsxReading, CallsAfterCloseOrQuitFail) {
  ScratchDir dir;
  const std::string path = WriteGrid(dir);
  auto open = OpenActiveSheet(FileSpreadsheetFactory(), path);
  EXPECT_EQ(open.Cell(1, 1), "r1c1");
  open.book->Close();
  std::u16string text;
  // A second Close fails like the other calls, so callers must close a workbook just once.
  for (const auto& step : std::initializer_list<std::function<void()>>{
           [&] { open.sheet->ReadCellText(1, 1, text); }, [&] { open.sheet->UsedRangeRowCount(); },
           [&] { open.book->ActiveSheet(); }, [&] { open.book->Close(); }}) {
    auto failure = FailureOf(step);
    ASSERT_TRUE(failure);
    EXPECT_EQ(failure->code(), SpreadsheetFailure::kCallFailed);
  }

  auto app = CreateFileSpreadsheet();
  auto book = app->Open(path);
  // Quits while a workbook is still open: that workbook's calls then fail as well as the
  // application's own, a second Quit included.
  app->Quit();
  for (const auto& step : std::initializer_list<std::function<void()>>{
           [&] { book->ActiveSheet(); }, [&] { app->Open(path); }, [&] { app->Quit(); }}) {
    auto failure = FailureOf(step);
    ASSERT_TRUE(failure);
    EXPECT_EQ(failure->code(), SpreadsheetFailure::kCallFailed);
  }
}

// Package parts are found through the relationships, whatever their names,
// in either the transitional or the strict namespaces.
TEST(XlsxPackage, FindsRenamedPartsAndReadsStrictNamespaces) {
  ScratchDir dir;
  const std::string path = dir.File("renamed.xlsx");
  {
    WorkbookWriter writer(path);
    lxw_worksheet* sheet = writer.AddSheet("Data");
    worksheet_write_string(sheet, 0, 0, "shared", nullptr);
    worksheet_write_number(sheet, 1, 0, 2.5, nullptr);
    writer.Close();
  }
  // The parts are renamed before the relationships are edited, because the edits below address the
  // parts by their new names.
  testing::RenameZipPart(path, "xl/workbook.xml", "book/main.xml");
  testing::RenameZipPart(path, "xl/_rels/workbook.xml.rels", "book/_rels/main.xml.rels");
  testing::RenameZipPart(path, "xl/worksheets/sheet1.xml", "sheets/first.xml");
  // The part is named Strings.XML while its relationship will say strings.xml, so the shared
  // string is found only if part names are compared without regard to case.
  testing::RenameZipPart(path, "xl/sharedStrings.xml", "book/Strings.XML");
  // The leading slash makes this target count from the package root. The targets edited next are
  // relative to book/, the workbook's new folder, and climb out of it with "..".
  testing::ReplaceInZipPart(path, "_rels/.rels", "xl/workbook.xml", "/book/main.xml");
  testing::ReplaceInZipPart(path, "book/_rels/main.xml.rels", "worksheets/sheet1.xml",
                            "../sheets/first.xml");
  testing::ReplaceInZipPart(path, "book/_rels/main.xml.rels", "sharedStrings.xml", "strings.xml");
  // The styles and the theme stay under xl/, so their targets have to change only because the
  // workbook has moved.
  testing::ReplaceInZipPart(path, "book/_rels/main.xml.rels", "styles.xml", "../xl/styles.xml");
  testing::ReplaceInZipPart(path, "book/_rels/main.xml.rels", "theme/theme1.xml",
                            "../xl/theme/theme1.xml");
  auto open = OpenActiveSheet(FileSpreadsheetFactory(), path);
  EXPECT_EQ(open.Cell(1, 1), "shared");
  EXPECT_EQ(open.Cell(2, 1), "2.5");

  const auto to_strict = [](std::string xml) {
    // The second pair is also the beginning of the relationship types, so one replacement turns
    // both the namespace declarations and the types into the strict form. The namespace of the
    // relationship parts themselves matches neither pair and stays.
    const std::pair<std::string, std::string> namespaces[] = {
        {"http://schemas.openxmlformats.org/spreadsheetml/2006/main",
         "http://purl.oclc.org/ooxml/spreadsheetml/main"},
        {"http://schemas.openxmlformats.org/officeDocument/2006/relationships",
         "http://purl.oclc.org/ooxml/officeDocument/relationships"}};
    for (const auto& [from, to] : namespaces) {
      // The search goes on from the replaced text, which does not contain the old name, so the
      // loop ends.
      for (std::size_t at = xml.find(from); at != std::string::npos; at = xml.find(from, at)) {
        xml.replace(at, from.size(), to);
      }
    }
    return xml;
  };
  for (const char* part : {"_rels/.rels", "book/main.xml", "book/_rels/main.xml.rels",
                           "sheets/first.xml", "book/Strings.XML", "xl/styles.xml"}) {
    testing::RewriteZipPart(path, part, to_strict);
  }
  // Opened anew, since the parts changed after the first opening; the same cells must come out of
  // the strict form.
  auto strict = OpenActiveSheet(FileSpreadsheetFactory(), path);
  EXPECT_EQ(strict.Rows(), 2);
  EXPECT_EQ(strict.Cell(1, 1), "shared");
  EXPECT_EQ(strict.Cell(2, 1), "2.5");
}

}  // namespace
}  // namespace tuvo
