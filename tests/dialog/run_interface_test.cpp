// A run's user interface in the dialog: each warning is shown at once with
// its detail and the trace written before it; progress stays within 0 to 10.
#include "dialog/run_interface.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "engine/causes.h"
#include "recording_view.h"

namespace {

using tuvo::testing::RecordingView;

// The warnings are kept until the run is over (the controller then shows
// them), each with the trace entries written before it.
TEST(RunInterface, EachWarningIsKeptWithItsDetailAndTheTraceBeforeIt) {
  RecordingView view;
  tuvo::dialog::RunInterface ui(view);
  EXPECT_EQ(ui.language(), tuvo::Language::kChinese);
  ui.ShowWarning({"请检查表格第7行购方名称是否填写!", "name-missing", "B7单元格为空。"});
  ui.Trace("cell C7 holds #N/A");
  ui.Trace("second cause");
  ui.ShowWarning({std::string(tuvo::lines::kFault), "cell-value", "C7单元格的值是错误值#N/A。"});
  EXPECT_TRUE(view.warnings.empty());
  std::vector<std::string> kept;
  for (const tuvo::dialog::WarningBox& box : ui.TakeWarnings()) {
    kept.push_back(box.text + "|" + box.detail + "|" + box.trace);
  }
  EXPECT_EQ(kept, (std::vector<std::string>{
                      "请检查表格第7行购方名称是否填写!|B7单元格为空。|",
                      std::string(tuvo::lines::kFault) +
                          "|C7单元格的值是错误值#N/A。|cell C7 holds #N/A\nsecond cause"}));
  EXPECT_EQ(view.traced, (std::vector<std::string>{"cell C7 holds #N/A", "second cause"}));
  EXPECT_TRUE(ui.TakeWarnings().empty());
}

TEST(RunInterface, ProgressMovesTheBarWithinItsRange) {
  RecordingView view;
  tuvo::dialog::RunInterface ui(view);
  ui.SetProgressStep(1);
  for (int i = 0; i < 9; ++i) ui.StepProgress();
  EXPECT_EQ(view.positions.back(), 9);
  ui.SetProgressPosition(10);
  ui.StepProgress();
  EXPECT_EQ(view.positions.back(), 10);
  ui.SetProgressStep(3);
  ui.SetProgressPosition(4);
  ui.StepProgress();
  EXPECT_EQ(view.positions.back(), 7);
}

}  // namespace
