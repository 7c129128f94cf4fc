/*
 * Keeps the calls it receives in memory: warnings, traces and progress calls go into one ordered
 * event log as well as their own fields, while advice is kept apart.
 */
#include "support/recording_ui.h"

namespace tuvo::testing {

void RecordingUi::ShowWarning(const Warning& warning) {
  events.push_back("warning: " + warning.text);
  warnings.push_back(warning.text);
  shown.push_back(warning);
  // The callback runs last, so it already finds this warning recorded.
  if (on_warning) on_warning(warning.text);
}

void RecordingUi::ShowAdvice(const Warning& piece) { advice.push_back(piece); }

void RecordingUi::Trace(const std::string& text) {
  events.push_back("trace: " + text);
  traces.push_back(text);
}

void RecordingUi::SetProgressStep(int step) {
  events.push_back("step size " + std::to_string(step));
  step_size = step;
}

void RecordingUi::StepProgress() {
  events.push_back("step");
  position += step_size;
  ++steps;
  if (on_step) on_step();
}

void RecordingUi::SetProgressPosition(int new_position) {
  events.push_back("position " + std::to_string(new_position));
  position = new_position;
}

}  // namespace tuvo::testing
