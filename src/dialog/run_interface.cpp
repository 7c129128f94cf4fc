/*
 * Passes a run's progress, trace and warnings on to the dialog's view, holding trace entries back
 * until the next warning takes them.
 */
#include "dialog/run_interface.h"

#include <algorithm>

namespace tuvo::dialog {

void RunInterface::ShowWarning(const Warning& warning) {
  std::string trace;
  for (const std::string& entry : trace_) {
    if (!trace.empty()) trace += '\n';
    trace += entry;
  }
  trace_.clear();
  view_.ShowWarning(warning.text, warning.detail, trace);
}

void RunInterface::Trace(const std::string& text) {
  view_.Trace(text);
  trace_.push_back(text);
}

void RunInterface::SetProgressPosition(int position) {
  // Storing the clamped value makes later steps count on from the visible position.
  position_ = std::clamp(position, 0, 10);
  view_.SetProgressPosition(position_);
}

}  // namespace tuvo::dialog
