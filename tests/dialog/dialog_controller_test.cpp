// The dialog controller through a view that records what the window would
// show and answers the file chooser from a list, over the in-memory sheet.
#include "dialog/dialog_controller.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <deque>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "dialog/dialog_words.h"
#include "engine/causes.h"
#include "engine/messages.h"
#include "engine/utf8.h"
#include "recording_view.h"
#include "sheet_with_mistakes.h"
#include "spreadsheet/file_spreadsheet.h"
#include "support/fake_spreadsheet.h"
#include "support/scratch_dir.h"
#include "support/sheet_reading.h"
#include "support/test_sheets.h"

namespace {

using tuvo::dialog::DialogController;
using tuvo::testing::FakeSpreadsheet;
using tuvo::testing::ScratchDir;

using tuvo::testing::RecordingView;

TEST(DialogController, ChoosingTheWorkbookDerivesTheOutputPathWhereItCan) {
  FakeSpreadsheet sheet;
  RecordingView view;
  DialogController dialog(view, sheet.Factory());
  // Answers are used up in order, one for each chooser opened, whether for the workbook or for the
  // output. The final nullopt is for OnChooseXml.
  view.answers = {"/srv/data.old/inv.2015.xlsx", "/srv/data.old/book", "/srv/plain", std::nullopt};
  dialog.OnChooseExcel();
  EXPECT_EQ(dialog.xml_path(), "/srv/data.old/inv.2015.xml");
  dialog.OnChooseExcel();  // the only "." is in a folder name
  EXPECT_EQ(dialog.xml_path(), "/srv/data.xml");
  dialog.OnChooseExcel();  // no "." at all: the output path stays
  EXPECT_EQ(dialog.excel_path(), "/srv/plain");
  EXPECT_EQ(dialog.xml_path(), "/srv/data.xml");
  EXPECT_EQ(view.workbook_box, "/srv/plain");
  EXPECT_EQ(view.output_box, "/srv/data.xml");
  dialog.OnChooseXml();  // cancelled: nothing changes
  EXPECT_EQ(dialog.xml_path(), "/srv/data.xml");
}

TEST(DialogController, ConvertingWithAPathMissingOnlyResetsTheBar) {
  FakeSpreadsheet sheet;
  RecordingView view;
  DialogController dialog(view, sheet.Factory());
  dialog.OnConvert();
  // The first OnConvert had neither path. This workbook name has no dot, so no output path is
  // derived and the second attempt still lacks one.
  view.answers = {"/srv/plain"};
  dialog.OnChooseExcel();
  dialog.OnConvert();
  EXPECT_TRUE(sheet.calls().empty());
  // One reset to 0 for each of the two attempts.
  EXPECT_EQ(view.positions, (std::vector<int>{0, 0}));
  EXPECT_TRUE(view.warnings.empty());
  EXPECT_TRUE(view.summaries.empty());
}

TEST(DialogController, ASuccessfulRunShowsTheSummaryWithTheBarFullThenEmpty) {
  ScratchDir dir;
  FakeSpreadsheet sheet;
  tuvo::testing::PutTitleAndHeader(sheet, tuvo::testing::VehicleSheet());
  tuvo::testing::PutMarkedRow(sheet, 3, 24);
  RecordingView view;
  DialogController dialog(view, sheet.Factory());
  const std::string output = dir.File("\xE5\x8F\x91\xE7\xA5\xA8");  // "发票", no extension
  // Choosing in.xlsx derives an output path first; the second answer then replaces it. The file is
  // later read back under exactly this name, so no extension may be added to a name the user
  // picked.
  view.answers = {"in.xlsx", output};
  dialog.OnChooseExcel();
  dialog.OnChooseXml();
  dialog.OnConvert();
  // ASSERT stops here if the run failed, as the checks below make sense only after a summary.
  ASSERT_EQ(view.summaries, std::vector<std::string>{tuvo::messages::Summary(1, output)});
  EXPECT_EQ(view.position_at_summary, 10);
  EXPECT_EQ(view.positions.back(), 0);
  EXPECT_EQ(tuvo::testing::ReadWholeFile(output),
            tuvo::testing::OneMarkedDocument(tuvo::InvoiceKind::kVehicleInvoice));
}

// A fault's box says what went wrong below the message, with the technical
// description for support; while a box is open
// the window still takes commands: OK starts no second run, and a new choice
// counts for later runs only.
TEST(DialogController, AWarningCarriesTheCauseAndHoldsOffASecondRun) {
  FakeSpreadsheet sheet;
  sheet.FailAt(tuvo::testing::FakeStep::kOpen);
  RecordingView view;
  DialogController dialog(view, sheet.Factory());
  view.answers = {"/srv/in.xlsx"};
  dialog.OnChooseExcel();
  view.during_warning = [&] {
    EXPECT_TRUE(dialog.converting());
    view.answers = {"/srv/other.xlsx"};
    dialog.OnChooseExcel();
    dialog.OnConvert();
  };
  dialog.OnConvert();
  ASSERT_EQ(view.warnings.size(), 1u);
  EXPECT_EQ(view.warnings[0].text, tuvo::lines::kFault);
  EXPECT_FALSE(view.warnings[0].detail.empty());
  EXPECT_NE(view.warnings[0].trace.find(FakeSpreadsheet::DescriptionOf("open")), std::string::npos)
      << view.warnings[0].trace;
  EXPECT_EQ(std::count(sheet.calls().begin(), sheet.calls().end(), "open /srv/in.xlsx"), 1);
  EXPECT_EQ(std::count(sheet.calls().begin(), sheet.calls().end(), "open /srv/other.xlsx"), 0);
  EXPECT_EQ(dialog.excel_path(), "/srv/other.xlsx");
  EXPECT_FALSE(dialog.converting());
}

// A conversion stops at the workbook's first problem; its box says what else
// the check found and opens the list of all of them.
TEST(DialogController, AWarningCountsWhatElseTheCheckFoundAndOpensTheList) {
  ScratchDir dir;
  FakeSpreadsheet sheet;
  tuvo::testing::FillSheetWithMistakes(sheet);
  RecordingView view;
  DialogController dialog(view, sheet.Factory());
  view.answers = {dir.File("十二月.xlsx")};
  dialog.OnChooseExcel();
  view.warning_answer = tuvo::dialog::BoxAnswer::kShowFindings;
  dialog.OnConvert();
  ASSERT_EQ(view.warnings.size(), 1u);
  EXPECT_EQ(view.warnings[0].text, tuvo::FirstLine(tuvo::Cause::kNameMissing, 5));
  EXPECT_EQ(view.warnings[0].more, "另外还有1个问题、1条建议");
  // The window's own count, not the command line's sentence; the workbook
  // read twice: the conversion, then the one check behind the box and list.
  EXPECT_EQ(view.warnings[0].detail.find("tuvo-cli"), std::string::npos) << view.warnings[0].detail;
  EXPECT_EQ(
      std::count(sheet.calls().begin(), sheet.calls().end(), "open " + dir.File("十二月.xlsx")), 2);
  ASSERT_EQ(view.lists.size(), 1u);
  EXPECT_EQ(view.lists[0].findings.size(), 3u);
  EXPECT_EQ(view.lists[0].workbook, dir.File("十二月.xlsx"));
  EXPECT_TRUE(view.summaries.empty());
  EXPECT_EQ(view.positions.back(), 0);
  EXPECT_FALSE(tuvo::testing::ReadWholeFile(dir.File("十二月.xml")).has_value());
  // A fault says all there is: no check, nothing more below it.
  sheet.FailAt(tuvo::testing::FakeStep::kOpen);
  dialog.OnConvert();
  ASSERT_EQ(view.warnings.size(), 2u);
  EXPECT_EQ(view.warnings[1].text, tuvo::lines::kFault);
  EXPECT_TRUE(view.warnings[1].more.empty());
  EXPECT_EQ(view.lists.size(), 1u);
}

// After a success the check looks for advice: one line below the summary,
// the list on request; or the output's folder.
TEST(DialogController, ASuccessTellsOfTheAdviceAndOpensTheListOrTheFolder) {
  ScratchDir dir;
  FakeSpreadsheet sheet;
  tuvo::testing::FillSheetWithMistakes(sheet);
  sheet.SetCell(5, 2, u"购方一");
  sheet.SetCell(7, 1, u"N3");
  RecordingView view;
  DialogController dialog(view, sheet.Factory());
  const std::string output = dir.File("out.xml");
  view.answers = {dir.File("in.xlsx"), output};
  dialog.OnChooseExcel();
  dialog.OnChooseXml();
  view.summary_answer = tuvo::dialog::BoxAnswer::kShowFindings;
  dialog.OnConvert();
  ASSERT_EQ(view.summary_boxes.size(), 1u);
  EXPECT_EQ(view.summary_boxes[0].text, tuvo::messages::Summary(3, output));
  EXPECT_EQ(view.summary_boxes[0].advice, "检查发现1条建议：开票软件可能拒收其中的发票");
  // Added up from the document written: 3 + 5 + 3, and 0.51 + 0.85 + 0.51 of tax.
  EXPECT_EQ(view.summary_boxes[0].totals, "共3张发票、3行商品；金额合计11.00，税额合计1.87");
  ASSERT_EQ(view.lists.size(), 1u);
  EXPECT_EQ(view.lists[0].advice, 1);
  EXPECT_EQ(view.lists[0].problems, 0);
  view.summary_answer = tuvo::dialog::BoxAnswer::kOpenFolder;
  dialog.OnConvert();
  EXPECT_EQ(view.opened_folders, std::vector<std::string>{output});
  EXPECT_EQ(view.lists.size(), 1u);
  // Without advice the line stays away.
  sheet.SetCell(6, 15, u"3");
  dialog.OnConvert();
  EXPECT_TRUE(view.summary_boxes.back().advice.empty());
}

TEST(DialogController, ACheckFromTheMenuListsTheFindingsAndWritesNothing) {
  ScratchDir dir;
  FakeSpreadsheet sheet;
  tuvo::testing::FillSheetWithMistakes(sheet);
  RecordingView view;
  DialogController dialog(view, sheet.Factory());
  dialog.OnCheckWorkbook();  // cancelled
  EXPECT_TRUE(view.lists.empty());
  view.answers = {dir.File("a.xlsx")};
  dialog.OnCheckWorkbook();
  ASSERT_EQ(view.lists.size(), 1u);
  EXPECT_EQ(tuvo::dialog::Verdict(view.lists[0]), "不能转换：2个问题，1条建议");
  EXPECT_TRUE(dialog.excel_path().empty());  // the choices are left alone
  EXPECT_FALSE(tuvo::testing::ReadWholeFile(dir.File("a.xml")).has_value());
}

TEST(DialogController, ABlankTemplateIsWrittenWhereTheClerkChose) {
  ScratchDir dir;
  FakeSpreadsheet sheet;
  RecordingView view;
  DialogController dialog(view, sheet.Factory());
  dialog.OnNewTemplate();  // no kind chosen
  const std::string path = dir.File("货运.xlsx");
  view.kinds = {tuvo::InvoiceKind::kFreightInvoice, tuvo::InvoiceKind::kVatInvoice};
  view.save_answers = {path, dir.File("no folder/a.xlsx")};
  dialog.OnNewTemplate();
  const tuvo::TemplateLayout& layout = tuvo::LayoutOf(tuvo::InvoiceKind::kFreightInvoice);
  EXPECT_EQ(view.suggested_names, std::vector<std::string>{tuvo::ToUtf8(layout.title) + ".xlsx"});
  ASSERT_EQ(view.notices.size(), 1u);
  EXPECT_EQ(view.notices[0], tuvo::dialog::words::TemplateWritten(path));
  tuvo::testing::OpenSheet written =
      tuvo::testing::OpenActiveSheet(tuvo::FileSpreadsheetFactory(), path);
  EXPECT_EQ(written.Cell(1, 1), tuvo::ToUtf8(layout.title));
  EXPECT_EQ(written.Cell(layout.header_row, 1), tuvo::ToUtf8(layout.header_texts[1]));
  dialog.OnNewTemplate();  // a folder that does not exist
  ASSERT_EQ(view.notices.size(), 2u);
  EXPECT_EQ(view.notices[1].rfind("空白模板无法保存到", 0), 0u) << view.notices[1];
}

// Many workbooks: each beside itself, none over another's document, one
// result window, the chosen paths left alone.
TEST(DialogController, ManyWorkbooksAreConvertedOneAfterAnother) {
  ScratchDir dir;
  FakeSpreadsheet sheet;
  tuvo::testing::PutTitleAndHeader(sheet, tuvo::testing::VehicleSheet());
  tuvo::testing::PutMarkedRow(sheet, 3, 24);
  RecordingView view;
  DialogController dialog(view, sheet.Factory());
  const std::string a = dir.File("a.xlsx"), b = dir.File("b.xlsx"), a2 = dir.File("a.xls");
  view.during_batch = [&](tuvo::dialog::BatchResult& batch) {
    EXPECT_FALSE(batch.failed(0));
    EXPECT_TRUE(batch.failed(2));
    EXPECT_EQ(batch.ListOf(2).check().workbook, a2);
  };
  dialog.ConvertWorkbooks({a, b, a2});
  ASSERT_EQ(view.batches.size(), 1u);
  // The names: each output lies beside its workbook.
  EXPECT_EQ(
      view.batches[0],
      (std::vector<std::string>{"a.xlsx | 转换成功，共1张单据，保存为a.xml",
                                "b.xlsx | 转换成功，共1张单据，保存为b.xml",
                                "a.xls | " + tuvo::messages::OutputTakenInBatch(
                                                 tuvo::Language::kChinese, dir.File("a.xml"), a)}));
  EXPECT_EQ(view.batch_totals[0], "共3个表格：2个转换成功，1个失败；共计转换2张单据");
  EXPECT_TRUE(view.warnings.empty());
  EXPECT_TRUE(dialog.excel_path().empty());
  EXPECT_EQ(view.positions.back(), 0);
  EXPECT_EQ(std::count(sheet.calls().begin(), sheet.calls().end(), "open " + a2), 1);  // its list
}

// The workbook chooser with several files chosen at once takes the way of a
// drop of several; one chosen is the workbook path, as before; none, nothing.
TEST(DialogController, SeveralWorkbooksChosenAtOnceAreConvertedAsADropOfThem) {
  ScratchDir dir;
  FakeSpreadsheet sheet;
  tuvo::testing::PutTitleAndHeader(sheet, tuvo::testing::VehicleSheet());
  tuvo::testing::PutMarkedRow(sheet, 3, 24);
  RecordingView view;
  DialogController dialog(view, sheet.Factory());
  const std::string a = dir.File("a.xlsx"), b = dir.File("b.xlsx");
  view.several_answers = {{a, b}, {}, {b}};
  dialog.OnChooseExcel();
  ASSERT_EQ(view.batches.size(), 1u);
  EXPECT_EQ(view.batches[0],
            (std::vector<std::string>{"a.xlsx | 转换成功，共1张单据，保存为a.xml",
                                      "b.xlsx | 转换成功，共1张单据，保存为b.xml"}));
  EXPECT_TRUE(tuvo::testing::ReadWholeFile(dir.File("b.xml")).has_value());
  EXPECT_TRUE(dialog.excel_path().empty());
  EXPECT_TRUE(view.workbook_box.empty());
  EXPECT_EQ(view.positions.back(), 0);
  dialog.OnChooseExcel();  // cancelled
  EXPECT_TRUE(dialog.excel_path().empty());
  dialog.OnChooseExcel();  // one: chosen, not converted
  EXPECT_EQ(dialog.excel_path(), b);
  EXPECT_EQ(view.workbook_box, b);
  EXPECT_EQ(dialog.xml_path(), dir.File("b.xml"));
  EXPECT_EQ(view.batches.size(), 1u);
  EXPECT_TRUE(view.summaries.empty());
  EXPECT_TRUE(view.warnings.empty());
}

}  // namespace
