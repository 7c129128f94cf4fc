// A run's user interface in the dialog: each warning is shown at once with
// its detail and the trace written before it; progress stays within 0 to 10.
#include "dialog/run_interface.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "engine/messages.h"

namespace {

class RecordedView : public tuvo::dialog::DialogView {
 public:
  std::optional<std::string> ChooseFile() override { return std::nullopt; }
  void ShowWorkbookPath(const std::string&) override {}
  void ShowOutputPath(const std::string&) override {}
  void SetProgressPosition(int position) override { bar = position; }
  void ShowWarning(const std::string& text, const std::string& detail,
                   const std::string& trace) override {
    shown.push_back(text + "|" + detail + "|" + trace);
  }
  void ShowSummary(const std::string&) override {}
  void Trace(const std::string& text) override { traced.push_back(text); }

  int bar = 0;
  std::vector<std::string> shown;
  std::vector<std::string> traced;
};

TEST(RunInterface, EachWarningIsShownAtOnceWithItsDetailAndTheTraceBeforeIt) {
  RecordedView view;
  tuvo::dialog::RunInterface ui(view);
  EXPECT_EQ(ui.language(), tuvo::Language::kChinese);
  ui.ShowWarning({"请检查表格第7行购方名称是否填写!", "name-missing", "B7单元格为空。"});
  ui.Trace("cell C7 holds #N/A");
  ui.Trace("second cause");
  ui.ShowWarning({std::string(tuvo::messages::kFault), "cell-value", "C7单元格的值是错误值#N/A。"});
  EXPECT_EQ(view.shown, (std::vector<std::string>{
                            "请检查表格第7行购方名称是否填写!|B7单元格为空。|",
                            std::string(tuvo::messages::kFault) +
                                "|C7单元格的值是错误值#N/A。|cell C7 holds #N/A\nsecond cause"}));
  EXPECT_EQ(view.traced, (std::vector<std::string>{"cell C7 holds #N/A", "second cause"}));
}

TEST(RunInterface, ProgressMovesTheBarWithinItsRange) {
  RecordedView view;
  tuvo::dialog::RunInterface ui(view);
  ui.SetProgressStep(1);
  for (int i = 0; i < 9; ++i) ui.StepProgress();
  EXPECT_EQ(view.bar, 9);
  ui.SetProgressPosition(10);
  ui.StepProgress();
  EXPECT_EQ(view.bar, 10);
  ui.SetProgressStep(3);
  ui.SetProgressPosition(4);
  ui.StepProgress();
  EXPECT_EQ(view.bar, 7);
}

}  // namespace
