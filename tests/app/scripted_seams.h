// The seams of the Qt window answered by the tests: the choosers from a
// script, the message boxes recorded instead of shown.
#pragma once

#include <QProgressBar>
#include <QString>
#include <QStringList>
#include <QWidget>
#include <algorithm>
#include <deque>
#include <functional>
#include <optional>
#include <vector>

#include "app/file_chooser.h"
#include "app/message_boxes.h"

namespace tuvo::testing {

// Answers the choosers from a script: a path, or nothing for "cancelled".
class ScriptedChooser : public app::FileChooser {
 public:
  std::optional<QString> ChooseFile(QWidget* owner) override {
    owners.push_back(owner);
    return Next(answers);
  }
  // From `several` while it holds any, else one (or none) from `answers`.
  QStringList ChooseFiles(QWidget* owner) override {
    if (several.empty()) {
      const std::optional<QString> one = ChooseFile(owner);
      return one ? QStringList{*one} : QStringList{};
    }
    owners.push_back(owner);
    const QStringList chosen = several.front();
    several.pop_front();
    return chosen;
  }
  std::optional<QString> ChooseSaveFile(QWidget* owner, const QString& suggested) override {
    owners.push_back(owner);
    suggested_names << suggested;
    return Next(save_answers);
  }
  void OpenFolderOf(const QString& file) override { opened_folders << file; }
  std::deque<std::optional<QString>> answers;
  std::deque<QStringList> several;
  std::deque<std::optional<QString>> save_answers;
  std::vector<QWidget*> owners;
  QStringList suggested_names;
  QStringList opened_folders;

 private:
  static std::optional<QString> Next(std::deque<std::optional<QString>>& queue) {
    if (queue.empty()) return std::nullopt;
    const bool cancelled = !queue.front().has_value();
    const QString answer = cancelled ? QString() : *queue.front();
    queue.pop_front();
    if (cancelled) return std::nullopt;
    return answer;
  }
};

// Records every box with the progress bar's position while it is open.
class ObservedBoxes : public app::MessageBoxes {
 public:
  struct Box {
    bool summary;
    QString text;
    QString detail;
    QString trace;
    QWidget* owner;
    int bar_while_open;
    QString below = {};   // what else the check found; the advice below a summary
    QString totals = {};  // below a summary
  };
  bool ShowWarning(const QString& text, const QString& detail, const QString& trace,
                   const QString& more) override {
    shown.push_back({false, text, detail, trace, nullptr, BarValue(), more});
    if (on_warning) {
      const std::function<void()> act = on_warning;  // may replace on_warning
      act();
    }
    return press_findings;
  }
  dialog::BoxAnswer ShowSummary(QWidget* owner, const QString& text, const QString& totals_line,
                                const QString& advice) override {
    shown.push_back({true, text, QString(), QString(), owner, BarValue(), advice, totals_line});
    return summary_answer;
  }
  void ShowNotice(QWidget*, const QString& text) override { notices << text; }
  bool press_findings = false;
  dialog::BoxAnswer summary_answer = dialog::BoxAnswer::kClosed;
  QStringList notices;
  int BarValue() const { return bar != nullptr ? bar->value() : -1; }
  int Summaries() const {
    return static_cast<int>(
        std::count_if(shown.begin(), shown.end(), [](const Box& b) { return b.summary; }));
  }

  QProgressBar* bar = nullptr;
  std::vector<Box> shown;
  std::function<void()> on_warning;  // while the warning is open
};

}  // namespace tuvo::testing
