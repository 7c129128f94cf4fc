// A dialog view that records what the window would show and answers its
// choosers, boxes and windows from scripts, for the controller's tests.
#pragma once

#include <deque>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "dialog/dialog_controller.h"

namespace tuvo::testing {

// Stands in for the window: each call stores what it was given, and calls that need an answer take
// it from a script or a fixed field. A test fills the queues and answers first, runs the code
// under test, then reads the recorded fields. The during_ callbacks run while a box or window
// counts as open, so a test can act in the middle of a run.
class RecordingView : public dialog::DialogView {
 public:
  std::optional<std::string> ChooseFile() override { return Next(answers); }
  // Several at once from `several_answers` while it holds any, else one (or
  // none) from `answers`.
  std::vector<std::string> ChooseWorkbooks() override {
    // An empty vector queued here is a scripted cancel; it is used up like any other entry and
    // does not fall through to `answers`.
    if (!several_answers.empty()) {
      std::vector<std::string> chosen = std::move(several_answers.front());
      several_answers.pop_front();
      return chosen;
    }
    const std::optional<std::string> one = Next(answers);
    if (!one) return {};
    return {*one};
  }
  void ShowWorkbookPath(const std::string& path) override { workbook_box = path; }
  void ShowOutputPath(const std::string& path) override { output_box = path; }
  void SetProgressPosition(int position) override { positions.push_back(position); }
  dialog::BoxAnswer ShowWarning(const dialog::WarningBox& box) override {
    // Recorded before the callback runs, so the callback already finds this box in `warnings`. The
    // answer is read after it, so the callback can still change it.
    warnings.push_back(box);
    if (during_warning) during_warning();
    return warning_answer;
  }
  dialog::BoxAnswer ShowSummary(const dialog::SummaryBox& box) override {
    summaries.push_back(box.text);
    summary_boxes.push_back(box);
    // Keeps the bar's position at the moment the summary appears, as later steps would hide it; -1
    // means that the bar was never moved.
    position_at_summary = positions.empty() ? -1 : positions.back();
    return summary_answer;
  }
  void Trace(const std::string& text) override { traced.push_back(text); }
  void ShowProblemList(dialog::ProblemList& list) override {
    // Stores a copy of the check before the callback, so a Recheck made in the callback does not
    // alter what was recorded as shown.
    lists.push_back(list.check());
    if (during_list) during_list(list);
  }
  void ShowBatchResult(dialog::BatchResult& batch) override {
    std::vector<std::string> rows;
    for (int row = 0; row < batch.rows(); ++row) {
      // Joins the first two columns as "a | b", so that a test can compare a row as one string.
      rows.push_back(batch.Text(row, 0) + " | " + batch.Text(row, 1));
    }
    batches.push_back(rows);
    batch_totals.push_back(batch.Total());
    if (during_batch) during_batch(batch);
  }
  void OpenFolderOf(const std::string& file) override { opened_folders.push_back(file); }
  std::optional<InvoiceKind> ChooseTemplateKind() override { return Next(kinds); }
  std::optional<std::string> ChooseWorkbookToSave(const std::string& suggested) override {
    suggested_names.push_back(suggested);
    return Next(save_answers);
  }
  void ShowNotice(const std::string& text) override { notices.push_back(text); }

  // The answers, in order; nullopt: the user cancels.
  std::deque<std::optional<std::string>> answers;
  // One entry for each call of ChooseWorkbooks, holding all the files chosen in it.
  std::deque<std::vector<std::string>> several_answers;
  std::deque<std::optional<std::string>> save_answers;
  std::deque<std::optional<InvoiceKind>> kinds;
  dialog::BoxAnswer warning_answer = dialog::BoxAnswer::kClosed;
  dialog::BoxAnswer summary_answer = dialog::BoxAnswer::kClosed;
  std::function<void()> during_warning;
  std::function<void(dialog::ProblemList&)> during_list;
  std::function<void(dialog::BatchResult&)> during_batch;

  std::string workbook_box, output_box;
  std::vector<int> positions;
  std::vector<dialog::WarningBox> warnings;
  std::vector<std::string> summaries;
  std::vector<dialog::SummaryBox> summary_boxes;
  int position_at_summary = -1;
  std::vector<std::string> traced;
  std::vector<dialog::WorkbookCheck> lists;
  // One entry for each result window shown, with its rows as they were before `during_batch` ran.
  std::vector<std::vector<std::string>> batches;
  std::vector<std::string> batch_totals;
  std::vector<std::string> opened_folders;
  std::vector<std::string> suggested_names;
  std::vector<std::string> notices;

 private:
  template <typename T>
  static std::optional<T> Next(std::deque<std::optional<T>>& queue) {
    // A script that has run out answers like a cancel, so a test need not queue anything for
    // choosers it does not care about. The check also keeps front and pop_front off an empty
    // deque.
    if (queue.empty()) return std::nullopt;
    std::optional<T> answer = queue.front();
    queue.pop_front();
    return answer;
  }
};

}  // namespace tuvo::testing
