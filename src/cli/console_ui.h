// The conversion run's user interface on a terminal: warnings and the trace go
// to standard error as they happen; everything shown is also kept for --json.
#pragma once

#include <ostream>
#include <string>
#include <vector>

#include "engine/ui_port.h"

namespace tuvo::cli {

class ConsoleUserInterface : public UserInterface {
 public:
  // `err` receives warnings and trace lines unless `quiet`; `progress` draws a
  // progress line on `err` (for terminals).
  ConsoleUserInterface(std::ostream& err, bool quiet, bool progress);

  void ShowWarning(const std::string& text) override;
  void Trace(const std::string& text) override;
  void SetProgressStep(int step) override;
  void StepProgress() override;
  void SetProgressPosition(int position) override;

  // Ends the progress line, if one was drawn.
  void FinishProgress();

  const std::vector<std::string>& messages() const { return messages_; }
  const std::vector<std::string>& trace() const { return trace_; }

 private:
  void DrawProgress();

  std::ostream& err_;
  bool quiet_;
  bool progress_;
  bool progress_drawn_ = false;
  int step_ = 10;
  int position_ = 0;
  std::vector<std::string> messages_;
  std::vector<std::string> trace_;
};

}  // namespace tuvo::cli
