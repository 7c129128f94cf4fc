// What one conversion run shows through the dialog's view: its progress on
// the bar (range 0 to 10), its trace to the view's, and its warnings, kept
// until the run is over (the controller then shows them, with what the
// workbook's check found) each with the trace entries written since the
// warning before it (a run traces the technical description of a fault
// before the warning it explains).
#pragma once

#include <string>
#include <vector>

#include "dialog/dialog_controller.h"
#include "engine/ui_port.h"

namespace tuvo::dialog {

// Lives for one run; the bar starts at 0.
class RunInterface : public UserInterface {
 public:
  explicit RunInterface(DialogView& view) : view_(view) {}

  void ShowWarning(const Warning& warning) override;
  // The controller checks a workbook a conversion stopped on, and shows the
  // count with the way to the list.
  bool CountOtherProblems() const override { return false; }
  void Trace(const std::string& text) override;
  void SetProgressStep(int step) override { step_ = step; }
  void StepProgress() override { SetProgressPosition(position_ + step_); }
  void SetProgressPosition(int position) override;

  // The warnings of the run so far, in order; the run forgets them.
  std::vector<WarningBox> TakeWarnings();

 private:
  DialogView& view_;
  int step_ = 10;
  int position_ = 0;
  std::vector<std::string> trace_;  // entries not yet given to a warning
  std::vector<WarningBox> warnings_;
};

}  // namespace tuvo::dialog
