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

#include "engine/messages.h"
#include "support/fake_spreadsheet.h"
#include "support/scratch_dir.h"
#include "support/test_sheets.h"

namespace {

using tuvo::dialog::DialogController;
using tuvo::testing::FakeSpreadsheet;
using tuvo::testing::ScratchDir;

class RecordingView : public tuvo::dialog::DialogView {
 public:
  std::optional<std::string> ChooseFile() override {
    if (answers.empty()) return std::nullopt;
    std::optional<std::string> answer = answers.front();
    answers.pop_front();
    return answer;
  }
  void ShowWorkbookPath(const std::string& path) override { workbook_box = path; }
  void ShowOutputPath(const std::string& path) override { output_box = path; }
  void SetProgressPosition(int position) override { positions.push_back(position); }
  void ShowWarning(const std::string& text, const std::string& detail,
                   const std::string& trace) override {
    warnings.push_back({text, detail, trace});
    if (during_warning) during_warning();
  }
  void ShowSummary(const std::string& text) override {
    summaries.push_back(text);
    position_at_summary = positions.empty() ? -1 : positions.back();
  }
  void Trace(const std::string&) override {}

  std::deque<std::optional<std::string>> answers;  // nullopt: the user cancels
  std::string workbook_box, output_box;
  std::vector<int> positions;
  struct Shown {
    std::string text, detail, trace;
  };
  std::vector<Shown> warnings;
  std::vector<std::string> summaries;
  int position_at_summary = -1;
  std::function<void()> during_warning;
};

TEST(DialogController, ChoosingTheWorkbookDerivesTheOutputPathWhereItCan) {
  FakeSpreadsheet sheet;
  RecordingView view;
  DialogController dialog(view, sheet.Factory());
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
  view.answers = {"/srv/plain"};
  dialog.OnChooseExcel();
  dialog.OnConvert();
  EXPECT_TRUE(sheet.calls().empty());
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
  view.answers = {"in.xlsx", output};
  dialog.OnChooseExcel();
  dialog.OnChooseXml();
  dialog.OnConvert();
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
  EXPECT_EQ(view.warnings[0].text, tuvo::messages::kFault);
  EXPECT_FALSE(view.warnings[0].detail.empty());
  EXPECT_NE(view.warnings[0].trace.find(FakeSpreadsheet::DescriptionOf("open")), std::string::npos)
      << view.warnings[0].trace;
  EXPECT_EQ(std::count(sheet.calls().begin(), sheet.calls().end(), "open /srv/in.xlsx"), 1);
  EXPECT_EQ(std::count(sheet.calls().begin(), sheet.calls().end(), "open /srv/other.xlsx"), 0);
  EXPECT_EQ(dialog.excel_path(), "/srv/other.xlsx");
  EXPECT_FALSE(dialog.converting());
}

}  // namespace
