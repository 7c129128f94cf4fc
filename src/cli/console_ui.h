// The conversion run's user interface on a terminal: each warning goes to
// standard error as it happens, its detail on the next line and, with
// --verbose, the trace entries that explain it after that; everything shown
// is also kept for --json.
#pragma once

#include <ostream>
#include <string>
#include <vector>

#include "engine/ui_port.h"

namespace tuvo::cli {

class ConsoleUserInterface : public UserInterface {
 public:
  // `err` receives warnings and trace lines unless `quiet`, each line
  // starting with `prefix` ("tuvo-cli: WORKBOOK: "); `progress` draws a
  // progress line on `err` (for terminals); details are in `language`.
  ConsoleUserInterface(std::ostream& err, bool quiet, bool progress,
                       Language language = Language::kChinese, std::string prefix = {},
                       bool verbose = false);

  void ShowWarning(const Warning& warning) override;
  Language language() const override { return language_; }
  void Trace(const std::string& text) override;
  void SetProgressStep(int step) override;
  void StepProgress() override;
  void SetProgressPosition(int position) override;

  // Ends the progress line, if one was drawn, and writes trace entries that
  // no warning has taken.
  void FinishProgress();

  // Writes `text` and a line end to `err`, the prefix before each of its lines.
  void WriteLines(const std::string& text);

  const std::vector<Warning>& warnings() const { return warnings_; }
  const std::vector<std::string>& trace() const { return trace_; }

 private:
  void DrawProgress();
  void EndProgressLine();
  void WritePendingTrace();

  std::ostream& err_;
  bool quiet_;
  bool progress_;
  bool verbose_;  // the trace is written too
  Language language_;
  std::string prefix_;
  bool progress_drawn_ = false;
  int step_ = 10;
  int position_ = 0;
  std::vector<Warning> warnings_;
  std::vector<std::string> trace_;
  std::size_t trace_written_ = 0;  // trace_ entries already on `err`
};

// The language of the details: English when the locale's messages are
// English (LC_ALL, else LC_MESSAGES, else LANG, the first one set, starts
// with "en"), Chinese otherwise.
Language LanguageOfLocale();

}  // namespace tuvo::cli
