/*
 * Passes a run's trace and progress on to the view at once, but holds its warnings back until they
 * are taken.
 */
#include "dialog/run_interface.h"

#include <algorithm>
#include <utility>

namespace tuvo::dialog {

void RunInterface::ShowWarning(const Warning& warning) {
  std::string trace;
  for (const std::string& entry : trace_) {
    if (!trace.empty()) trace += '\n';
    trace += entry;
  }
  trace_.clear();
  warnings_.push_back({warning.text, warning.detail, std::move(trace), {}, warning.code});
}

void RunInterface::Trace(const std::string& text) {
  view_.Trace(text);
  trace_.push_back(text);
}

void RunInterface::SetProgressPosition(int position) {
  // Steps past the end stay at 10: from 8, a step of 5 gives 10, not 13.
  position_ = std::clamp(position, 0, 10);
  view_.SetProgressPosition(position_);
}

std::vector<WarningBox> RunInterface::TakeWarnings() { return std::exchange(warnings_, {}); }

}  // namespace tuvo::dialog
