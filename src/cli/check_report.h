// The findings of one workbook's check, taken as the run gives them and kept
// in bounded memory however many there are: counts per cause and column
// with the first few cells of each (for the grouped lines), every finding's
// line spooled to a temporary file (for --all), or every finding streamed
// out as JSON (for --json).
#pragma once

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "cli/json_report.h"
#include "engine/ui_port.h"

namespace tuvo::cli {

class CheckReport : public UserInterface {
 public:
  enum class Form { kGrouped, kAll, kQuiet };

  // `json`: each finding is written there as it comes (an element of the
  // array the caller opened), and none is kept. `progress`: a terminal to
  // draw the run's progress line on, erased by EndProgress.
  CheckReport(Language language, Form form, JsonStream* json, std::ostream* progress = nullptr);
  ~CheckReport() override;
  CheckReport(const CheckReport&) = delete;
  CheckReport& operator=(const CheckReport&) = delete;

  void ShowWarning(const Warning& warning) override { Add(false, warning); }
  void ShowAdvice(const Warning& advice) override { Add(true, advice); }
  Language language() const override { return language_; }
  void Trace(const std::string& text) override;
  void SetProgressStep(int step) override { step_ = step; }
  void StepProgress() override;
  void SetProgressPosition(int position) override;
  // Erases the progress line, if one was drawn.
  void EndProgress();

  std::int64_t problems() const { return problems_; }
  std::int64_t advice() const { return advice_; }
  const std::vector<std::string>& trace() const { return trace_; }

  // The lines of the findings, each starting with `indent`: problems first,
  // then advice; a cause with more than kSpelledOut findings in one column
  // as one line (Form::kGrouped), or every finding (Form::kAll).
  void WriteLines(std::ostream& out, const std::string& indent) const;

  // Findings of one cause in one column shown one by one up to this many.
  static constexpr std::size_t kSpelledOut = 3;
  // The cells a grouped line names.
  static constexpr std::size_t kCellsNamed = 5;
  // Trace entries kept.
  static constexpr std::size_t kTraceKept = 100;

 private:
  // Lines kept in a file of their own in the temporary folder, removed with it.
  class Spool {
   public:
    Spool();
    ~Spool();
    Spool(const Spool&) = delete;
    Spool& operator=(const Spool&) = delete;
    bool is_open() const { return file_.is_open(); }
    void Add(const std::string& line) { file_ << line << '\n'; }
    void CopyTo(std::ostream& out, const std::string& indent);

   private:
    std::filesystem::path path_;
    std::fstream file_;
  };
  struct Group {
    bool advice;
    std::string code;
    std::string column;  // the letters of the findings' cells; "" for findings of no cell
    std::string header;
    std::string what;
    std::string remedy;
    std::int64_t count = 0;
    std::vector<std::string> details;  // the first kSpelledOut
    std::vector<std::string> cells;    // the first kCellsNamed
  };
  void Add(bool advice, const Warning& warning);

  Language language_;
  Form form_;
  JsonStream* json_;
  std::ostream* progress_;
  int step_ = 10;
  int position_ = 0;
  bool progress_drawn_ = false;
  std::vector<Group> groups_;
  // Form::kAll: the problems' lines and the advice's (when no file can be
  // made there, the lines are grouped after all).
  std::unique_ptr<Spool> spool_;
  std::unique_ptr<Spool> advice_spool_;
  std::int64_t problems_ = 0;
  std::int64_t advice_ = 0;
  std::vector<std::string> trace_;
};

}  // namespace tuvo::cli
