// A user interface that records what a run shows and reports, and simulates
// the progress bar (range 0 to 10).
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "engine/ui_port.h"

namespace tuvo::testing {

class RecordingUi : public UserInterface {
 public:
  void ShowWarning(const Warning& warning) override;
  void ShowAdvice(const Warning& advice) override;
  Language language() const override { return language_used; }
  void Trace(const std::string& text) override;
  void SetProgressStep(int step) override;
  void StepProgress() override;
  void SetProgressPosition(int position) override;

  // Every call in order: "warning: <text>", "trace: <text>", "step size <n>",
  // "step", "position <n>".
  std::vector<std::string> events;
  std::vector<std::string> warnings;  // the warnings' texts
  std::vector<Warning> shown;         // the whole warnings
  std::vector<Warning> advice;        // a check's advice (not in events)
  Language language_used = Language::kChinese;
  std::vector<std::string> traces;
  // The simulated bar: steps add the step size.
  int position = 0;
  int step_size = 10;
  int steps = 0;
  // Called from ShowWarning after recording, while the warning is "open".
  std::function<void(const std::string&)> on_warning;
  // Called from StepProgress after recording.
  std::function<void()> on_step;
};

}  // namespace tuvo::testing
